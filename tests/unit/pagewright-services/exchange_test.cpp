// The request client and cli_set_parameter over real sockets, inside the
// appliance box, against the SMS server double (and a value service played
// by the test itself).
#include "pagewright/services/cgi_common_api.h"
#include "pagewright/services/sms_request.h"
#include "services_test_support.h"
#include "tests/support/box_test.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace pagewright;
using namespace servicestest;
using namespace std::string_literals;

namespace {

// The debug lines are compared character by character and carry this path before the function
// name, so the constant has to change whenever the logged path does.
constexpr const char* source_path = "pagewright/services/cgi_common_api.cpp";

// A UDP socket of the test bound to 127.0.0.1:port (0: any port).
int bound_socket(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A port that is already taken makes bind fail. The caller gets either an open descriptor it
  // must close or -1, with nothing left open behind it.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The datagram leaves from fd's own port, so the receiver sees the test's socket as the sender,
// not the server's.
void send_to(int fd, std::uint16_t port, const std::string& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Plays the value service for one request: records the datagram, answers
// with reply.
class ValueService {
 public:
  // The socket is bound before the thread starts, so a request sent right after construction waits
  // in the kernel's queue even if the thread is not yet polling.
  explicit ValueService(std::string reply) : fd_(bound_socket(32000)) {
    if (fd_ < 0) return;
    thread_ = std::thread([this, reply = std::move(reply)] {
      pollfd wait{fd_, POLLIN, 0};
      // After five seconds without a request the thread ends by itself, so joining it cannot hang;
      // got_ then stays empty.
      if (::poll(&wait, 1, 5000) <= 0) return;
      // Larger than the biggest UDP payload over IPv4 (65507 bytes), so an overlong request would
      // show its real length instead of being cut here to a plausible one.
      std::string buf(70000, '\0');
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (n < 0) return;
      // Written by the thread without a lock; datagram() may read it only because it joins the
      // thread first.
      got_ = buf.substr(0, std::size_t(n));
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
    });
  }
  ~ValueService() {
    // The join comes before the close because the thread still uses fd_, and destroying a joinable
    // std::thread would end the program.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The datagram it received (after the exchange).
  std::string datagram() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  int fd_;
  std::thread thread_;
  std::string got_;
};

class Exchange : public testsupport::BoxTest {
 protected:
  void SetUp() override {
    testsupport::BoxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ::setenv("PAGEWRIGHT_SMS_TIMEOUT_MS", "400", 1);
  }
  void start_double(const std::vector<std::string>& args = {}) { ASSERT_TRUE(double_.start(args)) << double_.error(); }
  SmsDouble double_;
};

}  // namespace

TEST_F(Exchange, RequestClientSendsDigitsThenTextAndKeepsTheReply) {
  write_replies({{"get-sms phone_book", "/var/run/RESPONSE_FILE"}, {"get-sms groups", "ERROR: no groups"}});
  start_double();
  const std::string request = "get-sms phone_book 1^|^";
  ASSERT_EQ(request.size(), 23u);
  const std::optional<std::string> reply = sms_server_request(request);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "/var/run/RESPONSE_FILE");
  EXPECT_FALSE(is_error_reply(reply));

  // One request makes two datagrams, first its length and then its text. The double records them
  // in a file, and received() polls that until both are there.
  const std::vector<Datagram> got = received(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, "length");
  EXPECT_EQ(got[0].bytes, "23");
  EXPECT_EQ(got[1].kind, "request");
  EXPECT_EQ(got[1].bytes, request);
  // Equal source ports show that both datagrams of one request came from the same socket.
  EXPECT_EQ(got[0].port, got[1].port);
  EXPECT_NE(got[0].port, 20205);

  // A second request uses a new socket.
  EXPECT_TRUE(is_error_reply(sms_server_request("get-sms groups 1^|^")));
}

TEST_F(Exchange, RequestClientKeepsAtMost1024ReplyBytesUpToTheFirstZero) {
  const std::string full(1024, 'r');
  const std::string longer = std::string(1024, 's') + "tail";
  write_replies({{"full", full}, {"longer", longer}, {"zero", "path\\0junk"}, {"empty", ""}});
  start_double();
  struct Case {
    std::string request, want;
  };
  for (const Case& c :
       std::vector<Case>{{"full", full}, {"longer", longer.substr(0, 1024)}, {"zero", "path"}, {"empty", ""}}) {
    const std::optional<std::string> reply = sms_server_request(c.request);
    ASSERT_TRUE(reply) << c.request;
    EXPECT_EQ(*reply, c.want) << c.request;
  }
}

TEST_F(Exchange, RequestClientGivesNoReplyWhenTheServerIsSilentOrAbsent) {
  // Nobody listens on the server port: the refusal ends the wait.
  EXPECT_EQ(sms_server_request("get-sms groups 1^|^"), std::nullopt);

  write_replies({{"get-sms", "@silent"}});
  start_double();
  EXPECT_EQ(sms_server_request("get-sms groups 1^|^"), std::nullopt);
  // Both datagrams arrived, so the missing reply comes from the double's silence and not from a
  // failed send.
  EXPECT_EQ(received(2).size(), 2u);

  // A request no datagram can carry is not sent at all.
  EXPECT_EQ(sms_server_request(std::string(65508, 'x')), std::nullopt);
  // 65507 bytes is the UDP limit over IPv4, so 65508 is one too many. The record should hold two
  // datagrams of the silent request and two of the marker. Had the oversized request sent even its
  // length, got[3] would be the marker's length instead of its text.
  ASSERT_TRUE(sms_server_request("marker"));
  const std::vector<Datagram> got = received(4);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].bytes, "marker");
}

