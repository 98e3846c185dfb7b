// Escapers of outside text for the three page contexts.
#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

TEST(Escape, EachContext) {
  struct Case {
    std::string in, text, attr, js;
  } cases[] = {
      // clang-format off
      {"plain 0712 345", "plain 0712 345", "plain 0712 345", "plain 0712 345"},
      {"/www/sms Phone.html", "/www/sms Phone.html", "/www/sms Phone.html", "/www/sms Phone.html"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
       "&lt;script&gt;alert(1)&lt;/script&gt;", "\\x3cscript\\x3ealert(1)\\x3c/script\\x3e"},
      {"a&b", "a&amp;b", "a&amp;b", "a\\x26b"},
      {"\"q\" 'a'", "\"q\" 'a'", "&quot;q&quot; &#39;a&#39;", "\\x22q\\x22 \\x27a\\x27"},
      {"back\\slash", "back\\slash", "back\\slash", "back\\\\slash"},
      {"l1\nl2\r\t", "l1\nl2\r\t", "l1\nl2\r\t", "l1\\nl2\\r\\t"},
      {std::string("nul\0x\x01", 6), "nulx\x01", "nulx\x01", "nulx\\x01"},
      // UTF-8 passes; the two line separators are escaped in scripts.
      {"caf\xc3\xa9 \xe2\x80\xa8 \xe2\x80\xa9 \xe2\x80\xa0", "caf\xc3\xa9 \xe2\x80\xa8 \xe2\x80\xa9 \xe2\x80\xa0",
       "caf\xc3\xa9 \xe2\x80\xa8 \xe2\x80\xa9 \xe2\x80\xa0", "caf\xc3\xa9 \\u2028 \\u2029 \xe2\x80\xa0"},
      {"", "", "", ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_text(c.in), c.text) << c.in;
    EXPECT_EQ(html_attr(c.in), c.attr) << c.in;
    EXPECT_EQ(js_string(c.in), c.js) << c.in;
  }
}

// A JavaScript string for an attribute holds nothing that could end the
// string, the attribute or a script element, whatever the input bytes.
TEST(Escape, JsStringHoldsNoClosingCharacter) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  const std::string js = js_string(all);
  for (const char c : {'"', '\'', '<', '>', '&', '\n', '\r', '\0'}) EXPECT_EQ(js.find(c), std::string::npos) << int(c);
  // Every backslash starts an escape: none is left to escape a quote.
  for (std::size_t i = js.find('\\'); i != std::string::npos; i = js.find('\\', i + 2))
    EXPECT_NE(std::string("\\xnrtu").find(js[i + 1]), std::string::npos) << i;
}

// What an Output writing to a file of its own printed.
template <class Print>
std::string printed(Print print) {
  std::FILE* file = std::tmpfile();
  auto output = std::make_unique<Output>(fileno(file));
  print(*output);
  output->flush();
  std::string bytes;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += char(c);
  std::fclose(file);
  return bytes;
}

// After before, every input through each of Output's escapers, each
// followed by "|", prints what the string escapers return.
void expect_printed_as_escaped(const std::string& before, const std::vector<std::string>& inputs) {
  std::string want_text = before, want_attr = before, want_js = before;
  for (const std::string& in : inputs) {
    want_text += html_text(in) + "|";
    want_attr += html_attr(in) + "|";
    want_js += js_string(in) + "|";
  }
  const auto each = [&](auto print) {
    return printed([&](Output& o) {
      o.raw(before);
      for (const std::string& in : inputs) {
        print(o, in);
        o.raw("|");
      }
    });
  };
  EXPECT_EQ(each([](Output& o, const std::string& in) { o.html_text(in); }), want_text);
  EXPECT_EQ(each([](Output& o, const std::string& in) { o.html_attr(in); }), want_attr);
  EXPECT_EQ(each([](Output& o, const std::string& in) { o.js_string(in); }), want_js);
}

// The page's output escapes straight into its buffer by the same rules,
// also across the buffer's end and in texts larger than the buffer.
TEST(Escape, OutputEscapesIntoThePageAsTheStringEscapers) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += char(c);
  const std::string line_separator = "\xe2\x80\xa8";
  const std::string inputs[] = {
      "",
      "plain",
      "<b>&\"'</b>",
      std::string("n\0l", 3),
      every_byte + line_separator,
      std::string(Output::buffer_size - 2, 'x') + "<&" + line_separator + "'",
      std::string(3 * Output::buffer_size, '<'),
  };
  for (const std::string& in : inputs) {
    EXPECT_EQ(printed([&](Output& o) { o.html_text(in); }), html_text(in)) << in.size();
    EXPECT_EQ(printed([&](Output& o) { o.html_attr(in); }), html_attr(in)) << in.size();
    EXPECT_EQ(printed([&](Output& o) { o.js_string(in); }), js_string(in)) << in.size();
    // Escaped after other output, so a run meets the buffer's end.
    EXPECT_EQ(printed([&](Output& o) {
                o.raw(std::string(Output::buffer_size - 1, '-'));
                o.html_text(in);
              }),
              std::string(Output::buffer_size - 1, '-') + html_text(in));
    std::string kept = "an older and longer value than some";
    html_text_into(kept, in);
    EXPECT_EQ(kept, html_text(in));
  }
}

// One character a context changes at each place of a plain text of up to
// forty bytes: every byte of a short or long text is looked at.
TEST(Escape, OutputFindsAChangeAtEveryPlace) {
  const char changed[] = {'&', '<', '"', '\'', '\0', '\n'};
  std::vector<std::string> inputs;
  for (std::size_t length = 1; length <= 40; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (const char c : changed) {
        std::string text(length, 'a');
        text[at] = c;
        inputs.push_back(text);
      }
  expect_printed_as_escaped("", inputs);
}

// Short and mid-length texts of the characters the contexts change, printed
// at every distance from the buffer's end: the in-place paths (a short
// value copied whole, a text looked at where it was copied, a byte at a
// time from the first change) and the paths for too little room print
// what the string escapers return.
TEST(Escape, OutputInPlacePathsNearTheBufferEnd) {
  constexpr unsigned char alphabet[] = {'a',  'z',  '&',  '<',  '>',  '"',  '\'', '\\', '\0',
                                        '\n', 0x01, 0x7f, 0xe2, 0x80, 0xa8, 0xa9, ' '};
  std::uint32_t seed = 2027;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::vector<std::string> inputs = {"\xe2\x80\xa8",
                                     "\xe2\x80",
                                     "\xe2",
                                     std::string(16, 'a'),
                                     std::string(15, 'a') + "<",
                                     std::string(17, 'a') + "\xe2\x80\xa9"};
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const std::size_t length = next() % 41;
    for (std::size_t i = 0; i < length; ++i) text += char(alphabet[(next() >> 8) % sizeof alphabet]);
    inputs.push_back(text);
  }
  const std::size_t fills[] = {
      0, 1, Output::buffer_size - 400, Output::buffer_size - 40, Output::buffer_size - 17, Output::buffer_size - 1};
  for (const std::size_t fill : fills) {
    SCOPED_TRACE(fill);
    expect_printed_as_escaped(std::string(fill, '-'), inputs);
  }
}

}  // namespace
