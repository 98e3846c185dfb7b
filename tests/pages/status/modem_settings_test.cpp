// The cellular-modem settings and admin tools pages through the real
// pagewright, on one-, four- and eight-modem boxes.
#include "tests/pages/engine/page_case.h"

#include <string>
#include <vector>

using namespace pagecase;
using namespace std::string_literals;

namespace {

class ModemPages : public PageCase {
 protected:
  // Puts the keyword between square brackets in a template, runs the page with the request words
  // after the template path, and returns what stands between the brackets. A page that lost either
  // bracket is reported as a failure and returned whole.
  std::string run(const std::string& template_name, const std::string& keyword,
                  const std::vector<std::string>& request) {
    std::vector<std::string> words = {tmpl(template_name, "[~webscript " + keyword + "~]")};
    words.insert(words.end(), request.begin(), request.end());
    const auto r = page(words);
    EXPECT_EQ(r.status, 0);
    if (r.out.size() < 2 || r.out.front() != '[' || r.out.back() != ']') {
      ADD_FAILURE() << r.out;
      return r.out;
    }
    return r.out.substr(1, r.out.size() - 2);
  }
  std::string admin(const std::vector<std::string>& request) { return run("adminTools.html", "get_adminModem", request); }
  std::string cell(const std::vector<std::string>& request) { return run("netCellmodem.html", "get_cellModem", request); }
};

// Tabs are numbered from 1, so a selected value of 0 or one above count leaves every tab unmarked.
std::string tabs(int count, int selected) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "<span id=anch" + n + "><a class=\"" + (i == selected ? "test" : "tab") +
            "\" href=\"#\" onclick=changeColor(" + n + ")>Modem" + n + "</a></span>";
  }
  return text;
}

// The modem is given as the text the page should print, after its conversion to a number. The page
// is compared byte for byte, so the uneven quoting and the repeated attributes in these strings
// have to stay as they are.
std::string admin_page(const std::string& m, const std::string& modem_tabs) {
  const std::string table =
      "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%\" align=\"left\" class=\"tableborder\">";
  const auto cancel = [&](const std::string& label, const std::string& call) {
    return "<tr><td>&nbsp;&nbsp;&nbsp;" + label + "</td><td align=\"right\">" +
           "<input class=button type=\"button\" value=\"Cancel\" onclick=\"cancelJobs(" + call + ");\">&nbsp;</td></tr>";
  };
  // The modem text appears in the hidden field, the reset call and the four cancel calls. The
  // low-priority call alone has a space after its comma.
  return table + "<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Reset Modem</td></tr>" +
         "<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\">" +
         "<input type=\"hidden\" name=\"modem\" id=\"modem\" value=\"" + m + "\">" + modem_tabs + "</td></tr>" +
         "<tr><td>&nbsp;&nbsp;&nbsp;Reset the Modem</td><td align=\"right\">" +
         "<input class=button type=\"button\" value=\"Reset\" onclick=\"resetModem(" + m + ");\">&nbsp;" +
         "</td></tr></table><br></br><br></br>" + table +
         "<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Cancel Jobs</td></tr>" +
         "<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\"></td></tr>" +
         cancel("Cancel All Jobs", m + ",0") + cancel("Cancel Low Priority Jobs", m + ", 1") +
         cancel("Cancel Normal Priority Jobs", m + ",2") + cancel("Cancel High Priority Jobs", m + ",3") + "</table>";
}

// The request word is read as a number: x becomes 0, and -99999999999 is held at the smallest
// 32-bit value, -2147483648. A number without a modem, such as 9 on the eight-modem box, still
// gives a page, only with no tab marked. The one-modem box has no tabs.
TEST_F(ModemPages, AdminToolsOnEachBox) {
  struct Case {
    std::string model;
    std::string modem;
    std::string page;
  } cases[] = {
      {"GW1-MDM\n", "1", admin_page("1", "")},
      {"GW4-MDM\n", "2", admin_page("2", tabs(4, 2))},
      {"GW8-MDM\n", "8", admin_page("8", tabs(8, 8))},
      {"GW8-MDM\n", "9", admin_page("9", tabs(8, 0))},
      {"GW4-MDM\n", "x", admin_page("0", tabs(4, 0))},
      {"GW4-MDM\n", "-99999999999", admin_page("-2147483648", tabs(4, 0))},
  };
  for (const Case& c : cases) {
    write_file("/var/run/model-no", c.model);
    EXPECT_EQ(admin({c.modem}), c.page) << c.model << c.modem;
  }
  // With no request word the directive prints nothing, unlike the word x, which gives the page for
  // modem 0.
  EXPECT_EQ(admin({}), "");  // no modem asked for
}

// The defaults describe a modem with nothing stored, so an empty initializer stands for a page
// with blank fields. Values are inserted without escaping and must be given in their escaped form.
// Some tests fill the fields by position, so their order matters.
struct Shown {
  std::string status_checked = "", init1 = "", init2 = "", init3 = "", signal = "", sim = "", connection_row = "", port = "";
};

