// page-bench-runner: times whole pagewright processes against cat of the
// same bytes (the template and the data the page reads), interleaved, with
// the value service and the SQL display double answering. Run inside the
// appliance box by page-benchmark.
//
//   page-bench-runner --pagewright PATH --value-service PATH
//                     [--sql-display PATH] [--cat PATH] [--runs N]
//                     [--valgrind PATH] [--only LABEL-PREFIX] CASE...
//   CASE: --case LABEL GOAL --template PATH [--data PATH]... [--restore SRC DST]...
//
// GOAL is the case's ratio goal (pagewright / cat). --data names a file
// the page reads: cat reads it after the template. --restore copies SRC to
// DST before every pagewright run, untimed (the CSV preview and the reply
// files are consumed by the page). Each run forks, execs and waits for one
// process with its standard output on /dev/null; the wall time covers fork
// to reap. With --valgrind, each case is also run once under callgrind for
// both programs and the instruction counts are given (repeatable on a
// loaded machine, where wall times are not).
//
// Prints one table row per case: the medians, their ratio, the goal, the
// instruction ratio and pagewright's peak resident set.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "bench/common/usage.h"

namespace {

struct Sample {
  double ms = 0;
  long max_rss_kib = 0;
  int status = -1;
};

struct Case {
  std::string label;
  double goal = 1;
  std::string tmpl;
  std::vector<std::string> data;
  std::vector<std::pair<std::string, std::string>> restore;
};

Sample run_once(const std::vector<const char*>& argv, int out_fd, int err_fd = -1) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0) ::dup2(err_fd, STDERR_FILENO);
    ::execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(end - start).count();
  s.max_rss_kib = usage.ru_maxrss;
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts a stand-in and waits for its "ready" line.
pid_t start_service(const std::vector<const char*>& argv) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  ::close(fds[1]);
  std::string seen;
  pollfd p{fds[0], POLLIN, 0};
  while (seen.find("ready\n") == std::string::npos && ::poll(&p, 1, 5000) > 0) {
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, std::size_t(n));
  }
  ::close(fds[0]);
  if (seen.find("ready\n") == std::string::npos) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

void stop_service(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

void restore(const Case& c) {
  for (const auto& [from, to] : c.restore) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ignored);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

std::size_t bytes_of(const Case& c) {
  std::size_t total = 0;
  std::error_code ignored;
  total += std::filesystem::file_size(c.tmpl, ignored);
  for (const std::string& d : c.data) total += std::filesystem::file_size(d, ignored);
  return total;
}

// The page once: its size, to show that it rendered.
std::size_t page_size(const char* pagewright, const Case& c) {
  restore(c);
  char path[] = "/tmp/page-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  run_once({pagewright, c.tmpl.c_str(), nullptr}, fd);
  struct stat st {};
  ::fstat(fd, &st);
  ::close(fd);
  ::unlink(path);
  return std::size_t(st.st_size);
}

// Instructions of one run under callgrind, its child processes included;
// 0 when it cannot be measured.
unsigned long long instructions(const char* valgrind, std::vector<const char*> argv, int null_fd) {
  char path[] = "/tmp/page-bench-vg-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  argv.insert(argv.begin(), {valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", "--trace-children=yes"});
  run_once(argv, null_fd, fd);
  std::string log;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) log.append(buf, std::size_t(n));
  ::close(fd);
  ::unlink(path);
  // One "Collected" line per process: the page's tools count too.
  unsigned long long total = 0;
  for (std::size_t at = log.find("Collected : "); at != std::string::npos; at = log.find("Collected : ", at + 1)) {
    std::string digits;
    for (std::size_t i = at + 12; i < log.size() && (std::isdigit(static_cast<unsigned char>(log[i])) || log[i] == ',');
         ++i)
      if (log[i] != ',') digits += log[i];
    if (!digits.empty()) total += std::strtoull(digits.c_str(), nullptr, 10);
  }
  return total;
}

