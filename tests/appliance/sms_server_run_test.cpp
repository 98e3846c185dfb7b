// The SMS server through its sockets, in the appliance box: the pages'
// requests and the files they read, a send as a job for the load
// distributor, the daemons' reports, and its data across a restart.
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/byte_order.h"
#include "sms_server_client.h"
#include "tests/support/box_test.h"
#include "tests/support/process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using testsupport::read_file;

using namespace sms_server_client;

class SmsServerRun : public testsupport::BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories("/var/spool/sms");
    std::filesystem::create_directories("/var/AddressBook");
    start();
  }
  void start() {
    server_ = testsupport::Child();
    ASSERT_TRUE(server_.start({testsupport::binary("bench/stand-ins/sms-server/sms-server"), "--modems", "2"}));
    ASSERT_TRUE(server_.wait_for_line("ready", 10s));
  }
  testsupport::Child server_;
};

TEST_F(SmsServerRun, BookRequestsWriteTheFilesThePagesRead) {
  // Each field ends with ^|^, the last one too; the empty fourth field still has to be sent.
  EXPECT_EQ(request("add-sms phone_book Bob^|^+492^|^<b>colleague</b>^|^"), "OK");
  // The true sends the length padded with NULs to six bytes; the server has to take both forms.
  EXPECT_EQ(request("add-sms phone_book Ann^|^+491^|^friend^|^", true), "OK");
  EXPECT_NE(request("add-sms phone_book Eve^|^not a number^|^^|^").find("ERROR"), std::string::npos);
  // The answer is the name of a file, and the entries are in that file.
  EXPECT_EQ(request("get-sms phone_book 1^|^"), "/var/run/RESPONSE_FILE");
  // Each record starts with its length, counted from the ^|^ after the number:
  // "^|^Ann^|^+491^|^friend^|^" is 25 characters. Records follow one another without a line feed,
  // and the last gives the count. Ann stands before Bob though added later.
  EXPECT_EQ(read_file("/var/run/RESPONSE_FILE"),
            "25^|^Ann^|^+491^|^friend^|^35^|^Bob^|^+492^|^<b>colleague</b>^|^17^|^MAX_ELEMENTS=2");
  EXPECT_EQ(request("get-sms phone_book B^|^1^|^"), "/var/run/RESPONSE_FILE");
  EXPECT_EQ(read_file("/var/run/RESPONSE_FILE").find("Ann"), std::string::npos);
  EXPECT_EQ(request("sort-address-book 1^|^"), "OK");
  EXPECT_EQ(read_file("/var/AddressBook/sort_status"), "1\n");
  // Here the answer is the count itself. It is 2, so the refused Eve was not stored.
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "2");
  EXPECT_EQ(request("add-sms group Team^|^+491^|^+492^|^"), "OK");
  EXPECT_EQ(request("get-sms groups 1^|^"), "/var/run/sms_groups_result");
  // Groups use another format than the phone book: one name to a line, without lengths.
  EXPECT_EQ(read_file("/var/run/sms_groups_result"), "Team\nMAX_ELEMENTS=1\n");
  EXPECT_EQ(request("add-sms auth-list Ann^|^+491^|^"), "OK");
  EXPECT_EQ(request("get-sms trigger auth-list^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/authenticate_list_tmp"), "16^|^Ann^|^+491^|^");
  EXPECT_EQ(request("get-sms trigger ctrl_data^|^"), "OK");
  const std::string first_action = "59^|^encoding=0^|^ADDNO^|^Add Number to Address Book^|^YES^|^";
  // Only the first record is compared; those of the other actions follow it.
  EXPECT_EQ(read_file("/var/config/trigger_ctrl_tmp").substr(0, first_action.size()), first_action);
  // Bad requests get an error text; the server goes on.
  EXPECT_NE(request("drop everything").find("ERROR"), std::string::npos);
  // request() sends a length before each text, so leaving it out takes a bare socket.
  const int s = udp_socket();
  send_to(s, 20205, "get-sms phone_book 1^|^");  // no length first
  EXPECT_NE(receive(s).find("ERROR"), std::string::npos);
  ::close(s);
  EXPECT_EQ(request("get-sms total-entries trigger^|^sms^|^"), "0");
}

