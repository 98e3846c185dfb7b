// Template pieces, model blocks and directive scanning.
#include "pagewright/engine/directive.h"
#include "pagewright/engine/directive_scanner.h"
#include "pagewright/engine/dispatcher.h"
#include "pagewright/engine/model_blocks.h"
#include "pagewright/engine/output.h"
#include "pagewright/engine/page_rules.h"
#include "pagewright/engine/piece_reader.h"
#include "pagewright/engine/template_processor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using namespace pagewright;

namespace {

std::vector<std::string> pieces_of(const std::string& text) {
  std::vector<std::string> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t n = piece_length(rest);
    out.emplace_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  return out;
}

TEST(PieceLength, CutsAtNewlineOrAfter254Characters) {
  const std::string c253(253, 'c'), c254(254, 'c'), c300(300, 'c');
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      // clang-format off
      {"one\ntwo\n", {"one\n", "two\n"}},
      {"no newline at the end", {"no newline at the end"}},
      {"\n\n", {"\n", "\n"}},
      // 253 characters and the newline fill one piece of 254 ...
      {c253 + "\n", {c253 + "\n"}},
      // ... one more and the newline becomes a piece of its own.
      {c254 + "\n", {c254, "\n"}},
      {c300 + "\nx", {c254, std::string(46, 'c') + "\n", "x"}},
      // NUL bytes are ordinary bytes of a piece.
      {std::string("a\0b\nc", 5), {std::string("a\0b\n", 4), "c"}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(pieces_of(c.text), c.pieces) << c.text.size();
}

// The reader gives the same pieces however the bytes arrive: in one read,
// in small writes through a pipe, or larger than its block.
TEST(PieceReader, SamePiecesWhateverTheReadSizes) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::string(std::size_t(i % 600), char('a' + i % 26)) + "\n";
  text += "tail without newline";
  ASSERT_GT(text.size(), 2u * 64 * 1024);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    // Odd-sized writes so that pieces straddle the reads.
    for (std::size_t at = 0; at < text.size(); at += 997)
      ASSERT_GT(::write(fds[1], text.data() + at, std::min<std::size_t>(997, text.size() - at)), 0);
    ::close(fds[1]);
  });
  std::vector<std::string> got;
  {
    PieceReader reader(fds[0]);
    std::string_view piece;
    while (reader.next(piece)) got.emplace_back(piece);
  }
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(got, pieces_of(text));
}

TEST(PieceReader, EmptyTemplateHasNoPiece) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  PieceReader reader(fds[0]);
  std::string_view piece;
  EXPECT_FALSE(reader.next(piece));
  ::close(fds[0]);
}

// A second pass reads nothing when the first held the whole template; a
// template larger than the block, or one whose read failed, is read again.
TEST(PieceReader, RewindsOnlyATemplateItHoldsWhole) {
  std::string small, large;
  for (int i = 0; i < 200; ++i) small += std::string(std::size_t(i % 300), char('a' + i % 26)) + "\n";
  while (large.size() <= 64 * 1024) large += small;
  struct Case {
    const char* name;
    std::string text;
    bool rewinds;
  } cases[] = {
      {"empty", "", true},
      {"small", small, true},
      {"larger than the block", large, false},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < c.text.size(); at += 4096)
        ASSERT_GT(::write(fds[1], c.text.data() + at, std::min<std::size_t>(4096, c.text.size() - at)), 0);
      ::close(fds[1]);
    });
    PieceReader reader(fds[0]);
    std::string_view piece;
    std::vector<std::string> first, second;
    while (reader.next(piece)) first.emplace_back(piece);
    writer.join();
    // Nothing more can be read: the second pass comes from the block.
    ::close(fds[0]);
    ASSERT_EQ(reader.rewind(), c.rewinds) << c.name;
    while (c.rewinds && reader.next(piece)) second.emplace_back(piece);
    EXPECT_EQ(first, pieces_of(c.text)) << c.name;
    if (c.rewinds) {
      EXPECT_EQ(second, first) << c.name;
    }
  }
  // A read error ends the pieces; they are not offered again.
  char dir[] = "/tmp/piece-reader-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  PieceReader reader(fd);
  std::string_view piece;
  EXPECT_FALSE(reader.next(piece));
  EXPECT_FALSE(reader.rewind());
  ::close(fd);
  ::rmdir(dir);
}

// Runs lines through the model-block filter on one model; returns the lines
// processed and how often the model was read.
struct Filtered {
  std::vector<std::string> kept;
  int model_reads = 0;
};
Filtered filter(const std::vector<std::string>& lines, const std::string& model) {
  Filtered f;
  ModelBlocks blocks;
  for (const std::string& line : lines) {
    if (blocks.process(line, [&] {
          ++f.model_reads;
          return model;
        }))
      f.kept.push_back(line);
  }
  return f;
}

