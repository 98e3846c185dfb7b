// The SMS server through its sockets, in the appliance box: the pages'
// requests and the files they read, a send as a job on a modem's command
// port, the daemons' reports, and its data across a restart.
#include "bench/appliance-setup/appliance_setup.h"
#include "tests/support/box_test.h"
#include "tests/support/process.h"

#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testsupport::read_file;

int udp_socket(int bind_port = 0) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(bind_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

std::string receive(int s) {
  char buf[2048];
  const ssize_t n = ::recv(s, buf, sizeof buf, 0);
  return n < 0 ? "(nothing)" : std::string(buf, std::size_t(n));
}

void send_to(int s, int port, const std::string& d) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// One request as the pages send it: the length, then the text.
std::string request(const std::string& text, bool padded = false) {
  const int s = udp_socket();
  std::string length = std::to_string(text.size());
  if (padded) length.resize(6, '\0');
  send_to(s, 20205, length);
  send_to(s, 20205, text);
  const std::string reply = receive(s);
  ::close(s);
  return reply;
}

void report(const std::string& datagram) {
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", "/var/run/UNIXSOCKET");
  ::sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::close(s);
}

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
    ASSERT_TRUE(server_.start({testsupport::binary("bench/sms-server/sms-server"), "--modems", "2"}));
    ASSERT_TRUE(server_.wait_for_line("ready", 10s));
  }
  testsupport::Child server_;
};

TEST_F(SmsServerRun, BookRequestsWriteTheFilesThePagesRead) {
  EXPECT_EQ(request("add-sms phone_book Bob^|^+492^|^<b>colleague</b>^|^"), "OK");
  EXPECT_EQ(request("add-sms phone_book Ann^|^+491^|^friend^|^", true), "OK");
  EXPECT_NE(request("add-sms phone_book Eve^|^not a number^|^^|^").find("ERROR"), std::string::npos);
  EXPECT_EQ(request("get-sms phone_book 1^|^"), "/var/run/RESPONSE_FILE");
  EXPECT_EQ(read_file("/var/run/RESPONSE_FILE"),
            "25^|^Ann^|^+491^|^friend^|^35^|^Bob^|^+492^|^<b>colleague</b>^|^17^|^MAX_ELEMENTS=2");
  EXPECT_EQ(request("get-sms phone_book B^|^1^|^"), "/var/run/RESPONSE_FILE");
  EXPECT_EQ(read_file("/var/run/RESPONSE_FILE").find("Ann"), std::string::npos);
  EXPECT_EQ(request("sort-address-book 1^|^"), "OK");
  EXPECT_EQ(read_file("/var/AddressBook/sort_status"), "1\n");
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "2");
  EXPECT_EQ(request("add-sms group Team^|^+491^|^+492^|^"), "OK");
  EXPECT_EQ(request("get-sms groups 1^|^"), "/var/run/sms_groups_result");
  EXPECT_EQ(read_file("/var/run/sms_groups_result"), "Team\nMAX_ELEMENTS=1\n");
  EXPECT_EQ(request("add-sms auth-list Ann^|^+491^|^"), "OK");
  EXPECT_EQ(request("get-sms trigger auth-list^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/authenticate_list_tmp"), "16^|^Ann^|^+491^|^");
  EXPECT_EQ(request("get-sms trigger ctrl_data^|^"), "OK");
  EXPECT_EQ(read_file("/var/config/trigger_ctrl_tmp"), "17^|^MAX_ELEMENTS=0");
  // Bad requests get an error text; the server goes on.
  EXPECT_NE(request("drop everything").find("ERROR"), std::string::npos);
  const int s = udp_socket();
  send_to(s, 20205, "get-sms phone_book 1^|^");  // no length first
  EXPECT_NE(receive(s).find("ERROR"), std::string::npos);
  ::close(s);
  EXPECT_EQ(request("get-sms total-entries trigger^|^sms^|^"), "0");
}

TEST_F(SmsServerRun, ASendBecomesAJobOnTheModemsPortAndReportsAreKept) {
  const int modem2 = udp_socket(bench::command_port(1));
  ASSERT_EQ(request("add-sms phone_book Ann^|^+491^|^^|^"), "OK");
  ASSERT_EQ(request("add-sms group Team^|^+491^|^"), "OK");
  EXPECT_EQ(request("send-sms 2^|^0^|^+4930]|[group:Team]|[^|^Meet at 10^|^"), "OK job 1 on modem 2");
  EXPECT_EQ(receive(modem2), "api /var/spool/sms/job-1-2");
  EXPECT_EQ(read_file("/var/spool/sms/job-1-2"), bench::job_file_bytes(0, "Meet at 10", {"+4930", "+491"}));
  EXPECT_EQ(read_file("/var/run/job_stats_file").substr(0, 2), "1\n");
  EXPECT_NE(request("send-sms 3^|^0^|^+4930]|[^|^x^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(request("send-sms 0^|^0^|^evil;rm]|[^|^x^|^").find("ERROR"), std::string::npos);
  EXPECT_NE(request("send-sms 0^|^0^|^group:Nobody]|[^|^x^|^").find("ERROR"), std::string::npos);

  report("SMSGapi 1 0");
  report("SMSG\x01^|^+4930^|^21/03/05^|^10:11:12^|^On my way^|^0^|^");
  report("garbage");
  // Reports waiting are taken before the next request is answered.
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "1");
  EXPECT_EQ(read_file("/var/run/job_stats_file").substr(0, 2), "0\n");
  // The data survives a restart of the server.
  server_.stop();
  start();
  EXPECT_EQ(read_file("/var/run/job_stats_file").substr(0, 2), "0\n");
  EXPECT_EQ(request("get-sms total-entries phone_book^|^"), "1");
  ::close(modem2);
}

}  // namespace