TEST_F(SmsServerRun, TriggerChangesRewriteTheFilesBeforeTheAnswer) {
  ASSERT_EQ(request("add-sms phone_book Ann^|^+491^|^^|^"), "OK");
  // The group has to exist first, since a trigger that names an unknown one is refused.
  ASSERT_EQ(request("add-sms group Team^|^+491^|^"), "OK");
  // Inside a field, ]|[ ends each item of a list. The leading 0 is the encoding, which the file
  // shows as "encoding=0".
  const std::string join = "0^|^3^|^JOIN^|^Welcome^|^Team]|[^|^YES^|^Ann]|[+491]|[^|^";
  EXPECT_EQ(request("add-sms trigger sms " + join), "OK");
  // No get request comes before this read, so the file must have been written by the time the OK
  // arrived.
  EXPECT_EQ(read_file("/var/config/trigger_broadcast_tmp"),
            "69^|^encoding=0^|^3^|^JOIN^|^Welcome^|^Team]|[^|^YES^|^Ann]|[+491]|[^|^");
  // With encoding 2 both messages are sent as hex digits, and the file keeps them in that form.
  EXPECT_EQ(request("add-sms trigger sms 2^|^2^|^00480069^|^0042^|^Team]|[^|^NO^|^[null]]|[^|^"), "OK");
  // Refused: a taken message, an unknown group, a message not in its stored form.
  EXPECT_NE(request("add-sms trigger sms " + join).find("ERROR"), std::string::npos);
  EXPECT_NE(request("add-sms trigger sms 0^|^2^|^X^|^Y^|^Nobody]|[^|^NO^|^[null]]|[^|^").find("ERROR"),
            std::string::npos);
  EXPECT_NE(request("add-sms trigger sms 4^|^2^|^Hi^|^Y^|^Team]|[^|^NO^|^[null]]|[^|^").find("ERROR"),
            std::string::npos);
  // Still 2: none of the three refused requests left anything behind.
  EXPECT_EQ(request("get-sms total-entries trigger^|^sms^|^"), "2");
  // An edit puts the position, counted from 1, before the same fields an add takes. The changed
  // trigger keeps its place in the file.
  EXPECT_EQ(request("edit-sms trigger sms 1^|^0^|^1^|^LEAVE^|^Bye^|^Team]|[^|^NO^|^[null]]|[^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/trigger_broadcast_tmp"),
            "61^|^encoding=0^|^1^|^LEAVE^|^Bye^|^Team]|[^|^NO^|^[null]]|[^|^"
            "65^|^encoding=2^|^2^|^00480069^|^0042^|^Team]|[^|^NO^|^[null]]|[^|^");
  EXPECT_NE(request("edit-sms trigger sms 3^|^0^|^1^|^X^|^Y^|^Team]|[^|^NO^|^[null]]|[^|^").find("ERROR"),
            std::string::npos);
  // One position out of range refuses the whole list. Had trigger 1 been deleted here, the next
  // request would delete the other one and the final count would be 0, not 1.
  EXPECT_NE(request("del-sms trigger sms 1^|^7^|^").find("ERROR"), std::string::npos);
  EXPECT_EQ(request("del-sms trigger sms 1^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/trigger_broadcast_tmp").find("LEAVE"), std::string::npos);
  EXPECT_EQ(request("get-sms trigger sms^|^"), "/var/config/trigger_broadcast_tmp");
  EXPECT_EQ(request("get-sms total-entries trigger^|^sms^|^"), "1");

  // The action triggers: five, in their fixed order; only message, encoding
  // and authentication change.
  EXPECT_EQ(request("edit-sms trigger ctrl_data 5^|^2^|^00440047^|^NO^|^"), "OK");
  const std::string actions = read_file("/var/config/trigger_ctrl_tmp");
  EXPECT_NE(actions.find("^|^encoding=2^|^00440047^|^Delete a Group^|^NO^|^17^|^MAX_ELEMENTS=5"), std::string::npos)
      << actions;
  EXPECT_NE(request("edit-sms trigger ctrl_data 6^|^0^|^X^|^NO^|^").find("ERROR"), std::string::npos);
  // Authentication takes YES or NO and no other word.
  EXPECT_NE(request("edit-sms trigger ctrl_data 1^|^0^|^X^|^maybe^|^").find("ERROR"), std::string::npos);
  EXPECT_EQ(request("get-sms total-entries trigger^|^ctrl_data^|^"), "5");
  // Both survive a restart.
  server_.stop();
  start();
  EXPECT_EQ(request("get-sms trigger ctrl_data^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/trigger_ctrl_tmp"), actions);
  EXPECT_EQ(request("get-sms total-entries trigger^|^sms^|^"), "1");
}

