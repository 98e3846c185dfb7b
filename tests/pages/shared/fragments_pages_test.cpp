// The shared fragments' keywords through the real pagewright: selectors by
// model and settings, and the CSV import page, which consumes its files.
#include "tests/pages/engine/page_case.h"

#include <sys/stat.h>

using namespace pagecase;
using testsupport::file_exists;

namespace {

using SharedFragments = PageCase;

// Renders small templates with one or two keywords and compares the whole output with the expected
// markup. The selectors are computed from the model and settings files, which a test rewrites
// between renders to see the output follow. The two CSV keywords also change state: rendering them
// removes the file they read, so the order of renders matters and a second one gives the result
// for no file.
TEST_F(SharedFragments, ModemSelectorFollowsTheModel) {
  const std::string t = tmpl("smsSend.html", "[~webscript disp_modem_index~]");
  EXPECT_EQ(page({t}).out, "[]");  // no model file: one modem
  write_file("/var/run/model-no", "GW4-MDM\n");
  EXPECT_EQ(page({t}).out,
            "[<tr><td valign=\"top\" class=\"celltop\"><b>Modem</b></td><td align=\"left\" class=\"celltop\">"
            "<select name=\"sortopt\" id=\"sortopt\" class=\"selectinput\"><option value=0 selected>ANY</option>"
            "<option value=1>1</option><option value=2>2</option><option value=3>3</option>"
            "<option value=4>4</option></select></td></tr>]");
  write_file("/var/run/model-no", "GW8-MDM\n");
  // The closing select tag right after option 8 shows that the list ends there, not merely that it
  // contains an 8.
  EXPECT_NE(page({t}).out.find("<option value=8>8</option></select>"), std::string::npos);
}

TEST_F(SharedFragments, PriorityAndEncodingSelectorsOfTheSendPage) {
  const std::string t = tmpl("smsSend.html", "~webscript disp_priority_options~|~webscript disp_encoding_styles~");
  const std::string priority =
      "<tr><td valign=\"top\" class=\"celltop\"><b>Priority</b></td><td align=\"left\" class=\"celltop\">"
      "<select name=\"priorityopt\" id=\"priorityopt\" class=\"selectinput\"><option value=1>Low</option>"
      "<option value=2 selected>Normal</option><option value=3>High</option></select></td></tr>";
  const std::string open =
      "<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" class=\"celltop\">"
      "<select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" onChange=\"handleOnChange();\">";
  struct Case {
    std::string api_conf, options, script;
  };
  // The cases run in this order in one box and the settings file is never removed, so the case
  // without a file must come first. With both flags on, Unicode wins over ExtendedASCII. The last
  // case has "enabled" instead of "enable", which does not count as on, so ASCII stays selected.
  const Case cases[] = {
      {"", "<option value=\"0\" selected>ASCII</option><option value=\"1\">ExtendedASCII</option>"
           "<option value=\"2\">Unicode</option>", "get7bitLink()"},
      {"extendedAscii-status=enable\n", "<option value=\"0\">ASCII</option><option value=\"1\" selected>"
       "ExtendedASCII</option><option value=\"2\">Unicode</option>", "getextLink()"},
      {"extendedAscii-status=enable\nunicode-status=enable\n", "<option value=\"0\">ASCII</option>"
       "<option value=\"1\">ExtendedASCII</option><option value=\"2\" selected>Unicode</option>", "getUnicodeLink()"},
      {"unicode-status=enabled\n", "<option value=\"0\" selected>ASCII</option><option value=\"1\">ExtendedASCII"
       "</option><option value=\"2\">Unicode</option>", "get7bitLink()"},
  };
  for (const Case& c : cases) {
    if (!c.api_conf.empty()) write_file("/var/config/api.conf", c.api_conf);
    // The selected option and the script call have to change together, since both follow from the
    // same setting.
    EXPECT_EQ(page({t}).out, priority + "|" + open + c.options + "</select><span id=\"enc\"></span><script>"
                                 "document.write(" + c.script + ");</script></td></tr>")
        << c.api_conf;
  }
}

TEST_F(SharedFragments, CsvPreviewIsPrintedAsEscapedStringsAndConsumed) {
  const std::string t = tmpl("csvImport.html", "<script>~webscript csv_format_file~</script>");
  EXPECT_EQ(page({t}).out, "<script></script>");  // no preview file

  // The rows cover a comma inside quotes, a doubled quote that stands for one, markup that would
  // close the script element, an apostrophe, and a last line without a newline.
  write_file("/var/run/max_filled_row",
             "a,\"b,c\",\"d\"\"e\"\n"
             "</script><script>alert(1)</script>,x'y\n"
             "last,line");
  // All fields go into one flat array, 3 + 2 + 2 = 7 entries with no mark between rows. Quotes and
  // angle brackets come out as \x escapes, so d"e becomes d\x22e and a field can end neither its
  // string nor the script.
  EXPECT_EQ(page({t}).out,
            "<script>selarr[i++]=\"a\";selarr[i++]=\"b,c\";selarr[i++]=\"d\\x22e\";"
            "selarr[i++]=\"\\x3c/script\\x3e\\x3cscript\\x3ealert(1)\\x3c/script\\x3e\";selarr[i++]=\"x\\x27y\";"
            "selarr[i++]=\"last\";selarr[i++]=\"line\";</script>");
  // The trace holds the last line's fields; the preview is gone.
  EXPECT_EQ(read_file("/var/run/hp_trg"), "target - last\ntarget - line\n");
  EXPECT_FALSE(file_exists("/var/run/max_filled_row"));
  EXPECT_EQ(page({t}).out, "<script></script>");
}

TEST_F(SharedFragments, CsvFormatFlagIsReadOnce) {
  const std::string t = tmpl("csvImport.html", "~webscript csv_format_file_status~");
  const std::string on = "<input type=hidden name=\"csvfrmt\" id=\"csvfrmt\" value=\"1\">";
  const std::string off = "<input type=hidden name=\"csvfrmt\" id=\"csvfrmt\" value=\"0\">";
  EXPECT_EQ(page({t}).out, off);
  // The file is empty on purpose: its presence alone turns the flag on, and the first render that
  // sees it deletes it.
  write_file("/var/run/csv_format", "");
  EXPECT_EQ(page({t}).out, on);
  EXPECT_FALSE(file_exists("/var/run/csv_format"));
  EXPECT_EQ(page({t}).out, off);
}

}  // namespace