constexpr const char* usage_text =
    "usage: page-bench-runner --pagewright PATH --value-service PATH [--sql-display PATH] [--cat PATH]\n"
    "                         [--runs N] [--valgrind PATH] [--only LABEL-PREFIX]\n"
    "                         (--case LABEL GOAL --template PATH [--data PATH]... [--restore SRC DST]...)...\n";

struct Settings {
  const char* pagewright = nullptr;
  const char* value_service = nullptr;
  const char* sql_display = nullptr;
  const char* valgrind = nullptr;
  const char* cat = "/bin/cat";
  int runs = 200;
  std::string only;  // run only the cases whose label begins with this
  std::vector<Case> cases;
};

// An option of the programs and the runs at argv[i] with its value, i moved
// onto it; false when a is none of them or its value is missing.
bool read_program_option(std::string_view a, char** argv, int& i, int left, Settings& s) {
  if (left < 1) return false;
  if (a == "--pagewright")
    s.pagewright = argv[++i];
  else if (a == "--value-service")
    s.value_service = argv[++i];
  else if (a == "--sql-display")
    s.sql_display = argv[++i];
  else if (a == "--valgrind")
    s.valgrind = argv[++i];
  else if (a == "--cat")
    s.cat = argv[++i];
  else if (a == "--runs")
    s.runs = std::max(1, std::atoi(argv[++i]));
  else if (a == "--only")
    s.only = argv[++i];
  else
    return false;
  return true;
}

// An option of a case at argv[i] with its values, i moved onto the last;
// false when a is none of them, its values are missing or no case came
// before one that adds to it.
bool read_case_option(std::string_view a, char** argv, int& i, int left, std::vector<Case>& cases) {
  if (a == "--case" && left >= 2) {
    cases.push_back({argv[i + 1], std::strtod(argv[i + 2], nullptr), {}, {}, {}});
    i += 2;
    return true;
  }
  if (cases.empty()) return false;
  if (a == "--template" && left >= 1) {
    cases.back().tmpl = argv[++i];
  } else if (a == "--data" && left >= 1) {
    cases.back().data.emplace_back(argv[++i]);
  } else if (a == "--restore" && left >= 2) {
    cases.back().restore.emplace_back(argv[i + 1], argv[i + 2]);
    i += 2;
  } else {
    return false;
  }
  return true;
}

// The command line into s; the exit status when it is refused (or asks for
// help).
std::optional<int> read_settings(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const int left = argc - i - 1;
    if (!read_program_option(a, argv, i, left, s) && !read_case_option(a, argv, i, left, s.cases))
      return bench::refuse_option("page-bench-runner", a, usage_text);
  }
  if (s.pagewright == nullptr || s.value_service == nullptr || s.cases.empty()) return bench::refuse_usage(usage_text);
  for (const Case& c : s.cases)
    if (c.tmpl.empty()) return bench::refuse_usage(usage_text);
  return std::nullopt;
}

// The value service and, when named, the SQL display double (0 without
// it); false when one did not start (none left running).
bool start_services(const Settings& s, pid_t& service, pid_t& sql) {
  service = start_service({s.value_service, "--record", "", nullptr});
  if (service < 0) {
    std::fprintf(stderr, "page-bench-runner: the value service did not start\n");
    return false;
  }
  sql = 0;
  if (s.sql_display != nullptr) {
    sql = start_service({s.sql_display, "--record", "/dev/null", nullptr});
    if (sql < 0) {
      std::fprintf(stderr, "page-bench-runner: the SQL display double did not start\n");
      stop_service(service);
      return false;
    }
  }
  return true;
}

// A case's timed runs: pagewright and cat interleaved.
struct Timing {
  double pagewright_ms = 0;  // medians
  double cat_ms = 0;
  long peak_rss_kib = 0;  // pagewright's
  int failures = 0;       // runs that did not exit 0
};

