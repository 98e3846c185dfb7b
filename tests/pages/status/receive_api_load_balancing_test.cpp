// The receive-API form and the load-balancing pages through the real
// pagewright.
#include "tests/pages/engine/page_case.h"

using namespace pagecase;

namespace {

// Ends inside an open table row: the first cell that status_and_protocol adds completes it. The
// two pieces therefore have to be joined directly, with nothing between them.
const std::string form_top =
    "<tr><td>\n"
    "\t<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%\" align=\"left\" class=\"tableborder\">\n"
    "\t<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=3>&nbsp;&nbsp;Non Polling Receive API "
    "Configuration</td></tr>\n"
    "\t<tr><td colspan=\"3\" height=\"1\">&nbsp;</td></tr>\n"
    "\t<tr>\n"
    "\t\t<td class=\"bdtext\">&nbsp;&nbsp;&nbsp;Non Polling Receive API Status</td>\n";

// The second flag moves the checked mark between the two radio buttons, so exactly one of them is
// marked. Where a mark is absent, the spaces on both sides of it remain, and the expected text has
// two spaces in a row there.
std::string status_and_protocol(bool on, bool http) {
  return std::string("\t\t<td class=\"\"><input type=\"checkbox\" name=\"serverStat\" ") + (on ? "checked" : "") +
         " onclick=\"recvserverstatus();\">\n"
         "\t\t<td align=\"right\">&nbsp;</td>\n"
         "\t</tr>\n"
         "\t<tr class=\"bdtext\"><td width=\"37%\">&nbsp;&nbsp;&nbsp;Protocol<br></td>\n"
         "\t\t<td>\n"
         "\t\t<input type=\"radio\" name=\"serversts\" " +
         (http ? "checked" : "") +
         " id=\"serverhttp\">&nbsp;HTTP &nbsp;&nbsp;\n"
         "\t\t<input type=\"radio\" name=\"serversts\" " +
         (http ? "" : "checked") +
         " id=\"servertcp\">&nbsp;TCP<br>\n"
         "\t\t</td>\n"
         "\t\t<td align=\"right\">\n"
         "\t\t<input type=\"button\" id=\"stat\" class=\"button\" value=\"  Save  \" onClick = "
         "\"setrecvHttpStatus()\">&nbsp;<br>\n"
         "\t\t</td>\n"
         "\t</tr>\n";
}

// Closes the inner table and then the cell and row that form_top opened. It follows the protocol
// rows directly when the form is off, and the server rows when it is on.
const std::string form_end =
    "\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n"
    "\t</table>\n"
    "\t</td></tr>\n";

// Stands between the sections inside server_rows. The pair of rows that opens that block has
// different line breaks and is spelled out there instead.
const std::string separator_rows =
    "\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>\n"
    "\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n";

// Values are inserted exactly as given, so the caller passes them already escaped as the page
// should show them. Empty strings and a false flag describe a form for which no server settings
// exist.
std::string server_rows(const std::string& host, const std::string& port, const std::string& dpage, bool auth,
                        const std::string& user, const std::string& password, const std::string& timeout) {
  // These two separator rows run on without a line break between or after them, so separator_rows
  // cannot be used here although the cells are the same.
  return "\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>\t<tr><td colspan=\"3\">&nbsp;</td></tr>"
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Server<br></td>\n"
         "\t\t<td><input type=\"text\" name=\"httpServer\" class=\"inputbox\" size=\"20\" maxlength=\"100\" "
         "id=\"httpServer\" value=\"" +
         host +
         "\"><br>\n"
         "\t\t</td>\n"
         "\t</tr>\n"
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Port<br></td>\n"
         "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"Port\" id=\"Port\" maxlength=\"5\" size=\"5\" "
         "value=\"" +
         port +
         "\"></td>\n"
         "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
         "onclick=\"setrecvHttpServer();\">&nbsp;&nbsp;<br></td>\n"
         "\t</tr>\n" +
         separator_rows +
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Server Default Page<br></td>\n"
         "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"defltPage\" maxlength=\"100\" size=\"25\" "
         "value=\"" +
         dpage +
         "\"></td>\n"
         "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
         "onclick=\"setrecvHttpServerDPage();\">&nbsp;&nbsp;<br></td>\n"
         "\t</tr>\n" +
         separator_rows +
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Server Authentication<br></td>\n"
         "\t\t<td><input type=\"checkbox\" name=\"serverAuth\" " +
         (auth ? "checked" : "") +
         " onClick = \"recvstatusChanged()\"><br></td>"
         "\t</tr>\n"
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Username<br></td>\n"
         "\t\t<td><input type=\"text\" name=\"httpUsername\" class=\"inputbox\" size=\"20\" value=\"" +
         user +
         "\" maxlength=\"50\"></td>\n"
         "\t\t<td align=\"right\" class=\"\">&nbsp;</td>\n"
         "\t</tr>\n"
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Password<br></td>\n"
         "\t\t<td><input class=\"inputbox\" type=\"password\" name=\"httpPassword\" maxlength=\"50\" size=\"20\" "
         "value=\"" +
         password +
         "\"></td>\n"
         "\t\t<td align=\"right\" class=\"\"><input class=\"button\" type=\"button\" name=\"coname\" value=\"  "
         "Save  \" onClick=\"setrecvHttpAuth();\">&nbsp;&nbsp;<br></td>\n"
         "\t</tr>\n" +
         separator_rows +
         "\t<tr class=\"bdtext\">\n"
         "\t\t<td width=\"37%\">&nbsp;&nbsp;&nbsp;Post Interval<br></td>\n"
         "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"httpTimeout\" maxlength=\"5\" size=\"5\" "
         "value=\"" +
         timeout +
         "\">  &nbsp;seconds</td>\n"
         "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
         "onclick=\"setrecvHttptime();\">&nbsp;&nbsp;<br></td>\n"
         "\t</tr>\n";
}

using ReceiveApiForm = PageCase;

// The expected page is the top, the status and protocol rows, the server rows and the end,
// compared as a whole, so a misplaced or repeated piece fails as well as a wrong value.
TEST_F(ReceiveApiForm, EnabledFormShowsTheServerRowsWithEscapedValues) {
  // The post interval is read from this file along with status and protocol; the other server
  // values come from the second file, written next.
  write_file("/var/config/http_server_conf", "status=enable\nprotocol=1\ntimeout=30\n");
  // Each awkward character stands in a value that ends up in an attribute: the quote and brackets
  // in the host name and password, the ampersand in the default page. The default page also
  // contains equals signs, so the value has to run on past the first one after its key.
  write_file("/var/config/http_server_conf_1",
             "hostname=srv.example\"><script>\nport=8080\ndefault-page=/recv?a=1&b=2\n"
             "authentication=1\nusername=api\npassword=p\"w<d\n");
  // The template is nothing but the directive, with no brackets or line break around it, so the
  // output can be compared with the form text alone.
  const auto r = page({tmpl("recvapi.html", "~webscript display_recvapi_state~")});
  EXPECT_EQ(r.out, form_top + status_and_protocol(true, true) +
                       server_rows("srv.example&quot;&gt;&lt;script&gt;", "8080", "/recv?a=1&amp;b=2", true, "api",
                                   "p&quot;w&lt;d", "30") +
                       form_end);
}

// The status has to be the exact word enable: enabled, an empty value and a missing line all read
// as off. The protocol acts like a number in which 0 means TCP and 1 or 2 means HTTP; an empty
// value or the word http selects TCP.
TEST_F(ReceiveApiForm, ProtocolAndStatusReadings) {
  struct Case {
    const char* conf;
    bool on, http;
  } cases[] = {
      {"status=enable\nprotocol=0\n", true, false},
      {"status=disable\nprotocol=1\n", false, true},
      {"status=enabled\nprotocol=\n", false, false},
      {"status=\nprotocol=http\n", false, false},
      {"protocol=2\n", false, true},
  };
  // The template does not change between cases, so it is made once and the page is run again after
  // each rewrite of the settings.
  const std::string t = tmpl("recvapi.html", "~webscript display_recvapi_state~");
  for (const Case& c : cases) {
    write_file("/var/config/http_server_conf", c.conf);
    const auto r = page({t});
    if (c.on) {
      // Just the start of the page is compared here, cut to the length of the expected text. If
      // the page is shorter, substr returns what there is and the comparison fails without an
      // exception.
      EXPECT_EQ(r.out.substr(0, form_top.size() + status_and_protocol(c.on, c.http).size()),
                form_top + status_and_protocol(c.on, c.http))
          << c.conf;
      // No server settings: empty fields.
      EXPECT_NE(r.out.find(server_rows("", "", "", false, "", "", "")), std::string::npos) << c.conf;
    } else {
      // Compares the whole page, which also proves that a disabled form goes straight from the
      // protocol rows to the end, with no server rows between.
      EXPECT_EQ(r.out, form_top + status_and_protocol(c.on, c.http) + form_end) << c.conf;
    }
  }
  // Values are kept to 49 characters.
  write_file("/var/config/http_server_conf", "status=enable\n");
  // The search text includes the quotes on both sides, so it matches just a value of exactly 49
  // letters: of the 60 written, 11 are dropped. The form was switched on again above because the
  // last case of the loop left it off, and a disabled form shows no host field.
  write_file("/var/config/http_server_conf_1", "hostname=" + std::string(60, 'h') + "\n");
  EXPECT_NE(page({t}).out.find("value=\"" + std::string(49, 'h') + "\">"), std::string::npos);
}

// Builds the expected page for one slave. Selected is the number of the highlighted tab, with 0
// for none. Status is the bare attribute word, checked or empty. The other values are inserted as
// given, so they must already be escaped and must include a line break where the page keeps one.
std::string slave_page(int selected, const std::string& status, const std::string& user,
                       const std::string& password, const std::string& ip, const std::string& port,
                       const std::string& argument) {
  std::string p =
      "<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder>"
      "<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Slave Configuration</td></tr>"
      "<tr><td bgcolor=#4f7db0 class=pghdng>";
  // Four tabs are drawn whichever one is selected. The selected and plain tabs differ in class
  // name and also in the space after the equals sign, so the two texts are written out in full.
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    p += i == selected ? "<span id=anch" + n + " ><a class=\"test\" href=\"#\" onclick=changeColor1(" + n +
                             ")>Slave" + n + "</a></span>"
                       : "<span id=anch" + n + " ><a class= \"tab\" href=\"#\" onclick=changeColor1(" + n +
                             ")>Slave" + n + "</a></span>";
  }
  // The tab table ends here and a second one begins for the fields; the return line closes that
  // second table.
  p += "</td></tr></table></td></tr>"
       "<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder>";
  p += "<tr class=\"bdtext\"><td><br>&nbsp;&nbsp;&nbsp;Status</td><td colspan=\"2\"><br><input type=\"checkbox\" "
       "name=\"status\" " +
       status + "></td></tr>";
  p += "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;Username </td><td><input type=\"text\" class=\"Inputbox\" "
       "name=\"username\" value=\"" +
       user + "\" maxlength=\"50\"  size=\"20\"></td></tr>";
  p += "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;Password </td><td><input type=\"password\" class=\"Inputbox\" "
       "name=\"password\" value=\"" +
       password + "\" maxlength=\"50\"  size=\"20\"></td><td align=\"right\">&nbsp;</td></tr>";
  p += "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;IP Address </td><td><input type=\"text\" class=\"Inputbox\" "
       "id=\"ipaddress\" name=\"ipaddress\" value=\"" +
       ip + "\" maxlength=\"15\"  size=\"20\"></td><td align=\"right\">&nbsp;</td></tr>";
  // The port row also holds the save button, whose script call receives the argument text. That
  // text is passed separately from the selected tab because it can be out of range, empty or in
  // need of escaping.
  p += "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;TCP API Port </td><td><input type=\"text\" class=\"Inputbox\" "
       "name=\"port\" value=\"" +
       port +
       "\" maxlength=\"15\" size=\"20\"></td><td align=\"center\"  width=\"20%\"><input type=\"button\" "
       "class=\"button\" value=\"   Save   \" onclick=saveform(\"" +
       argument + "\")> &nbsp;</td></tr>";
  return p + "</table></td></tr>";
}

