// The page output: order and content survive buffering, whatever the sizes.
#include "pagewright/engine/output.h"
#include "tests/support/captured_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