Timing time_case(const Case& c, const std::vector<const char*>& pw_argv, const std::vector<const char*>& cat_argv,
                 int case_runs, int null_fd) {
  for (int i = 0; i < 5; ++i) {  // warm-up: page cache, the services' first answers
    restore(c);
    run_once(pw_argv, null_fd);
    run_once(cat_argv, null_fd);
  }
  Timing t;
  std::vector<double> pw_ms, cat_ms;
  pw_ms.reserve(std::size_t(case_runs));
  cat_ms.reserve(std::size_t(case_runs));
  for (int i = 0; i < case_runs; ++i) {
    restore(c);
    const Sample p = run_once(pw_argv, null_fd);
    const Sample k = run_once(cat_argv, null_fd);
    pw_ms.push_back(p.ms);
    cat_ms.push_back(k.ms);
    t.peak_rss_kib = std::max(t.peak_rss_kib, p.max_rss_kib);
    t.failures += (p.status != 0) + (k.status != 0);
  }
  t.pagewright_ms = median(pw_ms);
  t.cat_ms = median(cat_ms);
  return t;
}

// "RATIO (PAGEWRIGHT M / CAT M)" of the instructions under callgrind, or
// "-" without valgrind or a count.
std::string instruction_ratio(const char* valgrind, const Case& c, const char* pagewright,
                              const std::vector<const char*>& cat_argv, int null_fd) {
  if (valgrind == nullptr) return "-";
  restore(c);
  const unsigned long long pw_i = instructions(valgrind, {pagewright, c.tmpl.c_str(), nullptr}, null_fd);
  std::vector<const char*> cat_i_argv(cat_argv.begin(), cat_argv.end() - 1);
  cat_i_argv.push_back(nullptr);
  const unsigned long long cat_i = instructions(valgrind, cat_i_argv, null_fd);
  if (pw_i == 0 || cat_i == 0) return "-";
  char text[1100];
  std::snprintf(text, sizeof text, "%.2f (%.2fM / %.2fM)", double(pw_i) / double(cat_i), double(pw_i) / 1e6,
                double(cat_i) / 1e6);
  return text;
}

// Runs one case and prints its table row.
void run_case(const Settings& s, const Case& c, int null_fd, int& failures) {
  const std::vector<const char*> pw_argv = {s.pagewright, c.tmpl.c_str(), nullptr};
  std::vector<const char*> cat_argv = {s.cat, c.tmpl.c_str()};
  for (const std::string& d : c.data) cat_argv.push_back(d.c_str());
  cat_argv.push_back(nullptr);
  const std::size_t shown = page_size(s.pagewright, c);
  // Fewer runs for the heavy cases: their figures settle sooner.
  const std::size_t read = bytes_of(c);
  const int case_runs = read > 1000000 ? std::max(5, s.runs / 10) : s.runs;
  const Timing t = time_case(c, pw_argv, cat_argv, case_runs, null_fd);
  failures += t.failures;
  const std::string instructions_text = instruction_ratio(s.valgrind, c, s.pagewright, cat_argv, null_fd);
  const double ratio = t.pagewright_ms / t.cat_ms;
  const bool within = ratio <= c.goal && t.peak_rss_kib <= 2048;
  std::printf("| %s | %zu | %zu | %.3f | %.3f | %.2f | %.1f | %s | %ld | %s |\n", c.label.c_str(), read, shown,
              t.pagewright_ms, t.cat_ms, ratio, c.goal, instructions_text.c_str(), t.peak_rss_kib,
              within ? "yes" : "no");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (auto status = read_settings(argc, argv, s)) return *status;
  pid_t service = 0, sql = 0;
  if (!start_services(s, service, sql)) return 1;

  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::printf(
      "| page | bytes read | page bytes | pagewright ms | cat ms | pagewright / cat | goal | "
      "instructions pagewright / cat | peak RSS KiB | within goals |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  int failures = 0;
  for (const Case& c : s.cases)
    if (c.label.starts_with(s.only)) run_case(s, c, null_fd, failures);
  stop_service(sql);
  stop_service(service);
  std::printf("\nruns: %d each (a tenth for pages reading over 1 MB), interleaved%s; memory goal 2048 KiB\n", s.runs,
              failures ? " (SOME RUNS FAILED)" : "");
  return failures ? 1 : 0;
}
