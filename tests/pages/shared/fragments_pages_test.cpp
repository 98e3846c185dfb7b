// The shared fragments' keywords through the real pagewright: selectors by
// model and settings, and the CSV import page, which consumes its files.
#include "tests/pages/engine/page_case.h"

#include <string>

using namespace pagecase;
using testsupport::file_exists;

namespace {

using SharedFragments = PageCase;

TEST_F(SharedFragments, ModemSelectorFollowsTheModel) {
  const std::string t = tmpl("smsSend.html", "[~webscript disp_modem_index~]");
  EXPECT_EQ(page({t}).out, "[]");  // no model file: one modem
  write_file("/var/run/model-no", "GW4-MDM\n");
  expect_golden("four modems", page({t}).out);
  write_file("/var/run/model-no", "GW8-MDM\n");
  expect_golden("eight modems", page({t}).out);
}

TEST_F(SharedFragments, PriorityAndEncodingSelectorsOfTheSendPage) {
  const std::string t = tmpl("smsSend.html", "~webscript disp_priority_options~|~webscript disp_encoding_styles~");
  // The encodings switched on in the API settings choose the selected one.
  for (const std::string api_conf :
       {"", "extendedAscii-status=enable\n", "extendedAscii-status=enable\nunicode-status=enable\n",
        "unicode-status=enabled\n"}) {
    if (!api_conf.empty()) write_file("/var/config/api.conf", api_conf);
    expect_golden("settings " + api_conf, page({t}).out);
  }
}

TEST_F(SharedFragments, CsvPreviewIsPrintedAsEscapedStringsAndConsumed) {
  const std::string t = tmpl("csvImport.html", "<script>~webscript csv_format_file~</script>");
  EXPECT_EQ(page({t}).out, "<script></script>");  // no preview file

  write_file("/var/run/max_filled_row",
             "a,\"b,c\",\"d\"\"e\"\n"
             "</script><script>alert(1)</script>,x'y\n"
             "last,line");
  const std::string out = page({t}).out;
  expect_golden("three lines", out);
  EXPECT_NE(out.find("selarr[i++]=\"\\x3c/script\\x3e\\x3cscript\\x3ealert(1)\\x3c/script\\x3e\";"), std::string::npos);
  // The trace holds the last line's fields; the preview is gone.
  EXPECT_EQ(read_file("/var/run/hp_trg"), "target - last\ntarget - line\n");
  EXPECT_FALSE(file_exists("/var/run/max_filled_row"));
  EXPECT_EQ(page({t}).out, "<script></script>");
}

TEST_F(SharedFragments, CsvFormatFlagIsReadOnce) {
  const std::string t = tmpl("csvImport.html", "~webscript csv_format_file_status~");
  const std::string off = page({t}).out;
  expect_golden("off", off);
  write_file("/var/run/csv_format", "");
  expect_golden("on", page({t}).out);
  EXPECT_FALSE(file_exists("/var/run/csv_format"));
  EXPECT_EQ(page({t}).out, off);
}

}  // namespace
