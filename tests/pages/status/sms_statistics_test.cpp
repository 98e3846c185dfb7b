// The statistics pages through the real pagewright: the SIGUSR1 refresh of
// one modem's daemon (the daemon double), the three tables, the JavaScript
// totals and the international-dialing rows.
#include "tests/pages/engine/page_case.h"
#include "tests/support/byte_order.h"

#include <csignal>
#include <cstdint>
#include <cstring>

using namespace pagecase;

namespace {

// The daemon's refresh wait, scaled down: long enough for the double to
// answer its signal on a loaded machine.
const std::string time_scale = "PAGEWRIGHT_TIME_SCALE=0.3";

std::string pid_record(const std::string& device, std::uint16_t pid) {
  std::string record(20, '\0');
  std::memcpy(record.data(), device.data(), device.size());
  testsupport::put_int(record, 16, pid);
  return record;
}

std::string int32s(std::initializer_list<std::int32_t> values) {
  std::string bytes;
  for (std::int32_t v : values) bytes += testsupport::int_bytes(v);
  return bytes;
}

std::string row(const std::string& first_cell, const std::string& label, const std::string& value) {
  return "<tr><td " + first_cell + ">&nbsp;&nbsp;&nbsp;" + label +
         "</td><td align=\"center\" width=20%>&nbsp;&nbsp;&nbsp;" + value +
         "</td></tr><tr><td colspan=\"2\"></td></tr>";
}

const std::string table_line =
    "<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder>";
const std::string table_end = "</table></td></tr><tr><td>&nbsp;</td></tr>";
const std::string heading = table_line +
                            "<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Statistics & Logs >> SMS "
                            "Statistics</td></tr>" +
                            table_end + table_line +
                            "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;SMS "
                            "Statistics</td></tr>";

std::string tabs(int count, int selected) {
  std::string t = "<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng>";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    t += "<span id=anch" + n + "><a class=\"" + (i == selected ? "test" : "tab") +
         "\" href=\"#\" onclick=changeColor(" + n + ")>Modem" + n + "</a></span>";
  }
  return t + "</td></tr>";
}

struct SmsRows {
  std::string sim = "Disabled - SIM Inactive";
  std::string signal = "0 (weak signal)";
  int inbox = 0, sent = 0, send_rate = 0, recv_rate = 0;
};

std::string sms_rows(const SmsRows& r) {
  std::string rate_sent = row("width=50%", "Rate of Sent Messages", std::to_string(r.send_rate));
  rate_sent.replace(rate_sent.find("</td></tr><tr><td colspan"), 10, "</script></td></tr>");
  return row("nowrap width=50%", "SIM Status", r.sim) + row("nowrap width=50%", "Signal Strength", r.signal) +
         row("nowrap", "Messages in Inbox ", std::to_string(r.inbox)) +
         row("width=50%", "Messages Sent", std::to_string(r.sent)) + rate_sent +
         row("width=50%", "Rate of Received Messages", std::to_string(r.recv_rate)) + table_end;
}

std::string trigger_table(int configured, int broadcast, int action) {
  return table_line +
         "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Triggers Statistics</td></tr>" +
         row("nowrap width=50%", "Broadcast Triggers Configured ", std::to_string(configured)) +
         row("nowrap width=50%", "Broadcast Triggers Received ", std::to_string(broadcast)) +
         row("nowrap width=50%", "Action Triggers Received ", std::to_string(action)) + table_end;
}

std::string job_table(int outbox, int low, int normal, int high, int distributed, int dispatched) {
  return table_line + "<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Job Statistics</td></tr>" +
         row("nowrap width=50%", "Entries in Outbox ", std::to_string(outbox)) +
         row("nowrap width=50%", "Low Priority Jobs Queued ", std::to_string(low)) +
         row("nowrap width=50%", "Normal Priority Jobs Queued ", std::to_string(normal)) +
         row("nowrap width=50%", "High Priority Jobs Queued ", std::to_string(high)) +
         row("nowrap width=50%", "Jobs Distributed ", std::to_string(distributed)) +
         row("nowrap width=50%", "Jobs Dispatched ", std::to_string(dispatched)) + table_end;
}