TEST_F(Exchange, RequestClientTakesTheReplyFromTheServerOnly) {
  // The double records requests but never answers, so a reply could only come from the impostor.
  start_double({"--silent"});
  // An impostor learns the client's port from the double's record and
  // answers first; the client must not take that for the server's reply.
  std::thread impostor([] {
    // Waiting for two datagrams means the client has already sent its request text. The impostor
    // must then answer within the client's 400 ms wait, or the test would prove nothing.
    const std::vector<Datagram> got = received(2);
    if (got.size() < 2) return;
    // Port 0 lets the kernel pick a free port, so the planted reply comes from the right host but
    // the wrong port.
    const int fd = bound_socket(0);
    send_to(fd, std::uint16_t(got[1].port), "/tmp/planted");
    ::close(fd);
  });
  const std::optional<std::string> reply = sms_server_request("get-sms phone_book 1^|^");
  impostor.join();
  EXPECT_EQ(reply, std::nullopt);
}

TEST_F(Exchange, RequestClientLogsASocketThatCannotBeOpened) {
  LogCatcher log;
  ASSERT_TRUE(log.ok());
  ::syslog(LOG_INFO, "connect");  // the log socket exists before descriptors run out
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number. If 0 to 6 are open it gives 7, and a soft limit
  // of 7 allows only 0 to 6, so the next socket() must fail.
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit exhausted = saved;
  exhausted.rlim_cur = rlim_t(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  // The old limit comes back right after this call and before the assertions, so an early return
  // cannot leave the process short of descriptors.
  const std::optional<std::string> reply = sms_server_request("get-sms groups 1^|^");
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(reply, std::nullopt);
  const std::vector<LogCatcher::Line> lines = log.lines();
  // lines[0] is the test's own "connect" message; the client's error is lines[1].
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].priority, LOG_ERR);
  EXPECT_EQ(lines[1].text, "Cannot open socket \n");
}

TEST_F(Exchange, CliSendsSixByteLengthAndRestoredTextToTheSmsServer) {
  write_sessions({7, 42});
  write_replies({{"send-sms", "queued"}});
  start_double();
  LogCatcher log;
  ASSERT_TRUE(log.ok());
  // Each *^* becomes one blank, so the two in a row give two blanks. The 40 characters passed in
  // shrink to 34, and the length sent must be that of the restored text.
  const std::string restored = "send-sms 1^|^Hello World  again^|^";
  EXPECT_EQ(cli_set_parameter("send-sms 1^|^Hello*^*World*^**^*again^|^", 42), "queued");

  const std::vector<Datagram> got = received(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, "padded-length");
  // "34" and four zero bytes make six. The s suffix keeps the zeros, which a plain literal would
  // lose.
  EXPECT_EQ(got[0].bytes, std::to_string(restored.size()) + "\0\0\0\0"s);
  EXPECT_EQ(got[1].kind, "request");
  EXPECT_EQ(got[1].bytes, restored);
  EXPECT_EQ(got[0].port, got[1].port);

  const std::vector<LogCatcher::Line> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(line.priority, LOG_DEBUG) << line.text;
  EXPECT_EQ(lines[0].text, "debug: "s + source_path + ": cli_set_parameter: sendto smsserver size_of_buffer:[" +
                               std::to_string(restored.size()) + "]");
  EXPECT_EQ(lines[1].text, "debug: "s + source_path + ": cli_set_parameter: sendto smsserver buff:[" + restored + "]");
  // n is the number of bytes received, 6 for "queued".
  EXPECT_EQ(lines[2].text, "debug: "s + source_path + ": cli_set_parameter: recvfrom smsserver n:6, buff:[queued]");
}