// The words are name, state, user name, password, address and port. The slave2 line lacks the
// port, slave3 occurs twice with different values, and slave4 is absent, so one file serves the
// default, duplicate and missing cases.
const std::string lb_conf =
    "master enable admin adminpw 10.0.0.1 2040\n"
    "slave1 enable u1 p<1 10.0.0.11 3000\n"
    "slave2 disable u2 p2 10.0.0.12\n"
    "slave3 enable u3 p3 10.0.0.13 3003\n"
    "slave3 disable dup dup 10.9.9.9 9999\n";

using LoadBalancing = PageCase;

// The tab and the settings line are found in different ways. In the last check the argument begins
// with 1 but has more characters after it: tab 1 is highlighted, yet the fields are empty, so the
// slave1 line was not matched.
TEST_F(LoadBalancing, SlaveFormsByArgument) {
  write_file("/var/config/lb_conf", lb_conf);
  const std::string t = tmpl("lbdetails.html", "~webscript lb_slave_config~");
  // The last word keeps its line break.
  EXPECT_EQ(page({t, "1"}).out, slave_page(1, "checked", "u1", "p&lt;1", "10.0.0.11", "3000\n", "1"));
  // No port word: 2040; the IP address, now last, keeps the line break.
  EXPECT_EQ(page({t, "2"}).out, slave_page(2, "", "u2", "p2", "10.0.0.12\n", "2040", "2"));
  // The first line of a name wins.
  EXPECT_EQ(page({t, "3"}).out, slave_page(3, "checked", "u3", "p3", "10.0.0.13", "3003\n", "3"));
  // No line for slave4, and out-of-range or missing arguments: empty fields.
  EXPECT_EQ(page({t, "4"}).out, slave_page(4, "", "", "", "", "2040", "4"));
  // No tab is highlighted for 5, but the argument still reaches the save call unchanged.
  EXPECT_EQ(page({t, "5"}).out, slave_page(0, "", "", "", "", "2040", "5"));
  // Without an argument the page is still complete: the port shows 2040 and the save call gets an
  // empty string.
  EXPECT_EQ(page({t}).out, slave_page(0, "", "", "", "", "2040", ""));
  // The argument text reaches the script call escaped.
  EXPECT_EQ(page({t, "1\")>"}).out, slave_page(1, "", "", "", "", "2040", "1\\x22)\\x3e"));
}