class StatisticsPage : public PageCase {
 protected:
  // Starts a daemon double for device whose statistics file, on SIGUSR1,
  // becomes stats.
  void start_daemon(testsupport::Child& daemon, const std::string& device, const std::string& stats,
                    const std::vector<std::string>& options = {}) {
    const std::string source = "/var/bench/stats-source-" + device.substr(device.size() - 1);
    write_file(source, stats);
    std::vector<std::string> argv = {testsupport::binary("bench/doubles/daemon-double/mdmrelay"), "--device", device,
                                     "--stats-from", source};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(daemon.start(argv)) << daemon.error();
    ASSERT_TRUE(daemon.wait_for_line("ready"));
  }

  testsupport::RunResult stats_page(int modem) {
    return page({tmpl("statsSms.html", "~webscript get_sms_stats " + std::to_string(modem) + "~")},
                {time_scale});
  }
};

TEST_F(StatisticsPage, EightModemsRefreshOnlyTheSelectedModemAndShowAllThreeTables) {
  write_file("/var/run/model-no", "GW8-MDM\n");
  testsupport::Child first, third;
  start_daemon(first, "/dev/ttyMU1a", "sigVal=20\nsim_status=Enabled\n");
  start_daemon(third, "/dev/ttyMU1c",
               "sigVal=7\nsmsCount=41\nsend_rate=3\nrecv_rate=2\nsim_status=Enabled <SIM>\n");
  // The file as it stood before the refresh: the page must show the new one.
  write_file("/var/run/sms_stats_modem2", "sigVal=30\nsmsCount=1\n");
  // Counts above 65535: their upper bytes are set.
  write_file("/var/Inbox/inbox_count", int32s({5, 6, 70009, 0}));
  write_file("/var/run/trig_stat", int32s({4, 2}));
  write_file("/var/run/outbox_count", "17\n");
  write_file("/var/run/job_stats_file", "30\n1\n2\n3\n4\n5\n99\n");
  write_file("/var/config/lb_conf", "master enable admin secret 10.0.0.1 2040\n");
  start_sms_server({{"get-sms total-entries trigger^|^sms^|^", "12"}});

  const auto r = stats_page(3);
  EXPECT_EQ(r.out, heading + tabs(8, 3) +
                       sms_rows({.sim = "Enabled &lt;SIM&gt;",
                                 .signal = "7 (weak signal)",
                                 .inbox = 70009,
                                 .sent = 41,
                                 .send_rate = 3,
                                 .recv_rate = 2}) +
                       trigger_table(12, 4, 2) + job_table(17, 1, 2, 3, 4, 5));
  EXPECT_EQ(read_file("/var/bench/mdmrelay2-signals"), "SIGUSR1\n");
  EXPECT_EQ(read_file("/var/bench/mdmrelay0-signals"), "");
  EXPECT_EQ(sms_requests(), std::vector<std::string>{"get-sms total-entries trigger^|^sms^|^"});
}