TEST_F(Exchange, CliRequestOf23CharactersStartsWithSixBytes) {
  write_sessions({42});
  start_double();
  const std::string request = "get-sms phone_book 1^|^";
  EXPECT_EQ(cli_set_parameter(request, 42), "OK");
  const std::vector<Datagram> got = received(2);
  ASSERT_EQ(got.size(), 2u);
  // sms_server_request sends only the two digits for this same text; the CLI path fills them up to
  // six bytes.
  EXPECT_EQ(got[0].bytes, "23\0\0\0\0"s);
  EXPECT_EQ(got[1].bytes, request);
}

TEST_F(Exchange, CliAnswersTimeoutAndSendsNothingWithoutALoginSession) {
  start_double();
  struct Case {
    const char* name;
    std::optional<std::vector<std::int32_t>> sessions;  // nullopt: no session file
  };
  for (const Case& c : std::vector<Case>{{"no session file", std::nullopt},
                                         {"no record with the identity", std::vector<std::int32_t>{1, 2, 43}},
                                         {"empty session file", std::vector<std::int32_t>{}}}) {
    ::unlink("/var/run/.session_file");
    if (c.sessions) write_sessions(*c.sessions);
    EXPECT_EQ(cli_set_parameter("send-sms 1^|^Hi^|^", 42), "TIMEOUT") << c.name;
    EXPECT_EQ(cli_set_parameter("get sysname", 42), "TIMEOUT") << c.name;
  }
  // A request made afterwards is the first thing the double received.
  ASSERT_TRUE(sms_server_request("marker"));
  const std::vector<Datagram> got = received(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].bytes, "marker");
}

TEST_F(Exchange, CliSendsOtherRequestsToTheValueServiceAsExactly1024Bytes) {
  write_sessions({42});
  struct Case {
    const char* name;
    std::string request, reply;
    std::string want_datagram, want_reply;
  };
  const std::string long_request(2000, 'q');
  const std::vector<Case> cases = {
      // clang-format off
      {"short request, zero-filled", "get sysname", "gateway",
       "get sysname" + std::string(1024 - 11, '\0'), "gateway"},
      {"request beyond 1023 characters cut before its terminator", long_request, "ok",
       long_request.substr(0, 1023) + "\0"s, "ok"},
      {"reply kept up to 1023 bytes", "get big", std::string(1500, 'v'),
       "get big" + std::string(1024 - 7, '\0'), std::string(1023, 'v')},
      {"reply up to its first zero byte", "get z", "ab\0cd"s, "get z" + std::string(1024 - 5, '\0'), "ab"},
      // clang-format on
  };
  // Each ValueService answers one request and frees its port at the end of the pass, so the next
  // case can bind it again.
  for (const Case& c : cases) {
    ValueService value(c.reply);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(cli_set_parameter(c.request, 42), c.want_reply) << c.name;
    EXPECT_EQ(value.datagram(), c.want_datagram) << c.name;
  }
  // Without a value service the request gives up.
  EXPECT_EQ(cli_set_parameter("get sysname", 42), "");
}

TEST_F(Exchange, CliKeepsAtMost1023ReplyBytesAndGivesUpOnASilentServer) {
  write_sessions({42});
  write_replies({{"get-sms big", std::string(1024, 'r')}, {"get-sms quiet", "@silent"}});
  start_double();
  // One byte less than sms_server_request keeps of the same 1024-byte reply.
  EXPECT_EQ(cli_set_parameter("get-sms big", 42), std::string(1023, 'r'));
  // Created after the first request, so the three lines counted below belong to the silent one
  // alone.
  LogCatcher log;
  EXPECT_EQ(cli_set_parameter("get-sms quiet", 42), "");
  const std::vector<LogCatcher::Line> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].text, "debug: "s + source_path + ": cli_set_parameter: recvfrom smsserver n:-1, buff:[]");
}
