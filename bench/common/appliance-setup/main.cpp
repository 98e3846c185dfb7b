// appliance-setup: the appliance's start-up pieces for mdmrelay, and small
// tools to give it work, for the demo and for hands-on use in a box.
//
//   appliance-setup [setup] [--model TEXT] [--hint N] [--fifo]
//                   [--no-model-file] [--no-pid-file]
//                   [--no-status-segment] [--no-hint-segment]
//                   [--initstrings INDEX TEXT] [--international-dialing TEXT]
//                   [--mung TEXT] [--http-server-conf TEXT]
//       writes /var/run/model-no (default "GW1-MDM"), the zeroed pid file
//       /var/run/mdmrelay_pid_file (20 bytes per modem of the model), the
//       shared-memory segments 99 (one "0" per modem) and 9 (5 bytes, the
//       encoding hint N at the start, default -1) and, when asked, the FIFO
//       /var/run/LD_FIFO and the settings files /var/config/mdm<INDEX>_initstrings,
//       international_dialing, mung.conf, http_server_conf. TEXT is
//       escaped: "\n" is a line feed, "\\" a backslash, "\xHH" a byte.
//   appliance-setup hint N
//       sets the encoding hint in segment 9.
//   appliance-setup show
//       prints the model, the pid records, the status bytes and the hint.
//   appliance-setup send INDEX DATAGRAM
//       sends DATAGRAM (escaped) to the command port of modem INDEX.
//   appliance-setup message INDEX ID NUMBER ENCODING TEXT
//       sends a direct message (TEXT escaped).
//   appliance-setup job PATH ENCODING TEXT NUMBER...
//       writes a job file (TEXT escaped).
//
// Exit status 0 on success, 1 when something failed (said on standard
// error), 2 for a bad command line.
#include "appliance_setup.h"
#include "bench/common/usage.h"
#include "bench_paths.h"
#include "bench_records.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* usage_text =
    "usage: appliance-setup [setup] [--model TEXT] [--hint N] [--fifo] [--no-model-file]\n"
    "         [--no-pid-file] [--no-status-segment] [--no-hint-segment]\n"
    "         [--initstrings INDEX TEXT] [--international-dialing TEXT] [--mung TEXT]\n"
    "         [--http-server-conf TEXT]\n"
    "       appliance-setup hint N | show | send INDEX DATAGRAM\n"
    "       appliance-setup message INDEX ID NUMBER ENCODING TEXT\n"
    "       appliance-setup job PATH ENCODING TEXT NUMBER...\n";

int usage() { return bench::refuse_usage(usage_text); }

int check(const std::string& err) {
  if (err.empty()) return 0;
  std::fprintf(stderr, "appliance-setup: %s\n", err.c_str());
  return 1;
}