// The refresh wait ends when the daemon has replaced the file: with the
// bound scaled far beyond the run's own limit, the page still ends and
// shows the new file.
TEST_F(StatisticsPage, TheRefreshWaitEndsWhenTheDaemonHasAnswered) {
  testsupport::Child daemon;
  start_daemon(daemon, "/dev/ttyMU1a", "sigVal=12\nsim_status=Enabled\n");
  write_file("/var/run/sms_stats_modem0", "sigVal=3\n");
  start_sms_server({{"get-sms total-entries trigger^|^sms^|^", "0"}});
  const auto r = page({tmpl("statsSms.html", "~webscript get_sms_stats 1~")}, {"PAGEWRIGHT_TIME_SCALE=100"});
  EXPECT_EQ(r.out, heading + sms_rows({.sim = "Enabled", .signal = "12"}) + trigger_table(0, 0, 0) +
                       job_table(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(read_file("/var/bench/mdmrelay0-signals"), "SIGUSR1\n");
}

// Only a running process named mdmrelay is signalled: a stale record may
// name any program, which SIGUSR1 would end. The file is then read as it
// stands.
TEST_F(StatisticsPage, StaleRecordNamingAnotherProgramIsNotSignalled) {
  testsupport::Child other;
  ASSERT_TRUE(other.start({"/bin/sleep", "30"})) << other.error();
  write_file("/var/run/mdmrelay_pid_file", pid_record("/dev/ttyMU1a", std::uint16_t(other.pid())));
  write_file("/var/run/sms_stats_modem0", "sigVal=15\nsim_status=Enabled\n");
  start_sms_server({});
  const auto r = stats_page(1);
  EXPECT_NE(r.out.find(row("nowrap width=50%", "Signal Strength", "15")), std::string::npos) << r.out;
  EXPECT_EQ(other.wait(std::chrono::milliseconds(200)), -2) << "the other program was ended";
}

// The liveness check looks at the first record: when its daemon is a
// zombie, no daemon is signalled.
TEST_F(StatisticsPage, ZombieFirstDaemonMeansNoRefreshForAnyModem) {
  write_file("/var/run/model-no", "GW4-MDM\n");
  testsupport::Child zombie, second;
  start_daemon(zombie, "/dev/ttyMU1a", "sigVal=20\n", {"--zombie-record"});
  start_daemon(second, "/dev/ttyMU1b", "sigVal=21\n");
  const auto r = stats_page(2);
  EXPECT_EQ(read_file("/var/bench/mdmrelay1-signals"), "");
  EXPECT_EQ(r.out.substr(0, heading.size() + tabs(4, 2).size()), heading + tabs(4, 2));
  EXPECT_NE(r.out.find(row("nowrap width=50%", "Signal Strength", "0 (weak signal)")), std::string::npos);
}

// A record of another device counts as modem 1.
TEST_F(StatisticsPage, RecordOfAnUnknownDeviceCountsAsModemOne) {
  testsupport::Child daemon;
  start_daemon(daemon, "/dev/ttyS0", "sigVal=8\n");
  const auto r = stats_page(1);
  EXPECT_EQ(read_file("/var/bench/mdmrelay0-signals"), "SIGUSR1\n");
  EXPECT_NE(r.out.find(row("nowrap width=50%", "Signal Strength", "8")), std::string::npos) << r.out;
}

TEST_F(StatisticsPage, MissingFilesGiveDefaultsAndTheDocumentedStops) {
  // No pid file: the page stops after the tabs, its table left open.
  auto r = stats_page(1);
  EXPECT_EQ(r.out, heading);

  // A pid file without this modem's record, no statistics or count files,
  // no load-balancing file: defaults and zero counters.
  write_file("/var/run/mdmrelay_pid_file", pid_record("/dev/ttyMU1b", 4242));
  write_file("/var/run/job_stats_file", "1\n2\n3\n4\n5\n6\n");
  start_sms_server({{"get-sms total-entries", "0"}});
  r = stats_page(1);
  EXPECT_EQ(r.out, heading + sms_rows({}) + trigger_table(0, 0, 0) + job_table(0, 0, 0, 0, 0, 0));
}

TEST_F(StatisticsPage, WithoutTheSmsServerThePageEndsAfterTheSmsTable) {
  write_file("/var/run/mdmrelay_pid_file", "");
  write_file("/var/run/model-no", "GW4-MDM\n");
  const auto r = stats_page(4);
  EXPECT_EQ(r.out, heading + tabs(4, 4) + sms_rows({}));
}

TEST_F(StatisticsPage, JobsDistributedOnlyOnTheLoadBalancingMaster) {
  write_file("/var/run/mdmrelay_pid_file", "");
  write_file("/var/run/job_stats_file", "9\n1\n2\n3\n4\n5\n");
  start_sms_server({});
  write_file("/var/config/lb_conf", "slave1 enable u p 10.0.0.2 2040\n");
  EXPECT_NE(stats_page(1).out.find(job_table(0, 1, 2, 3, 0, 5)), std::string::npos);
  write_file("/var/config/lb_conf", "master disable u p 10.0.0.2 2040\n");
  EXPECT_NE(stats_page(1).out.find(job_table(0, 1, 2, 3, 0, 5)), std::string::npos);
  // A three-line job file: the rest are 0.
  write_file("/var/config/lb_conf", "master enable u p 10.0.0.2 2040\n");
  write_file("/var/run/job_stats_file", "9\n1\n2\n");
  EXPECT_NE(stats_page(1).out.find(job_table(0, 1, 2, 0, 0, 0)), std::string::npos);
}

// Files cut short or holding binary bytes and markup: whole numbers only,
// texts up to their zero byte, nothing raw in the page.
TEST_F(StatisticsPage, CutAndBinaryFilesAreShownSafely) {
  write_file("/var/run/mdmrelay_pid_file", std::string(7, '\xff'));  // not one whole record
  write_file("/var/run/sms_stats_modem0", std::string("sigVal=<b>5\0junk\nsmsCount=\xff\n"
                                                      "sim_status=\xc3\xa9<i>\n",
                                                      45));
  write_file("/var/Inbox/inbox_count", "\x01\x02\x03");
  write_file("/var/run/trig_stat", int32s({6}) + "\x01\x02");
  write_file("/var/run/outbox_count", std::string("\0\x01", 2));
  write_file("/var/run/job_stats_file", std::string("\0\n4\n\xfe\n", 6));
  write_file("/var/config/lb_conf", "master enable\n");
  start_sms_server({{"get-sms total-entries", "<3>"}});
  const auto r = stats_page(1);
  EXPECT_EQ(r.out, heading +
                       sms_rows({.sim = "\xc3\xa9&lt;i&gt;", .signal = "&lt;b&gt;5 (weak signal)"}) +
                       trigger_table(0, 6, 0) + job_table(0, 4, 0, 0, 0, 0));
  EXPECT_EQ(r.err, "");
}

using SmsStatsScript = PageCase;

TEST_F(SmsStatsScript, TotalsCountsAndHistory) {
  start_sms_server({{"get-sms total-entries phone_book^|^", "31"},
                    {"get-sms total-entries trigger^|^sms^|^", "4"},
                    {"get-sms total-entries trigger^|^ctrl_data^|^", "x\"</script>"}});
  write_file("/var/Inbox/smsinbox.dat", int32s({8, 123}));
  write_file("/var/Outbox/smsoutbox_new.dat", "\x01");  // shorter than a number
  write_file("/var/config/sms_stats_file", int32s({3, 5, 7, 9, 11, 20, 30}) + "ab");
  const auto r = page({tmpl("home.html", "~webscript sms_stats~")});
  EXPECT_EQ(r.out,
            "sms_stat[0]= \"31\";sms_stat[1]= \"4\";sms_stat[2]= \"x\\x22\\x3c/script\\x3e\";"
            "sms_stat[3]= \"8\";sms_stat[4]= \"0\";sms_stat[5]= \"3\";sms_stat[6]= \"5\";"
            "sms_stat[7]= \"7\";sms_stat[8]= \"9\";sms_stat[9]= \"11\";sms_stat[10]= \"9\";"
            "sms_stat[11]= \"30\";");
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms total-entries phone_book^|^",
                                                      "get-sms total-entries trigger^|^sms^|^",
                                                      "get-sms total-entries trigger^|^ctrl_data^|^"}));
}