// Here arg is the request word as it should stand inside the script calls, not a converted number.
// The count decides whether there is a tab row and is also passed to setSimno.
std::string cell_page(const std::string& arg, int count, const std::string& modem_tabs, const Shown& s) {
  const std::string table =
      "<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder>";
  // Closes the current section, adds a spacer row and opens the table of the next one; each
  // section after the first starts with it.
  const std::string next = "</table></td></tr><tr><td>&nbsp;</td></tr>" + table;
  const std::string save = "<input class=button type=button name=\"save1\" value=\"  Save   \" onClick=";
  std::string p = table + "<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Network Setup >> Cellular Modem</td></tr>";
  // On a one-modem box the whole row is absent, not just empty.
  if (count != 1) p += "<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng>" + modem_tabs + "</td></tr>";
  p += next + "<tr><td bgcolor=#4f7db0 class=pghdng colspan=3>&nbsp;&nbsp;Status</td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;Modem Status</td><td width=40%><input type=checkbox name=\"mstat\" " +
       s.status_checked + "></td><td align=center>" + save + "setModemStatus(\"" + arg + "\")></td></tr>";
  p += next + "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Modem Initialization String</td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;Initialization String 1</td><td><input type=text class=inputbox "
       "name=\"SimInitString1\" id=\"SimInitString1\" value=\"" + s.init1 + "\" size=\"20\"></td><td align=left></td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;Initialization String 2</td><td><input type=text class=inputbox "
       "name=\"SimInitString2\" id=\"SimInitString2\" value=\"" + s.init2 + "\" size=20></td><td align=left></td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;Initialization String 3</td><td><input type=text class=inputbox "
       "name=\"SimInitString3\" id=\"SimInitString3\" value=\"" + s.init3 + "\" size=20></td><td align=center>" + save +
       "setModemInitStrings(\"" + arg + "\")></td></tr>";
  p += next + "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Signal Strength</td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;Command</td><td><input type=text class=inputbox name=\"SimInitString4\" "
       "id=\"SimInitString4\" value=\"" + s.signal + "\" size=20></td><td align=center>" + save +
       "setSignalStrengthCmd(\"" + arg + "\")></td></tr>";
  // This button cannot use the shared save text, because the spaces in its label differ and its
  // call takes the modem count as a second argument.
  p += next + "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;SIM Number</td></tr>" +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;SIM Number</td><td><input type=text class=inputbox name=\"SimInitString5\" "
       "id=\"SimInitString5\" maxlength=50 value=\"" + s.sim + "\" size=20></td><td align=center>"
       "<input class=button type=button name=\"save1\" value=\"   Save  \" onClick=setSimno(\"" + arg + "\",\"" +
       std::to_string(count) + "\")></td></tr>";
  // The connection row is either one of the two complete rows below or empty, while the port row
  // is there in every case.
  p += next + "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;TCP Connection</td></tr>" +
       s.connection_row +
       "<tr><td width=40%>&nbsp;&nbsp;&nbsp;TCP Connection Port</td><td><input type=text class=Inputbox name=telnetport "
       "id=telnetport value=\"" + s.port + "\" maxlength=5 size=20><br></td><td align=center><input type=button "
       "class=button value=\"  Save   \" onclick=saveform(\"" + arg + "\")>&nbsp;<br></td></tr>";
  return p + "</table></td></tr></table>";
}

// The enabled and disabled rows differ in their quoting as well as in the checked button, so
// neither can be derived from the other.
const std::string enabled_row =
    "<tr><td width=40%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=\"radio\" name=\"telnetdial\" "
    "id=\"telnetdial1\" checked onclick=\"activate('checked');\"> Enable &nbsp;&nbsp; <input type=\"radio\" "
    "name=\"telnetdial\" id=\"telnetdial2\" onclick=\"activate('');\"> Disable<br></td><td align=\"right\">&nbsp;"
    "<br></td></tr>";
const std::string disabled_row =
    "<tr><td width=40%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=radio name=telnetdial id=telnetdial1 "
    "onclick=activate(\"checked\");> Enable &nbsp;&nbsp; <input type=radio name=telnetdial id=telnetdial2 checked "
    "onclick=activate(\"\");> Disable<br></td><td align=right>&nbsp;<br></td></tr>";

// The commented-out line and the plain telnet line must not count as dial-out lines. Modem 1 then
// gets 2001 and modem 3 gets 2003, modem 4 is left without a port, and the word after the port
// number is not part of it.
const std::string service_table =
    "#telnet-dialout stream tcp nowait root /bin/dial dial,1999\n"
    "telnet stream tcp nowait root /bin/telnetd telnetd\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2001 x\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2002\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2003 y\n";