bool to_int(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

bool unescaped(const char* text, std::string& out) {
  auto u = bench::unescape(text);
  if (!u) {
    std::fprintf(stderr, "appliance-setup: bad escape in \"%s\"\n", text);
    return false;
  }
  out = std::move(*u);
  return true;
}

// The options that turn one piece of the set-up on or off.
struct SetupSwitch {
  std::string_view option;
  bool bench::SetupOptions::*piece;
  bool value;
};
constexpr SetupSwitch setup_switches[] = {
    // clang-format off
    {"--fifo", &bench::SetupOptions::fifo, true},
    {"--no-model-file", &bench::SetupOptions::model_file, false},
    {"--no-pid-file", &bench::SetupOptions::pid_file, false},
    {"--no-status-segment", &bench::SetupOptions::status_segment, false},
    {"--no-hint-segment", &bench::SetupOptions::hint_segment, false},
    // clang-format on
};

// The settings file an option with one TEXT writes, or nullptr.
const char* settings_file_of(const std::string& option) {
  if (option == "--international-dialing") return "international_dialing";
  if (option == "--mung") return "mung.conf";
  if (option == "--http-server-conf") return "http_server_conf";
  return nullptr;
}

// What the setup command lays out: the appliance's pieces and the settings
// files (name, content).
struct SetupRequest {
  bench::SetupOptions options;
  std::vector<std::pair<std::string, std::string>> files;
};

// Reads the option at argv[i] into r, moving i onto its last value; the
// exit status when the command ends here (--help, a bad command line).
std::optional<int> read_setup_option(int argc, char** argv, int& i, SetupRequest& r) {
  const std::string a = argv[i];
  std::string text;
  long n = 0;
  for (const auto& s : setup_switches) {
    if (a == s.option) {
      r.options.*s.piece = s.value;
      return std::nullopt;
    }
  }
  if (a == "--model" && i + 1 < argc) {
    r.options.model = argv[++i];
    return std::nullopt;
  }
  if (a == "--hint" && i + 1 < argc && to_int(argv[i + 1], n)) {
    r.options.encoding_hint = int(n);
    ++i;
    return std::nullopt;
  }
  if (a == "--initstrings" && i + 2 < argc && to_int(argv[i + 1], n) && n >= 0 && n < 8) {
    if (!unescaped(argv[i + 2], text)) return 2;
    r.files.emplace_back("mdm" + std::to_string(n) + "_initstrings", text);
    i += 2;
    return std::nullopt;
  }
  if (const char* name = settings_file_of(a); name != nullptr && i + 1 < argc) {
    if (!unescaped(argv[++i], text)) return 2;
    r.files.emplace_back(name, text);
    return std::nullopt;
  }
  return bench::refuse_option("appliance-setup", a, usage_text);
}

int setup(int argc, char** argv, int i) {
  SetupRequest r;
  for (; i < argc; ++i)
    if (auto status = read_setup_option(argc, argv, i, r)) return *status;
  if (int status = check(bench::setup_appliance(r.options)); status != 0) return status;
  for (const auto& [name, text] : r.files)
    if (int status = check(bench::write_config_file(name, text)); status != 0) return status;
  return 0;
}

int show() {
  const auto model = bench::read_whole_file(bench::model_file);
  std::printf("model: %s\n", model ? bench::escape(*model).c_str() : "(none)");
  const auto pids = bench::read_whole_file(bench::pid_file);
  if (!pids) {
    std::printf("pid file: (none)\n");
  } else {
    int i = 0;
    for (const auto& r : bench::parse_pid_records(*pids))
      std::printf("pid record %d: device \"%s\" pid %u%s\n", i++, bench::escape(r.device).c_str(), r.pid,
                  r.tail_zero ? "" : " (tail not zero)");
  }
  const auto status = bench::read_status_segment();
  std::printf("segment 99: %s\n", status ? ("\"" + bench::escape(*status) + "\"").c_str() : "(none)");
  const auto hint = bench::read_encoding_hint();
  std::printf("segment 9: %s\n", hint ? std::to_string(*hint).c_str() : "(none)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "setup";
  long n = 0;
  if (cmd == "setup") return setup(argc, argv, 2);
  if (cmd.rfind("--", 0) == 0) return setup(argc, argv, 1);
  if (cmd == "show" && argc == 2) return show();
  if (cmd == "hint" && argc == 3 && to_int(argv[2], n)) return check(bench::write_encoding_hint(int(n)));
  if (cmd == "send" && argc == 4 && to_int(argv[2], n)) {
    std::string d;
    if (!unescaped(argv[3], d)) return 2;
    return check(bench::send_command(int(n), d));
  }
  long id = 0, enc = 0;
  if (cmd == "message" && argc == 7 && to_int(argv[2], n) && to_int(argv[3], id) && to_int(argv[5], enc)) {
    std::string text;
    if (!unescaped(argv[6], text)) return 2;
    return check(bench::send_command(int(n), bench::direct_message(std::uint32_t(id), argv[4], int(enc), text)));
  }
  if (cmd == "job" && argc >= 5 && to_int(argv[3], enc)) {
    std::string text;
    if (!unescaped(argv[4], text)) return 2;
    std::vector<std::string> numbers(argv + 5, argv + argc);
    return check(bench::write_file_atomically(argv[2], bench::job_file_bytes(int(enc), text, numbers)));
  }
  return usage();
}
