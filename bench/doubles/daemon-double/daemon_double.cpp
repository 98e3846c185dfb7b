// mdmrelay (the daemon double): the modem daemon as the pages see it, for
// tests and the demo. The executable is named mdmrelay so that its process
// name ("/proc/<pid>/comm") is the daemon's. It drives no modem: it writes
// its pid record, and on every SIGUSR1 it rewrites the modem's statistics
// file from a file the test gave it and records the signal.
//
// Pid record: 20 bytes at offset 20 * slot of the pid file (default
// "/var/run/mdmrelay_pid_file"): the device path zero-padded to 16 bytes,
// the process id as an unsigned 16-bit number in machine byte order, two
// zero bytes. The slot is the device's last letter minus 'a' for
// "/dev/ttyMU1a" to "/dev/ttyMU1h", else 0 (--slot overrides). The file
// is created when missing; other records are left as they are.
//
// On SIGUSR1, in this order:
//   1. when the statistics source exists, its bytes replace the statistics
//      file (default "/var/run/sms_stats_modem<slot>") at once (written
//      beside it and renamed, so a reader sees the old or the new file);
//   2. the line "SIGUSR1\n" is appended to the signal record (default
//      "/var/bench/mdmrelay<slot>-signals", created empty at start-up).
// A test that sees the line therefore finds the new statistics file.
//
// Options:
//   --device PATH        the serial device of the record (default /dev/ttyMU1a)
//   --slot N             the record's slot 0 to 7 (default from the device)
//   --pid-file PATH      the pid file
//   --stats-from PATH    the statistics source (default
//                        "/var/bench/sms_stats_modem<slot>.source")
//   --stats-to PATH      the statistics file written on SIGUSR1
//   --signals PATH       the signal record
//   --zombie-record      the record names a child of this process that has
//                        exited and is never reaped (a zombie named mdmrelay)
//                        instead of this process
//   --help               this text
//
// Prints "ready" once the record is written; runs until SIGTERM or SIGINT
// and exits 0 then.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/byte_order.h"
#include "bench/common/files.h"
#include "bench/common/options.h"
#include "common-corvane/fd/fd.h"

namespace {

constexpr std::size_t record_size = 20;
constexpr std::size_t device_field_size = 16;
constexpr int slot_count = 8;
constexpr std::string_view device_stem = "/dev/ttyMU1";
constexpr std::string_view signal_line = "SIGUSR1\n";

constexpr const char* usage_text =
    "usage: mdmrelay [--device PATH] [--slot N] [--pid-file PATH] [--stats-from PATH]\n"
    "                [--stats-to PATH] [--signals PATH] [--zombie-record] [--help]\n"
    "The modem daemon double: writes its 20-byte pid record, and on each SIGUSR1\n"
    "copies --stats-from over --stats-to and appends \"SIGUSR1\" to --signals.\n"
    "Defaults: --device /dev/ttyMU1a, slot from the device's last letter,\n"
    "--pid-file /var/run/mdmrelay_pid_file, --stats-from\n"
    "/var/bench/sms_stats_modem<slot>.source, --stats-to /var/run/sms_stats_modem<slot>,\n"
    "--signals /var/bench/mdmrelay<slot>-signals. Prints \"ready\"; SIGTERM ends it.\n";

struct Options {
  std::string device = "/dev/ttyMU1a";
  int slot = -1;
  std::string pid_file = "/var/run/mdmrelay_pid_file";
  std::string stats_from;
  std::string stats_to;
  std::string signals;
  bool zombie_record = false;
};

int slot_of_device(std::string_view device) {
  if (device.size() == device_stem.size() + 1 && device.starts_with(device_stem)) {
    const char letter = device.back();
    if (letter >= 'a' && letter < 'a' + slot_count) return letter - 'a';
  }
  return 0;
}

// The slot 0 to 7 of "--slot N"; false for anything else.
bool take_slot(std::string_view value, Options& options) {
  const std::string text(value);
  char* end = nullptr;
  const long slot = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || slot < 0 || slot >= slot_count) return false;
  options.slot = int(slot);
  return true;
}

