// The page output: order and content survive buffering, whatever the sizes.
#include "pagewright/engine/output.h"
#include "tests/support/captured_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

using namespace pagewright;
using testsupport::CapturedStdout;

namespace {


TEST(Output, KeepsOrderAcrossBufferBoundaries) {
  CapturedStdout capture;
  std::string expected;
  // Many small writes, formatted pieces larger than the buffer, raw blocks
  // larger than the buffer, and NUL bytes.
  for (int i = 0; i < 20000; ++i) {
    out("<td>%d</td>", i);
    expected += "<td>" + std::to_string(i) + "</td>";
  }
  const std::string big(200000, 'B');
  out("[%s]", big.c_str());
  expected += "[" + big + "]";
  out_raw(std::string_view("\0z", 2));
  expected += std::string("\0z", 2);
  const std::string raw(150000, 'R');
  out_raw(raw);
  expected += raw;
  out_html_text("<&>");
  expected += "&lt;&amp;&gt;";
  out("%s", "");
  EXPECT_EQ(capture.finish(), expected);
}

TEST(Output, ShellCommandSeesThePageFlushedFirst) {
  CapturedStdout capture;
  out("before ");
  shell_command("printf child");
  out(" after");
  EXPECT_EQ(capture.finish(), "before child after");
}

}  // namespace

// The page's formats are printed without the C library's formatter: each
// gives what snprintf gives, the forms it does not know included.
TEST(Output, FormatsAsPrintfDoes) {
  CapturedStdout capture;
  std::string expected;
  char text[256];
#define BOTH(...)                                   \
  do {                                              \
    out(__VA_ARGS__);                               \
    std::snprintf(text, sizeof text, __VA_ARGS__);  \
    expected += text;                               \
    expected += '|';                                \
    out("|");                                       \
  } while (false)
  BOTH("plain 100%% sure");
  BOTH("<td>%s</td><td>%s</td>", "a", "");
  BOTH("%d %d %d %i", 0, -1, 2147483647, -2147483647 - 1);
  BOTH("[%4d][%-4d][%04d][%4d][%04d]", 7, 7, 7, -7, -7);
  BOTH("[%5s][%-5s][%2s]", "ab", "ab", "abcd");
  // The extremes of long, 32 or 64 bits as the target has it.
  BOTH("%u %x %lu %ld %lx", 4000000000u, 0xbeefu, std::numeric_limits<unsigned long>::max(),
       std::numeric_limits<long>::min(), 0xabcdeful);
  BOTH("%c%c", 'o', 'k');
  BOTH("%zu %.2f %5.1s %+d", std::size_t(12), 2.5, "xyz", 3);
  BOTH("%d Days, %lu Hours", 1, 2ul);
#undef BOTH
  EXPECT_EQ(capture.finish(), expected);
}
