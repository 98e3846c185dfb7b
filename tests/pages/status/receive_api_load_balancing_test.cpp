// The receive-API form and the load-balancing pages through the real
// pagewright.
#include "tests/pages/engine/page_case.h"

#include <string>

using namespace pagecase;

namespace {

using ReceiveApiForm = PageCase;

TEST_F(ReceiveApiForm, EnabledFormShowsTheServerRowsWithEscapedValues) {
  write_file("/var/config/http_server_conf", "status=enable\nprotocol=1\ntimeout=30\n");
  write_file("/var/config/http_server_conf_1",
             "hostname=srv.example\"><script>\nport=8080\ndefault-page=/recv?a=1&b=2\n"
             "authentication=1\nusername=api\npassword=p\"w<d\n");
  const auto r = page({tmpl("recvapi.html", "~webscript display_recvapi_state~")});
  expect_golden("enabled form", r.out);
  EXPECT_NE(r.out.find("value=\"srv.example&quot;&gt;&lt;script&gt;\""), std::string::npos);
  EXPECT_NE(r.out.find("value=\"/recv?a=1&amp;b=2\""), std::string::npos);
  EXPECT_NE(r.out.find("value=\"p&quot;w&lt;d\""), std::string::npos);
}

// The status is on for "enable" only; the protocol is TCP for 0 and for
// what is no number, HTTP otherwise. The server rows follow only an
// enabled status, with empty fields without server settings.
TEST_F(ReceiveApiForm, ProtocolAndStatusReadings) {
  const std::string t = tmpl("recvapi.html", "~webscript display_recvapi_state~");
  for (const char* conf : {"status=enable\nprotocol=0\n", "status=disable\nprotocol=1\n", "status=enabled\nprotocol=\n",
                           "status=\nprotocol=http\n", "protocol=2\n"}) {
    write_file("/var/config/http_server_conf", conf);
    expect_golden(conf, page({t}).out);
  }
  // Values are kept to 49 characters.
  write_file("/var/config/http_server_conf", "status=enable\n");
  write_file("/var/config/http_server_conf_1", "hostname=" + std::string(60, 'h') + "\n");
  const std::string out = page({t}).out;
  expect_golden("long host name", out);
  EXPECT_NE(out.find("value=\"" + std::string(49, 'h') + "\">"), std::string::npos);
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

// The last word of a line keeps its line break; without a port word the
// port is 2040; the first line of a name wins; a slave without a line, an
// out-of-range or missing argument gives empty fields.
TEST_F(LoadBalancing, SlaveFormsByArgument) {
  write_file("/var/config/lb_conf", lb_conf);
  const std::string t = tmpl("lbdetails.html", "~webscript lb_slave_config~");
  for (const std::string slave : {"1", "2", "3", "4", "5"}) expect_golden("slave " + slave, page({t, slave}).out);
  expect_golden("no argument", page({t}).out);
  // The argument text reaches the script call escaped.
  const std::string hostile = page({t, "1\")>"}).out;
  expect_golden("hostile argument", hostile);
  EXPECT_NE(hostile.find("saveform(\"1\\x22)\\x3e\")"), std::string::npos);
}

TEST_F(LoadBalancing, ExistingAddresses) {
  const std::string t = tmpl("lb.html", "~webscript existing_ips~");
  expect_golden("without files", page({t}).out);
  write_file("/var/config/interface", "eth0 192.168.1.5 255.255.255.0\neth1 10.1.1.1 255.0.0.0\n");
  write_file("/var/config/lb_conf", lb_conf);
  expect_golden("interface and slaves", page({t}).out);
}

TEST_F(LoadBalancing, JobDistributionTable) {
  const std::string t = tmpl("lbstats.html", "~webscript lb_ldjob_statsX~");
  expect_golden("no settings file", page({t}).out);
  write_file("/var/config/lb_conf", "");
  expect_golden("empty settings file", page({t}).out);
  // A first line that is no enabled master.
  for (const char* first : {"master disable a b c d\n", "slave1 enable a b c d\n", "mastership\n"}) {
    write_file("/var/config/lb_conf", first);
    expect_golden(std::string("master disabled ") + first, page({t}).out);
  }
  write_file("/var/config/lb_conf", "master enable admin pw 10.0.0.1 2040\n");
  expect_golden("master without statistics", page({t}).out);
  write_file("/var/tmp/ld_n_job_stats", "slave1 3 120\nslave2 <b> 7 jobs\n");
  const std::string out = page({t}).out;
  expect_golden("master with statistics", out);
  EXPECT_EQ(out.find("<b>"), std::string::npos);
}

}  // namespace
