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
#include "bench/modem-sim/client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: appliance-phone DIR send MODEM SENDER TEXT [--ucs2]\n"
               "       appliance-phone DIR sent\n");
  return 2;
}

std::string control(const std::string& root, int index) {
  return root + "/var/bench/modem-" + std::string(1, char('a' + index)) + ".ctl";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--help") {
    usage();
    return 0;
  }
  if (argc < 3) return usage();
  const std::string dir = argv[1], cmd = argv[2];
  std::ifstream pid_file(dir + "/box-pid");
  long pid = 0;
  if (!(pid_file >> pid) || pid <= 0) {
    std::fprintf(stderr, "appliance-phone: no running appliance in %s\n", dir.c_str());
    return 1;
  }
  const std::string root = "/proc/" + std::to_string(pid) + "/root";
  using namespace std::chrono_literals;
  if (cmd == "send" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "--ucs2"))) {
    const int modem = std::atoi(argv[3]);
    if (modem < 1 || modem > 8) return usage();
    modem_sim::IncomingSms sms;
    sms.sender = argv[4];
    sms.text = argv[5];
    sms.dcs = argc == 7 ? 8 : 0;
    modem_sim::Client c(control(root, modem - 1), 5000ms);
    if (!c.inject_sms(sms)) {
      std::fprintf(stderr, "appliance-phone: modem %d: %s\n", modem, c.last_error().c_str());
      return 1;
    }
    std::printf("modem %d received an SMS from %s\n", modem, sms.sender.c_str());
    return 0;
  }
  if (cmd == "sent" && argc == 3) {
    int answered = 0;
    for (int i = 0; i < 8; ++i) {
      if (::access(control(root, i).c_str(), F_OK) != 0) continue;
      modem_sim::Client c(control(root, i), 5000ms);
      const auto sent = c.sent();
      if (!sent) continue;
      ++answered;
      std::printf("modem %d:\n", i + 1);
      for (const auto& s : *sent) std::printf("  to %-16s %-9s %s\n", s.number.c_str(), s.outcome.c_str(), s.text.c_str());
    }
    return answered > 0 ? 0 : 1;
  }
  return usage();
}
