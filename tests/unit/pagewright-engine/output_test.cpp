// The page output: order and content survive buffering, whatever the sizes.
#include "pagewright/engine/output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace pagewright;

namespace {

TEST(Output, KeepsOrderAcrossBufferBoundaries) {
  std::string page;
  Output out(page);
  std::string expected;
  // Many small writes, formatted pieces larger than the buffer, raw blocks
  // larger than the buffer, and NUL bytes.
  for (int i = 0; i < 20000; ++i) {
    out.format("<td>%d</td>", i);
    expected += "<td>" + std::to_string(i) + "</td>";
  }
  const std::string big(200000, 'B');
  out.format("[%s]", big.c_str());
  expected += "[" + big + "]";
  out.raw(std::string_view("\0z", 2));
  expected += std::string("\0z", 2);
  const std::string raw(150000, 'R');
  out.raw(raw);
  expected += raw;
  out.html_text("<&>");
  expected += "&lt;&amp;&gt;";
  out.format("%s", "");
  out.flush();
  EXPECT_EQ(page, expected);
}

// What is buffered is written when the Output goes, to a string or to a
// descriptor.
TEST(Output, WritesWhatIsBufferedWhenItGoes) {
  std::string page;
  {
    Output out(page);
    out.raw("to a string");
  }
  EXPECT_EQ(page, "to a string");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    Output out(fds[1]);
    out.format("to fd %d", 7);
  }
  ::close(fds[1]);
  char read_back[32] = {};
  EXPECT_EQ(::read(fds[0], read_back, sizeof read_back), 7);
  ::close(fds[0]);
  EXPECT_STREQ(read_back, "to fd 7");
}

// The page and the command write to the same file: the command's output
// stands after what the page printed before it.
TEST(Output, ShellCommandSeesThePageFlushedFirst) {
  char path[] = "/tmp/pw-output-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_GE(::fcntl(fd, F_SETFL, O_APPEND), 0);
  {
    Output out(fd);
    out.format("before ");
    shell_command(out, ("printf child >>" + std::string(path)).c_str());
    out.format(" after");
  }
  std::string page(64, '\0');
  const ssize_t n = ::pread(fd, page.data(), page.size(), 0);
  page.resize(n > 0 ? std::size_t(n) : 0);
  ::close(fd);
  ::unlink(path);
  EXPECT_EQ(page, "before child after");
}

}  // namespace

// The page's formats are printed without the C library's formatter: each
// gives what snprintf gives, the forms it does not know included.
TEST(Output, FormatsAsPrintfDoes) {
  std::string page;
  Output out(page);
  std::string expected;
  char text[256];
#define BOTH(...)                                  \
  do {                                             \
    out.format(__VA_ARGS__);                       \
    std::snprintf(text, sizeof text, __VA_ARGS__); \
    expected += text;                              \
    expected += '|';                               \
    out.format("|");                               \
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
  out.flush();
  EXPECT_EQ(page, expected);
}