TEST_F(LoadBalancing, ExistingAddresses) {
  const std::string t = tmpl("lb.html", "~webscript existing_ips~");
  EXPECT_EQ(page({t}).out, "existing_ips[1]=\"\";existing_ips[2]=\"\";existing_ips[3]=\"\";existing_ips[4]=\"\";");
  write_file("/var/config/interface", "eth0 192.168.1.5 255.255.255.0\neth1 10.1.1.1 255.0.0.0\n");
  write_file("/var/config/lb_conf", lb_conf);
  // Entry 0 is the address from the eth0 line, not the eth1 one. For slave2 the address is the
  // last word and keeps its line break, which is printed as a backslash and n, because a real line
  // break would split the script string. For slave3 the first of the two lines counts.
  EXPECT_EQ(page({t}).out,
            "existing_ips[0]= \"192.168.1.5\";existing_ips[1]=\"10.0.0.11\";existing_ips[2]=\"10.0.0.12\\n\";"
            "existing_ips[3]=\"10.0.0.13\";existing_ips[4]=\"\";");
}

TEST_F(LoadBalancing, JobDistributionTable) {
  const std::string t = tmpl("lbstats.html", "~webscript lb_ldjob_statsX~");
  // A missing file and an empty one give the same message in cells of different classes, so the
  // two are checked separately.
  EXPECT_EQ(page({t}).out, "<td class=\"pghdng\" align=\"center\">Unable to Determine Master or Slave</td>");
  write_file("/var/config/lb_conf", "");
  EXPECT_EQ(page({t}).out, "<td class=\"celltop\">Unable to Determine Master or Slave</td>");
  // Shown whenever the first line is something other than an enabled master, not just for a
  // disabled one.
  const std::string disabled =
      "<TABLE border=\"0\" align=\"center\">\n"
      "<td class=\"bdtext\" align=\"center\"><b>Statistics Not Available As Master is Disabled</b></td>\n"
      "</TABLE>\n";
  // Each text replaces the file, so it is the first and sole line. A slave line counts as a
  // disabled master even though it says enable, and so does a longer word that merely begins with
  // master.
  for (const char* first : {"master disable a b c d\n", "slave1 enable a b c d\n", "mastership\n"}) {
    write_file("/var/config/lb_conf", first);
    EXPECT_EQ(page({t}).out, disabled) << first;
  }
  // Opens three nested tables and prints the column titles; the rows go into the innermost table,
  // and the tail closes the three again.
  const std::string head =
      "<TABLE border=\"0\" cellPadding=\"0\" cellSpacing=\"0\" width=\"100%\">\n"
      "<TR><TD class=normal colspan=\"2\">\n"
      "<TABLE border=\"0\" borderColor=\"0\" align=\"left\" cellPadding=\"0\" cellSpacing=\"0\" width=\"100%\">\n"
      "<TR><TD align=\"center\" valign=\"top\" colspan=\"3\">\n"
      "<TABLE border=0 class=\"small\" align=\"left\" bgcolor=\"#336799\" cellspacing=\"1\" cellpadding=\"3\" "
      "WIDTH=\"98%\">\n"
      "<TR bgcolor=\"#BDBDBD\">\n"
      "<td class=\"pghdng\" align=\"left\" width=\"20%\">Slaves</td>\n"
      "<td class=\"pghdng\" align=\"left\" width=\"20%\">Load</td>\n"
      "<td class=\"pghdng\" align=\"left\" width=\"20%\"> Jobs Distributed</td>\n"
      "</TR>\n";
  const std::string tail = "</TABLE></TD></TR>\n</TABLE></TD></TR>\n</TABLE>\n";
  // With the master enabled but no statistics file, the table is printed with its titles and no
  // rows.
  write_file("/var/config/lb_conf", "master enable admin pw 10.0.0.1 2040\n");
  EXPECT_EQ(page({t}).out, head + tail);
  // The third column takes the rest of the line without its line break, so 7 jobs stays together
  // in one cell. Row colours alternate, starting with the darker one, and the load text is escaped
  // like other file content.
  write_file("/var/tmp/ld_n_job_stats", "slave1 3 120\nslave2 <b> 7 jobs\n");
  EXPECT_EQ(page({t}).out, head +
                               "<tr bgcolor=\"#EEEEEE\">\n<td class=\"celltop\">slave1</td>\n<td class=\"celltop\">3"
                               "</td>\n<td class=\"celltop\">120</td>\n</td></tr>\n"
                               "<tr bgcolor=\"#FFFFFF\">\n<td class=\"celltop\">slave2</td>\n<td class=\"celltop\">"
                               "&lt;b&gt;</td>\n<td class=\"celltop\">7 jobs</td>\n</td></tr>\n" +
                               tail);
}

}  // namespace
