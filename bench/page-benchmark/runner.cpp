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
#include "bench/common/usage.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
  struct stat st{};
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

}  // namespace

int main(int argc, char** argv) {
  const char* pagewright = nullptr;
  const char* value_service = nullptr;
  const char* sql_display = nullptr;
  const char* valgrind = nullptr;
  const char* cat = "/bin/cat";
  int runs = 200;
  std::string only;  // run only the cases whose label begins with this
  std::vector<Case> cases;
  constexpr const char* usage_text =
      "usage: page-bench-runner --pagewright PATH --value-service PATH [--sql-display PATH] [--cat PATH]\n"
      "                         [--runs N] [--valgrind PATH] [--only LABEL-PREFIX]\n"
      "                         (--case LABEL GOAL --template PATH [--data PATH]... [--restore SRC DST]...)...\n";
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const int left = argc - i - 1;
    if (a == "--pagewright" && left >= 1) pagewright = argv[++i];
    else if (a == "--value-service" && left >= 1) value_service = argv[++i];
    else if (a == "--sql-display" && left >= 1) sql_display = argv[++i];
    else if (a == "--valgrind" && left >= 1) valgrind = argv[++i];
    else if (a == "--cat" && left >= 1) cat = argv[++i];
    else if (a == "--runs" && left >= 1) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only" && left >= 1) only = argv[++i];
    else if (a == "--case" && left >= 2) {
      cases.push_back({argv[i + 1], std::strtod(argv[i + 2], nullptr), {}, {}, {}});
      i += 2;
    } else if (a == "--template" && left >= 1 && !cases.empty()) cases.back().tmpl = argv[++i];
    else if (a == "--data" && left >= 1 && !cases.empty()) cases.back().data.push_back(argv[++i]);
    else if (a == "--restore" && left >= 2 && !cases.empty()) {
      cases.back().restore.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else return bench::refuse_option("page-bench-runner", a, usage_text);
  }
  if (pagewright == nullptr || value_service == nullptr || cases.empty()) return bench::refuse_usage(usage_text);
  for (const Case& c : cases)
    if (c.tmpl.empty()) return bench::refuse_usage(usage_text);

  const pid_t service = start_service({value_service, "--record", "", nullptr});
  if (service < 0) {
    std::fprintf(stderr, "page-bench-runner: the value service did not start\n");
    return 1;
  }
  pid_t sql = 0;
  if (sql_display != nullptr) {
    sql = start_service({sql_display, "--record", "/dev/null", nullptr});
    if (sql < 0) {
      std::fprintf(stderr, "page-bench-runner: the SQL display double did not start\n");
      stop_service(service);
      return 1;
    }
  }

  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::printf("| page | bytes read | page bytes | pagewright ms | cat ms | pagewright / cat | goal | "
              "instructions pagewright / cat | peak RSS KiB | within goals |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  int failures = 0;
  bool all_within = true;
  for (const Case& c : cases) {
    if (!c.label.starts_with(only)) continue;
    const std::vector<const char*> pw_argv = {pagewright, c.tmpl.c_str(), nullptr};
    std::vector<const char*> cat_argv = {cat, c.tmpl.c_str()};
    for (const std::string& d : c.data) cat_argv.push_back(d.c_str());
    cat_argv.push_back(nullptr);
    const std::size_t shown = page_size(pagewright, c);
    // Fewer runs for the heavy cases: their figures settle sooner.
    const std::size_t read = bytes_of(c);
    const int case_runs = read > 1000000 ? std::max(5, runs / 10) : runs;
    for (int i = 0; i < 5; ++i) {  // warm-up: page cache, the services' first answers
      restore(c);
      run_once(pw_argv, null_fd);
      run_once(cat_argv, null_fd);
    }
    std::vector<double> pw_ms, cat_ms;
    long peak_rss = 0;
    for (int i = 0; i < case_runs; ++i) {
      restore(c);
      const Sample p = run_once(pw_argv, null_fd);
      const Sample k = run_once(cat_argv, null_fd);
      pw_ms.push_back(p.ms);
      cat_ms.push_back(k.ms);
      peak_rss = std::max(peak_rss, p.max_rss_kib);
      failures += (p.status != 0) + (k.status != 0);
    }
    std::string instruction_ratio = "-";
    if (valgrind != nullptr) {
      restore(c);
      const unsigned long long pw_i = instructions(valgrind, {pagewright, c.tmpl.c_str(), nullptr}, null_fd);
      std::vector<const char*> cat_i_argv(cat_argv.begin(), cat_argv.end() - 1);
      cat_i_argv.push_back(nullptr);
      const unsigned long long cat_i = instructions(valgrind, cat_i_argv, null_fd);
      if (pw_i > 0 && cat_i > 0) {
        char text[1100];
        std::snprintf(text, sizeof text, "%.2f (%.2fM / %.2fM)", double(pw_i) / double(cat_i), double(pw_i) / 1e6,
                      double(cat_i) / 1e6);
        instruction_ratio = text;
      }
    }
    const double pw = median(pw_ms), ct = median(cat_ms);
    const double ratio = pw / ct;
    const bool within = ratio <= c.goal && peak_rss <= 2048;
    all_within = all_within && within;
    std::printf("| %s | %zu | %zu | %.3f | %.3f | %.2f | %.1f | %s | %ld | %s |\n", c.label.c_str(), read, shown, pw,
                ct, ratio, c.goal, instruction_ratio.c_str(), peak_rss, within ? "yes" : "no");
    std::fflush(stdout);
  }
  stop_service(sql);
  stop_service(service);
  std::printf("\nruns: %d each (a tenth for pages reading over 1 MB), interleaved%s; memory goal 2048 KiB\n", runs,
              failures ? " (SOME RUNS FAILED)" : "");
  return failures ? 1 : 0;
}