// The modem is one-based in the request and zero-based in the files: modem 3 reads
// mdm2_initstrings and auth2.
TEST_F(ModemPages, CellModemShowsTheStoredValues) {
  write_file("/var/run/model-no", "GW4-MDM\n");
  // The third string is 60 characters long and is expected cut to 55. Quotes and angle brackets in
  // the values must come back as entities, and status=enabled ticks the box.
  write_file("/var/config/mdm2_initstrings",
             "initstring1=AT+CNMI=2,2\ninitstring2=AT+CSCA=\"+4470\"\ninitstring3=" + std::string(60, '3') +
                 "\nsignal_strength_cmd=AT+CSQ\nsim_number=<b>0712</b>\nstatus=enabled\n");
  write_file("/var/config/admin_dialout_auth", "auth0=disable\nauth2=enable\n");
  write_file("/var/config/inetd.conf", service_table);
  EXPECT_EQ(cell({"3"}), cell_page("3", 4, tabs(4, 3),
                                   {"checked", "AT+CNMI=2,2", "AT+CSCA=&quot;+4470&quot;", std::string(55, '3'),
                                    "AT+CSQ", "&lt;b&gt;0712&lt;/b&gt;", enabled_row, "2003"}));
  // Modem 4 has no files and no dial-out line.
  EXPECT_EQ(cell({"4"}), cell_page("4", 4, tabs(4, 4), {}));
  // Modem 1: disabled connection, a status with a capital letter.
  write_file("/var/config/mdm0_initstrings", "status=Enable\n");
  // The port is shown even though auth0=disable selects the disabled row. The status word is
  // case-sensitive, so Enable leaves the box unticked.
  EXPECT_EQ(cell({"1"}), cell_page("1", 4, tabs(4, 1), {.connection_row = disabled_row, .port = "2001"}));
}

TEST_F(ModemPages, CellModemOnOneAndEightModemBoxes) {
  write_file("/var/config/mdm0_initstrings", "status=enable\nsim_number=0712\n");
  // The connection word has to match exactly, whereas the status accepts both enable and enabled.
  write_file("/var/config/admin_dialout_auth", "auth0=enabled\n");  // neither word: no connection row
  // No model file has been written in this test yet, and the page is expected in its one-modem
  // form, without a tab row.
  EXPECT_EQ(cell({"1"}), cell_page("1", 1, "", {.status_checked = "checked", .sim = "0712"}));
  write_file("/var/run/model-no", "GW8-MDM\n");
  EXPECT_EQ(cell({"1"}), cell_page("1", 8, tabs(8, 1), {.status_checked = "checked", .sim = "0712"}));
  EXPECT_EQ(cell({}), "");
  // The word goes into the script calls as it was typed, while the admin page prints the converted
  // number. No tab is marked and the stored values of modem 1 do not appear.
  EXPECT_EQ(cell({"-99999999999"}), cell_page("-99999999999", 8, tabs(8, 0), {}));
}

// The modem word reaches the page-script calls only as a script string.
TEST_F(ModemPages, ModemWordCannotLeaveItsScriptString) {
  // The leading 1 still selects a modem, and the quote right after it would end the script string
  // if it were copied unchanged.
  const std::string word = "1\")><script>alert('x')</script>";
  // Both kinds of quote and the angle brackets become hexadecimal script escapes; parentheses and
  // the slash stay as they are.
  const std::string escaped = "1\\x22)\\x3e\\x3cscript\\x3ealert(\\x27x\\x27)\\x3c/script\\x3e";
  EXPECT_EQ(cell({word}), cell_page(escaped, 1, "", {}));
  // The admin page prints only the number read from the start of the word, so nothing after the 1
  // remains.
  EXPECT_EQ(admin({word}), admin_page("1", ""));
}

}  // namespace

namespace {

// Cut and binary settings files: the page still ends cleanly, and the
// markup they carry reaches it only as text.
TEST_F(ModemPages, CutAndBinaryFilesEndCleanly) {
  // The s suffix keeps the bytes after the NUL, where a plain literal would end. The text also has
  // a control byte, a long line without a key, a UTF-8 lead byte followed by markup, and a last
  // line without a newline.
  const std::string hostile = "initstring1=<q>\0\xff\x01\"<q>\n"s + std::string(300, 'L') +
                              "\nsim_number=\xc3<q>'\nsignal_strength_cmd=<q>";
  write_file("/var/run/model-no", "GW8-MDM\n");
  // The number in the file name is zero-based, so this is the file of modem 2, the one requested
  // below.
  write_file("/var/config/mdm1_initstrings", hostile);
  write_file("/var/config/admin_dialout_auth", hostile);
  write_file("/var/config/inetd.conf", "telnet-dialout x,<q>\"\n" + hostile);
  for (const char* keyword : {"get_cellModem", "get_adminModem"}) {
    // The test calls page directly, not run, because the check needs the complete result and not
    // just the text between the brackets.
    const auto r = page({tmpl("netCellmodem.html", std::string("[~webscript ") + keyword + "~]"), "2"});
    expect_clean_end(r, keyword);
  }
}

}  // namespace