TEST_F(SmsStatsScript, WithoutServerOrFilesTheEntriesAreEmptyOrZero) {
  const auto r = page({tmpl("home.html", "~webscript sms_stats~")});
  EXPECT_EQ(r.out,
            "sms_stat[0]= \"\";sms_stat[1]= \"\";sms_stat[2]= \"\";sms_stat[3]= \"0\";sms_stat[4]= \"0\";");
}

using InternationalDialingRows = PageCase;

TEST_F(InternationalDialingRows, CheckboxAndMaximumDigits) {
  const std::string on =
      "<tr><td width=40% class=celltop><b>Disable International Number</b></td><td align=left "
      "class=celltop><input type=checkbox name=\"intldial\" id=\"intldial\" onclick=\"enablefld();\" "
      "checked></td></tr>";
  const std::string off =
      "<tr><td width=40% class=celltop><b>Disable International Number</b></td><td align=left "
      "class=celltop><input type=checkbox name=\"intldial\" id=\"intldial\" onclick=\"enablefld();\" "
      "></td></tr>";
  auto digits = [](int n) {
    return "<tr><td width=40% class=celltop><b>Maximum Digits</b></td><td align=left class=celltop><input "
           "type=text name=maxdigits id=maxdigits maxLength=4 size=5 value=\"" +
           std::to_string(n) + "\" class=inputbox></td></td></tr>";
  };
  struct Case {
    const char* file;
    std::string expected;
  } cases[] = {
      {"int-dialing=enable\nmax-digits=12\n", on + digits(12)},
      {"int-dialing=disable\nmax-digits=9\n", off + digits(9)},
      // A later line overrides; a last line without its newline keeps its value.
      {"int-dialing=enable\nint-dialing=disable\nmax-digits=15", off + digits(15)},
      {"int-dialing=enable\n", on + digits(0)},
      {"max-digits=abc\n", off + digits(0)},
  };
  const std::string t = tmpl("smsIntl.html", "~webscript international-dialing~");
  for (const Case& c : cases) {
    write_file("/var/config/international_dialing", c.file);
    EXPECT_EQ(page({t}).out, c.expected) << c.file;
  }
  ::unlink("/var/config/international_dialing");
  EXPECT_EQ(page({t}).out, "");
}

}  // namespace
