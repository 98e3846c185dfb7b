// appliance-phone: a simulated phone for a running appliance, from the host.
//
//   appliance-phone DIR send MODEM SENDER TEXT [--ucs2]
//   appliance-phone DIR sent
//
// DIR is the appliance's folder on the host (/tmp/gw-appliance-XXXXXX, the
// one its banner names). "send" makes modem MODEM (1 to 8) receive an SMS
// from SENDER with TEXT (--ucs2: TEXT is hexadecimal UCS-2, four digits a
// character); "sent" lists what every modem has sent. The simulators'
// control sockets are reached through the box's own view of its /var.
// Exit status 0 on success, 1 when the appliance or a modem does not answer,
// 2 for a bad command line.
#include "bench/common/usage.h"
#include "bench/modem-sim/client.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage_text =
    "usage: appliance-phone DIR send MODEM SENDER TEXT [--ucs2]\n"
    "       appliance-phone DIR sent\n";

using namespace std::chrono_literals;
constexpr auto reply_wait = 5000ms;  // for each modem's answer

int usage() { return bench::refuse_usage(usage_text); }

std::string control(const std::string& root, int index) {
  return root + "/var/bench/modem-" + std::string(1, char('a' + index)) + ".ctl";
}

// The box's own view of the file system: "" when DIR holds no running
// appliance.
std::string box_root(const std::string& dir) {
  std::ifstream pid_file(dir + "/box-pid");
  long pid = 0;
  if (!(pid_file >> pid) || pid <= 0) return "";
  return "/proc/" + std::to_string(pid) + "/root";
}

// send MODEM SENDER TEXT [--ucs2]
int send_sms(const std::string& root, int argc, char** argv) {
  const int modem = std::atoi(argv[3]);
  if (modem < 1 || modem > 8) return usage();
  modem_sim::IncomingSms sms;
  sms.sender = argv[4];
  sms.text = argv[5];
  sms.dcs = argc == 7 ? 8 : 0;
  modem_sim::Client c(control(root, modem - 1), reply_wait);
  if (!c.inject_sms(sms)) {
    std::fprintf(stderr, "appliance-phone: modem %d: %s\n", modem, c.last_error().c_str());
    return 1;
  }
  std::printf("modem %d received an SMS from %s\n", modem, sms.sender.c_str());
  return 0;
}

int list_sent(const std::string& root) {
  int answered = 0;
  for (int i = 0; i < 8; ++i) {
    if (::access(control(root, i).c_str(), F_OK) != 0) continue;
    modem_sim::Client c(control(root, i), reply_wait);
    const auto sent = c.sent();
    if (!sent) continue;
    ++answered;
    std::printf("modem %d:\n", i + 1);
    for (const auto& s : *sent)
      std::printf("  to %-16s %-9s %s\n", s.number.c_str(), s.outcome.c_str(), s.text.c_str());
  }
  return answered > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // DIR comes first: an option there is none this tool takes.
  if (argc > 1 && std::string_view(argv[1]).starts_with("--"))
    return bench::refuse_option("appliance-phone", argv[1], usage_text);
  if (argc < 3) return usage();
  const std::string dir = argv[1], cmd = argv[2];
  const std::string root = box_root(dir);
  if (root.empty()) {
    std::fprintf(stderr, "appliance-phone: no running appliance in %s\n", dir.c_str());
    return 1;
  }
  if (cmd == "send" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "--ucs2")))
    return send_sms(root, argc, argv);
  if (cmd == "sent" && argc == 3) return list_sent(root);
  return usage();
}