TEST(ModelBlocks, KeepsOrDropsBlocksByModel) {
  const std::vector<std::string> eight = {"a\n", "<!-- STARTTAG eightmodems -->\n", "e1\n", "e2\n", "<!-- ENDTAG -->\n",
                                          "b\n"};
  const std::vector<std::string> four = {"<!-- STARTTAG fourmodems -->\n", "f\n", "ENDTAG\n"};
  const std::vector<std::string> neither = {"STARTTAG sixmodems\n", "x\n", "ENDTAG\n", "after\n"};
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string model;
    std::vector<std::string> kept;
  } cases[] = {
      // clang-format off
      {"eight on GW4: block out, ENDTAG line printed", eight, "GW4-MDM\n",
       {"a\n", "<!-- ENDTAG -->\n", "b\n"}},
      {"eight on GW8: all printed, markers included", eight, "GW8-MDM\n", eight},
      {"eight on a longer GW8 model string", eight, "GW8-MDM-X2\n", eight},
      {"eight on lower-case gw8", eight, "gw8-mdm\n", {"a\n", "<!-- ENDTAG -->\n", "b\n"}},
      {"four on GW4", four, "GW4-MDM", four},
      {"four on GW8", four, "GW8-MDM", {"ENDTAG\n"}},
      {"four on GW1", four, "GW1-MDM", {"ENDTAG\n"}},
      {"neither word on GW8", neither, "GW8-MDM", {"ENDTAG\n", "after\n"}},
      {"neither word on GW4", neither, "GW4-MDM", {"ENDTAG\n", "after\n"}},
      {"eightmodems wins over fourmodems", {"STARTTAG fourmodems eightmodems\n", "x\n", "ENDTAG\n"},
       "GW4-MDM", {"ENDTAG\n"}},
      {"no nesting: first ENDTAG ends the block",
       {"STARTTAG eightmodems\n", "STARTTAG fourmodems\n", "in\n", "ENDTAG 1\n", "out\n", "ENDTAG 2\n"},
       "GW4-MDM", {"ENDTAG 1\n", "out\n", "ENDTAG 2\n"}},
      {"the ENDTAG search starts after the STARTTAG piece",
       {"STARTTAG eightmodems ENDTAG\n", "x\n", "ENDTAG\n"}, "GW1-MDM", {"ENDTAG\n"}},
      {"file ends inside a dropped block", {"a\n", "STARTTAG eightmodems\n", "x\n", "y\n"}, "GW4-MDM",
       {"a\n"}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(filter(c.lines, c.model).kept, c.kept) << c.name;
}

TEST(ModelBlocks, ReadsTheModelOnlyAtStarttagPieces) {
  const Filtered f =
      filter({"a\n", "STARTTAG eightmodems\n", "STARTTAG fourmodems\n", "ENDTAG\n", "STARTTAG fourmodems\n", "b\n"},
             "GW4-MDM");
  // The STARTTAG inside the dropped block is not evaluated.
  EXPECT_EQ(f.model_reads, 2);
  EXPECT_EQ(f.kept, (std::vector<std::string>{"a\n", "ENDTAG\n", "STARTTAG fourmodems\n", "b\n"}));
}

struct Recorder final : PieceSink {
  std::vector<std::string> events;
  void text(std::string_view bytes) override { events.push_back("T:" + std::string(bytes)); }
  void directive(std::string_view d) override { events.push_back("D:" + std::string(d)); }
};

TEST(ScanPiece, SplitsTextAndDirectives) {
  struct Case {
    std::string piece;
    std::vector<std::string> events;
  } cases[] = {
      // clang-format off
      {"no tilde at all\n", {"T:no tilde at all\n"}},
      {"a~get x~b", {"T:a", "D:get x", "T:b"}},
      {"a~webscript modelno~b\n", {"T:a", "D:webscript modelno", "T:b\n"}},
      // An unclosed directive prints from its '~' on.
      {"one ~ single\n", {"T:one ", "T:~ single\n"}},
      {"~", {"T:~"}},
      // Two '~' in a row: the empty directive.
      {"x~~y", {"T:x", "D:", "T:y"}},
      {"~a~~b~", {"D:a", "D:b"}},
      {"a~b~c~d", {"T:a", "D:b", "T:c", "T:~d"}},
      {"~get v~\n", {"D:get v", "T:\n"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    Recorder r;
    scan_piece(c.piece, r);
    EXPECT_EQ(r.events, c.events) << c.piece;
  }
}

TEST(Directive, KindAndBuffer) {
  struct Case {
    const char* directive;
    DirectiveKind kind;
  } cases[] = {
      // clang-format off
      {"get x", DirectiveKind::get},          {"get ", DirectiveKind::get},
      {"GET x", DirectiveKind::other},        {"get", DirectiveKind::other},
      {"getx", DirectiveKind::other},         {"webscript modelno", DirectiveKind::webscript},
      {"webscript", DirectiveKind::other},    {" webscript modelno", DirectiveKind::other},
      {"", DirectiveKind::other},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(directive_kind(c.directive), c.kind) << c.directive;

  DirectiveBuffer buffer;
  buffer.bytes.fill('#');
  fill_directive_buffer(buffer, "get x", " 4 1 ");
  EXPECT_EQ(buffer.text(), "get x 4 1 ");
  for (std::size_t i = buffer.length; i < buffer.bytes.size(); ++i) ASSERT_EQ(buffer.bytes[i], '\0') << i;

  // The largest directive and argument string fit whole.
  const std::string d(piece_max - 2, 'd'), a(argument_string_max, 'a');
  fill_directive_buffer(buffer, d, a);
  EXPECT_EQ(buffer.text(), d + a);
  // Anything beyond the buffer is cut, keeping the final zero byte.
  fill_directive_buffer(buffer, std::string(2000, 'x'), "tail");
  EXPECT_EQ(buffer.length, directive_buffer_size - 1);
  EXPECT_EQ(buffer.bytes.back(), '\0');
}

}  // namespace

namespace {

// Random pieces of the characters that matter to the scanner and the
// splitter: the events always rebuild the piece exactly, and the word list
// stays within its limits.
TEST(ScanPiece, RandomPiecesRebuildExactly) {
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char alphabet[] = {'~', '~', ' ', ' ', '\n', '\t', 'a', 'g', '\0', 'w'};
  for (int round = 0; round < 3000; ++round) {
    std::string piece;
    const std::size_t length = next() % (piece_max + 1);
    for (std::size_t i = 0; i < length; ++i) piece += alphabet[next() % sizeof alphabet];
    struct Rebuild final : PieceSink {
      std::string text_;
      void text(std::string_view bytes) override { text_ += bytes; }
      void directive(std::string_view d) override {
        EXPECT_EQ(d.find('~'), std::string_view::npos);
        text_ += "~" + std::string(d) + "~";
        // The directive buffer and the word list of every directive.
        DirectiveBuffer buffer;
        fill_directive_buffer(buffer, d, " 1 2 ");
        WordList words;
        split_words(buffer.bytes.data(), words);
        EXPECT_LE(std::size_t(words.argc), max_words);
        for (int i = 0; i < words.argc; ++i) {
          EXPECT_NE(*words.argv[std::size_t(i)], '\0');
          EXPECT_EQ(std::string_view(words.argv[std::size_t(i)]).find(' '), std::string_view::npos);
        }
      }
    } rebuild;
    scan_piece(piece, rebuild);
    ASSERT_EQ(rebuild.text_, piece) << round;
  }
}

}  // namespace

namespace {

// Records what the engine asks of the page's "get" answerer, in order.
class RecordingGets final : public GetAnswers {
 public:
  void expect(std::string_view request) override { calls.push_back("expect " + std::string(request)); }
  std::string answer(std::string_view request) override {
    calls.push_back("answer " + std::string(request));
    return "<" + std::string(request) + ">";
  }
  std::vector<std::string> calls;
};

}  // namespace

// Every query of the page is told before the first is answered, in template
// order with the argument string, none of a dropped block; the answers are
// printed where their directives stand.
TEST(Template, TheQueriesOfThePageAreToldBeforeAnyIsAnswered) {
  char path[] = "/tmp/pw-template-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text =
      "a~get one~b\n"
      "STARTTAG of no model\n~get dropped~\nENDTAG\n"
      "~other~~get two~~get one~\n";
  ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  RecordingGets gets;
  std::string page;
  {
    Output out(page);
    process_template(out, fd, " 7 ", DirectiveHandlers{nullptr, &gets});
  }
  ::close(fd);
  ::unlink(path);
  EXPECT_EQ(gets.calls, (std::vector<std::string>{"expect get one 7 ", "expect get two 7 ", "expect get one 7 ",
                                                  "answer get one 7 ", "answer get two 7 ", "answer get one 7 "}));
  EXPECT_EQ(page, "a<get one 7 >b\nENDTAG\n<get two 7 ><get one 7 >\n");
}
