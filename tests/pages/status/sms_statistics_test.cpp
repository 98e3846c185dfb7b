// The statistics pages through the real pagewright: the SIGUSR1 refresh of
// one modem's daemon (the daemon double), the three tables, the JavaScript
// totals and the international-dialing rows.
#include "bench/common/byte_order.h"
#include "tests/pages/engine/page_case.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace pagecase;

namespace {

// The daemon's refresh wait, scaled down: long enough for the double to
// answer its signal on a loaded machine.
const std::string time_scale = "PAGEWRIGHT_TIME_SCALE=0.3";

std::string pid_record(const std::string& device, std::uint16_t pid) {
  std::string record(20, '\0');
  std::memcpy(record.data(), device.data(), device.size());
  bench::put_int(record, 16, pid);
  return record;
}

std::string int32s(std::initializer_list<std::int32_t> values) {
  std::string bytes;
  for (std::int32_t v : values) bytes += bench::int_bytes(v);
  return bytes;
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
    return page({tmpl("statsSms.html", "~webscript get_sms_stats " + std::to_string(modem) + "~")}, {time_scale});
  }
};

TEST_F(StatisticsPage, EightModemsRefreshOnlyTheSelectedModemAndShowAllThreeTables) {
  write_file("/var/run/model-no", "GW8-MDM\n");
  testsupport::Child first, third;
  start_daemon(first, "/dev/ttyMU1a", "sigVal=20\nsim_status=Enabled\n");
  start_daemon(third, "/dev/ttyMU1c", "sigVal=7\nsmsCount=41\nsend_rate=3\nrecv_rate=2\nsim_status=Enabled <SIM>\n");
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
  expect_golden("modem 3 of 8", r.out);
  EXPECT_EQ(r.out.find("<SIM>"), std::string::npos);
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
  expect_golden("refreshed", r.out);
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
  expect_golden("file as it stands", r.out);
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
  expect_golden("not refreshed", r.out);
  EXPECT_EQ(read_file("/var/bench/mdmrelay1-signals"), "");
}

// A record of another device counts as modem 1.
TEST_F(StatisticsPage, RecordOfAnUnknownDeviceCountsAsModemOne) {
  testsupport::Child daemon;
  start_daemon(daemon, "/dev/ttyS0", "sigVal=8\n");
  const auto r = stats_page(1);
  expect_golden("modem 1", r.out);
  EXPECT_EQ(read_file("/var/bench/mdmrelay0-signals"), "SIGUSR1\n");
}

TEST_F(StatisticsPage, MissingFilesGiveDefaultsAndTheDocumentedStops) {
  // No pid file: the page stops after the tabs, its table left open.
  auto r = stats_page(1);
  expect_golden("no pid file", r.out);

  // A pid file without this modem's record, no statistics or count files,
  // no load-balancing file: defaults and zero counters.
  write_file("/var/run/mdmrelay_pid_file", pid_record("/dev/ttyMU1b", 4242));
  write_file("/var/run/job_stats_file", "1\n2\n3\n4\n5\n6\n");
  start_sms_server({{"get-sms total-entries", "0"}});
  r = stats_page(1);
  expect_golden("defaults", r.out);
}

TEST_F(StatisticsPage, WithoutTheSmsServerThePageEndsAfterTheSmsTable) {
  write_file("/var/run/mdmrelay_pid_file", "");
  write_file("/var/run/model-no", "GW4-MDM\n");
  const auto r = stats_page(4);
  expect_golden("modem 4 of 4", r.out);
}

TEST_F(StatisticsPage, JobsDistributedOnlyOnTheLoadBalancingMaster) {
  write_file("/var/run/mdmrelay_pid_file", "");
  write_file("/var/run/job_stats_file", "9\n1\n2\n3\n4\n5\n");
  start_sms_server({});
  write_file("/var/config/lb_conf", "slave1 enable u p 10.0.0.2 2040\n");
  expect_golden("a slave", stats_page(1).out);
  write_file("/var/config/lb_conf", "master disable u p 10.0.0.2 2040\n");
  expect_golden("a disabled master", stats_page(1).out);
  // A three-line job file: the rest are 0.
  write_file("/var/config/lb_conf", "master enable u p 10.0.0.2 2040\n");
  write_file("/var/run/job_stats_file", "9\n1\n2\n");
  expect_golden("the master, a three-line job file", stats_page(1).out);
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
  expect_golden("cut and binary files", r.out);
  for (const char* raw : {"<b>", "<i>", "<3>", "junk"}) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw;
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
  expect_golden("script", r.out);
  EXPECT_NE(r.out.find("sms_stat[2]= \"x\\x22\\x3c/script\\x3e\";"), std::string::npos);
  EXPECT_EQ(sms_requests(),
            (std::vector<std::string>{"get-sms total-entries phone_book^|^", "get-sms total-entries trigger^|^sms^|^",
                                      "get-sms total-entries trigger^|^ctrl_data^|^"}));
}

TEST_F(SmsStatsScript, WithoutServerOrFilesTheEntriesAreEmptyOrZero) {
  const auto r = page({tmpl("home.html", "~webscript sms_stats~")});
  expect_golden("script", r.out);
}

using InternationalDialingRows = PageCase;

TEST_F(InternationalDialingRows, CheckboxAndMaximumDigits) {
  // A later line overrides; a last line without its newline keeps its value.
  const char* const files[] = {"int-dialing=enable\nmax-digits=12\n", "int-dialing=disable\nmax-digits=9\n",
                               "int-dialing=enable\nint-dialing=disable\nmax-digits=15", "int-dialing=enable\n",
                               "max-digits=abc\n"};
  const std::string t = tmpl("smsIntl.html", "~webscript international-dialing~");
  for (const char* file : files) {
    write_file("/var/config/international_dialing", file);
    expect_golden(file, page({t}).out);
  }
  ::unlink("/var/config/international_dialing");
  EXPECT_EQ(page({t}).out, "");
}

}  // namespace