// The files of the slot for those not given.
void default_files(Options& options) {
  if (options.slot < 0) options.slot = slot_of_device(options.device);
  const std::string slot = std::to_string(options.slot);
  if (options.stats_from.empty()) options.stats_from = "/var/bench/sms_stats_modem" + slot + ".source";
  if (options.stats_to.empty()) options.stats_to = "/var/run/sms_stats_modem" + slot;
  if (options.signals.empty()) options.signals = "/var/bench/mdmrelay" + slot + "-signals";
}

bench::OptionsRead read_command_line(int argc, char** argv, Options& options, bool& help) {
  const bench::Option table[] = {
      bench::flag("--help", help),
      bench::flag("--zombie-record", options.zombie_record),
      bench::text("--device", options.device),
      bench::with_value("--slot", [&options](std::string_view value) { return take_slot(value, options); }),
      bench::text("--pid-file", options.pid_file),
      bench::text("--stats-from", options.stats_from),
      bench::text("--stats-to", options.stats_to),
      bench::text("--signals", options.signals),
  };
  bench::OptionsRead read = bench::read_options(argc, argv, table);
  if (!read.complete) return read;
  if (options.device.size() > device_field_size) {
    read.complete = false;
    read.refused = options.device;
    return read;
  }
  default_files(options);
  return read;
}

bool write_pid_record(const Options& options, pid_t pid) {
  if (pid < 0 || pid > 0xffff) {
    std::fprintf(stderr, "mdmrelay (double): pid %d does not fit a 16-bit record\n", int(pid));
    return false;
  }
  unsigned char record[record_size] = {};
  std::copy(options.device.begin(), options.device.end(), record);
  bench::put_int(record + device_field_size, std::uint16_t(pid));
  const corvane::Fd fd(::open(options.pid_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    std::fprintf(stderr, "mdmrelay (double): cannot open %s: %s\n", options.pid_file.c_str(), std::strerror(errno));
    return false;
  }
  return ::lseek(fd.get(), off_t(record_size) * options.slot, SEEK_SET) >= 0 &&
         bench::write_all(fd.get(), std::string_view(reinterpret_cast<const char*>(record), sizeof record));
}

void append_line(const std::string& path, std::string_view line) {
  const corvane::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd.valid()) bench::write_all(fd.get(), line);
}

void refresh_statistics(const Options& options) {
  if (const auto bytes = bench::read_whole_file(options.stats_from))
    bench::write_file_atomically(options.stats_to, *bytes);
}

// A child that exits at once and is never reaped: a zombie whose name is
// this program's.
pid_t make_zombie() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child > 0) {
    siginfo_t info{};
    // Wait for the exit without reaping it.
    ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
  }
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (const auto refused =
          bench::refusal("mdmrelay (double)", read_command_line(argc, argv, options, help), usage_text))
    return *refused;
  if (help) {
    std::fputs(usage_text, stdout);
    return 0;
  }

  // Signals are taken one by one from the main loop, never in a handler.
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGUSR1);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGINT);
  ::sigprocmask(SIG_BLOCK, &handled, nullptr);

  pid_t recorded = ::getpid();
  if (options.zombie_record) {
    recorded = make_zombie();
    if (recorded < 0) {
      std::fprintf(stderr, "mdmrelay (double): cannot fork: %s\n", std::strerror(errno));
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(options.signals).parent_path(), ec);
  bench::write_whole_file(options.signals, "");
  if (!write_pid_record(options, recorded)) return 1;
  bench::announce_ready();

  for (;;) {
    int sig = 0;
    if (::sigwait(&handled, &sig) != 0) continue;
    if (sig != SIGUSR1) break;
    refresh_statistics(options);
    append_line(options.signals, signal_line);
  }
  return 0;
}