TEST_F(SmsServerRun, ASendBecomesAJobForTheLoadDistributorAndReportsAreKept) {
  // No load distributor: a send is refused and the outbox says so.
  EXPECT_NE(request("send-sms 2^|^0^|^+4939]|[^|^Lost^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(display_records(read_file(display("/var/run/SQL_HTML_CM", "display admin 0").substr(2)))[0].find(
                "^|^Modem2 (failed)^|^"),
            std::string::npos);
  ASSERT_EQ(request("del-sms outbox admin^|^"), "OK");
  // The load distributor's jobs socket, as the SMS server's peer.
  std::string error;
  const int ld = bench::bind_unix_datagram(bench::ld_jobs_socket, error);
  ASSERT_GE(ld, 0) << error;
  timeval tv{5, 0};
  ::setsockopt(ld, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ASSERT_EQ(request("add-sms phone_book Ann^|^+491^|^^|^"), "OK");
  ASSERT_EQ(request("add-sms group Team^|^+491^|^"), "OK");
  EXPECT_EQ(request("send-sms 2^|^0^|^+4930]|[group:Team]|[^|^Meet at 10^|^"),
            "OK job 2 queued for modem 2 (outbox 1 to 2)");
  EXPECT_EQ(receive(ld), "job 2 2 2 api /var/spool/sms/job-2-2");
  EXPECT_EQ(read_file("/var/spool/sms/job-2-2"), bench::job_file_bytes(0, "Meet at 10", {"+4930", "+491"}));
  EXPECT_NE(request("send-sms 3^|^0^|^+4930]|[^|^x^|^").find("ERROR"), std::string::npos);
  // One number: a direct message; at high priority, from a user, for any modem.
  EXPECT_EQ(request("send-sms 0^|^1^|^+4931]|[^|^Code 4711^|^admin^|^3^|^"),
            "OK message 3 queued for any modem (outbox 3)");
  EXPECT_EQ(receive(ld), "job 3 0 3 message 3^|^+4931^|^1^|^9^|^Code 4711");
  EXPECT_NE(request("send-sms 0^|^1^|^+4931]|[^|^x^|^admin^|^4^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(request("send-sms 0^|^1^|^+4931]|[^|^x^|^admin^|^3^|^more^|^").find("ERROR"), std::string::npos);
  const std::string queued = display("/var/run/SQL_HTML_CM", "display admin 0");
  ASSERT_EQ(queued.rfind("3 ", 0), 0u) << queued;
  EXPECT_NE(display_records(read_file(queued.substr(2)))[0].find("^|^any modem (queued)^|^"), std::string::npos);
  // The load distributor tells which modem took each.
  report("LDtaken 3 2");
  report("LDtaken 2 2");
  EXPECT_NE(request("send-sms 0^|^0^|^evil;rm]|[^|^x^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(request("send-sms 0^|^0^|^group:Nobody]|[^|^x^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(request("send-sms 0^|^0^|^+4930]|[^|^a^|^ b^|^").find("ERROR"), std::string::npos);

  report("SMSGapi 2 0");
  report("SMSG\x01^|^+4930^|^21/03/05^|^10:11:12^|^On my way^|^0^|^");
  report("garbage");
  // Reports waiting are taken before the next request is answered.
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "1");
  EXPECT_FALSE(testsupport::file_exists("/var/run/job_stats_file"));  // the load distributor's
  // The data survives a restart of the server.
  server_.stop();
  start();

  // The SQL display service: the inbox of modem 2, the admin's outbox.
  const std::string in = display("/var/run/INBOXSQL_HTML_CM", "display 2 1");
  ASSERT_EQ(in.rfind("1 /var/run/inbox_reply_", 0), 0u) << in;
  const auto rows = display_records(read_file(in.substr(2)));
  ASSERT_EQ(rows.size(), 1u);
  // An 8th field past the page's seven: the sender's name (not in the book).
  EXPECT_EQ(rows[0], "1^|^+4930^|^21/03/05^|^10:11:12^|^On my way^|^2^|^0^|^^|^");
  // An empty list names no file that would be left behind.
  const std::string empty = display("/var/run/INBOXSQL_HTML_CM", "display 1 1");
  EXPECT_EQ(empty.rfind("0 /var/run/inbox_reply_", 0), 0u) << empty;
  EXPECT_FALSE(testsupport::file_exists(empty.substr(2)));
  const std::string out = display("/var/run/SQL_HTML_CM", "display admin 0");
  ASSERT_EQ(out.rfind("3 /var/run/outbox_reply_", 0), 0u) << out;
  const auto sent = display_records(read_file(out.substr(2)));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_NE(sent[0].find("^|^admin^|^+4931^|^Code 4711^|^"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("^|^Modem2 (direct)^|^1^|^"), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find("^|^admin^|^+491^|^Meet at 10^|^"), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("^|^Modem2 (sent)^|^0^|^"), std::string::npos) << sent[1];
  EXPECT_EQ(display("/var/run/SQL_HTML_CM", "display operator 0").rfind("0 ", 0), 0u);
  EXPECT_EQ(request("del-sms outbox operator^|^"), "OK");
  EXPECT_EQ(display("/var/run/SQL_HTML_CM", "display admin 0").rfind("3 ", 0), 0u);
  EXPECT_EQ(request("del-sms inbox 1^|^"), "OK");
  EXPECT_EQ(display("/var/run/INBOXSQL_HTML_CM", "display 2 1").rfind("1 ", 0), 0u);
  EXPECT_EQ(request("del-sms inbox 2^|^"), "OK");
  EXPECT_EQ(display("/var/run/INBOXSQL_HTML_CM", "display 2 1").rfind("0 ", 0), 0u);
  EXPECT_NE(request("del-sms inbox 9^|^").find("ERROR"), std::string::npos);
  EXPECT_EQ(request("del-sms outbox admin^|^"), "OK");
  EXPECT_EQ(display("/var/run/SQL_HTML_CM", "display admin 0").rfind("0 ", 0), 0u);
  EXPECT_EQ(display("/var/run/SQL_HTML_CM", "nonsense").rfind("0 ERROR", 0), 0u);
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "1");
  ::close(ld);
}

// A received SMS sets off a broadcast trigger (a job for the load
// distributor with the trigger's priority, to the members of its groups) or
// an action trigger (the address book changed); refused when the sender is
// not authentic. Either is counted in /var/run/trig_stat and logged.
TEST_F(SmsServerRun, ReceivedSmsSetOffTriggersCountedAndLogged) {
  std::string error;
  ::unlink(bench::syslog_socket);
  const int log = bench::bind_unix_datagram(bench::syslog_socket, error);
  ASSERT_GE(log, 0) << error;
  const int ld = bench::bind_unix_datagram(bench::ld_jobs_socket, error);
  ASSERT_GE(ld, 0) << error;
  timeval tv{5, 0};
  ::setsockopt(ld, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(log, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  const auto log_line = [&] {
    char buf[2048];
    const ssize_t n = ::recv(log, buf, sizeof buf, 0);
    return n < 0 ? std::string("(nothing)") : std::string(buf, std::size_t(n));
  };
  const auto counts = [] {
    const std::string b = read_file("/var/run/trig_stat");
    if (b.size() != 8) return std::string("(no counts)");
    return std::to_string(bench::int_at<std::int32_t>(b, 0)) + " " + std::to_string(bench::int_at<std::int32_t>(b, 4));
  };
  EXPECT_EQ(counts(), "0 0");  // written at start
  ASSERT_EQ(request("add-sms phone_book Ann^|^+491^|^^|^"), "OK");
  ASSERT_EQ(request("add-sms phone_book Bob^|^+492^|^^|^"), "OK");
  ASSERT_EQ(request("add-sms group Night shift^|^+491^|^+492^|^"), "OK");
  ASSERT_EQ(request("add-sms trigger sms 0^|^3^|^ALARM^|^Fire drill at 10^|^Night shift]|[^|^YES^|^Ann]|[+491]|[^|^"),
            "OK");

  // From a number that is not one of its authentic users: refused.
  report("SMSG^|^+499^|^21/03/05^|^10:11:12^|^ALARM^|^0^|^");
  EXPECT_NE(log_line().find("trigger: broadcast trigger 1 (\"ALARM\") from +499 refused: +499 is not one of its "
                            "authentic users"),
            std::string::npos);
  EXPECT_EQ(counts(), "1 0");
  // From Ann, in lower case: the broadcast message to the group, at high priority.
  report("SMSG\x01^|^+491^|^21/03/05^|^10:11:13^|^ alarm ^|^0^|^");
  EXPECT_EQ(receive(ld), "job 1 0 3 api /var/spool/sms/job-1-2");
  EXPECT_EQ(read_file("/var/spool/sms/job-1-2"), bench::job_file_bytes(0, "Fire drill at 10", {"+491", "+492"}));
  EXPECT_NE(log_line().find("from +491 carried out: job 1 queued for any modem, 2 numbers"), std::string::npos);
  EXPECT_EQ(counts(), "2 0");
  const auto sent = display_records(read_file(display("/var/run/SQL_HTML_CM", "display admin 0").substr(2)));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("^|^trigger^|^+492^|^Fire drill at 10^|^"), std::string::npos) << sent[0];

  // Action triggers authenticate against the authentic list.
  report("SMSG^|^+493^|^21/03/05^|^10:11:14^|^ADDNO Carl Dee,+493^|^0^|^");
  EXPECT_NE(log_line().find("action trigger 1 (Add Number to Address Book, \"ADDNO\") from +493 refused: +493 is not "
                            "on the authentic list"),
            std::string::npos);
  ASSERT_EQ(request("add-sms auth-list Ann^|^+491^|^"), "OK");
  report("SMSG^|^+491^|^21/03/05^|^10:11:15^|^addno Carl Dee, +493, night nurse^|^0^|^");
  EXPECT_NE(log_line().find("carried out: Carl Dee +493 added to the address book"), std::string::npos);
  report("SMSG^|^+491^|^21/03/05^|^10:11:16^|^ADDGRP Day shift, east,+493^|^0^|^");
  EXPECT_NE(log_line().find("carried out: group \"Day shift, east\" created, 1 number added"), std::string::npos);
  report("SMSG^|^+491^|^21/03/05^|^10:11:17^|^DELGRP Evening^|^0^|^");
  EXPECT_NE(log_line().find("refused: there is no group \"Evening\""), std::string::npos);
  // A pre-configured SMS sent in UCS-2 is stored as Unicode.
  report("SMSG^|^+491^|^21/03/05^|^10:11:18^|^0041004400440050005200450043004F004E0046002000480020041F^|^2^|^");
  EXPECT_NE(log_line().find("carried out: pre-configured SMS 1 added"), std::string::npos);
  EXPECT_EQ(request("get-sms trigger preconf_sms^|^"), "OK");
  EXPECT_NE(read_file("/var/config/preconf_sms_tmp").find("^|^encoding=6^|^00480020041F^|^"), std::string::npos)
      << read_file("/var/config/preconf_sms_tmp");
  report("SMSG^|^+491^|^21/03/05^|^10:11:19^|^DELNO +493^|^0^|^");
  EXPECT_NE(log_line().find("carried out: 1 number deleted from the address book"), std::string::npos);
  EXPECT_EQ(counts(), "2 6");
  // An SMS that is no trigger is only kept.
  report("SMSG^|^+491^|^21/03/05^|^10:11:20^|^Hello^|^0^|^");
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "2");
  EXPECT_EQ(counts(), "2 6");
  EXPECT_EQ(request("get-sms group Day shift, east^|^1^|^"), "/var/run/sms_group_result");
  EXPECT_EQ(read_file("/var/run/sms_group_result"), "17^|^MAX_ELEMENTS=0");
  // The counts survive a restart.
  server_.stop();
  start();
  EXPECT_EQ(counts(), "2 6");
  ::close(ld);
  ::close(log);
}

}  // namespace
