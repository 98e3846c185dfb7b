// syslog-probe: sends one message through glibc's syslog(), as a daemon
// would, for the tests of the system-log listener.
//
//   syslog-probe IDENT FACILITY PRIORITY pid|nopid TEXT
//
// FACILITY and PRIORITY are numbers (LOG_LOCAL0 is 128, LOG_INFO 6); TEXT
// is escaped as the bench's records are ("\n" a line feed, "\xHH" a byte).
#include "bench/common/appliance-setup/bench_records.h"

#include <syslog.h>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: syslog-probe IDENT FACILITY PRIORITY pid|nopid TEXT\n");
    return 2;
  }
  const auto text = bench::unescape(argv[5]);
  if (!text) return 2;
  const bool pid = std::string(argv[4]) == "pid";
  ::openlog(argv[1], pid ? LOG_PID : 0, std::atoi(argv[2]));
  ::syslog(std::atoi(argv[3]), "%s", text->c_str());
  ::closelog();
  return 0;
}
