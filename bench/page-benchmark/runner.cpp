// page-bench-runner: times whole pagewright processes against cat of the
// same template, interleaved, with the value service answering the page's
// "get" directives. Run inside the appliance box by page-benchmark.
//
//   page-bench-runner --pagewright PATH --value-service PATH --template PATH
//                     [--runs N] [--cat PATH]
//
// Each run forks, execs and waits for one process with its standard output
// on /dev/null; the wall time covers fork to reap. Prints the medians, their
// ratio (pagewright / cat) and pagewright's peak resident set.
#include "bench/common/usage.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
  double ms = 0;
  long max_rss_kib = 0;
  int status = -1;
};

Sample run_once(const std::vector<const char*>& argv, int out_fd) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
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

// Starts the value service and waits for its "ready" line.
pid_t start_value_service(const char* path) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    // No record file: the benchmark measures pages, not the stand-in's log.
    ::execl(path, path, "--record", "", static_cast<char*>(nullptr));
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

// The page once, to check it renders (size of the output, no error text).
std::string render(const char* pagewright, const char* tmpl) {
  std::string cmd = std::string(pagewright) + " '" + tmpl + "'";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* pagewright = nullptr;
  const char* value_service = nullptr;
  const char* tmpl = nullptr;
  const char* cat = "/bin/cat";
  int runs = 200;
  constexpr const char* usage_text =
      "usage: page-bench-runner --pagewright PATH --value-service PATH --template PATH [--runs N] [--cat PATH]\n";
  for (int i = 1; i < argc; i += 2) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--pagewright" && has_value) pagewright = argv[i + 1];
    else if (a == "--value-service" && has_value) value_service = argv[i + 1];
    else if (a == "--template" && has_value) tmpl = argv[i + 1];
    else if (a == "--cat" && has_value) cat = argv[i + 1];
    else if (a == "--runs" && has_value) runs = std::max(1, std::atoi(argv[i + 1]));
    else return bench::refuse_option("page-bench-runner", a, usage_text);
  }
  if (pagewright == nullptr || value_service == nullptr || tmpl == nullptr) return bench::refuse_usage(usage_text);
  const pid_t service = start_value_service(value_service);
  if (service < 0) {
    std::fprintf(stderr, "page-bench-runner: the value service did not start\n");
    return 1;
  }

  const std::string page = render(pagewright, tmpl);
  std::printf("template: %s\n", tmpl);
  std::printf("page: %zu bytes", page.size());
  if (page.find("Unable to open") != std::string::npos || page.find("gateway-bench") == std::string::npos)
    std::printf(" (NOT RENDERED AS EXPECTED)");
  std::printf("\n");

  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::vector<const char*> pw_argv = {pagewright, tmpl, nullptr};
  const std::vector<const char*> cat_argv = {cat, tmpl, nullptr};
  // Warm-up: page cache, the service's first answers.
  for (int i = 0; i < 10; ++i) {
    run_once(pw_argv, null_fd);
    run_once(cat_argv, null_fd);
  }
  std::vector<double> pw_ms, cat_ms;
  long peak_rss = 0;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    const Sample p = run_once(pw_argv, null_fd);
    const Sample c = run_once(cat_argv, null_fd);
    pw_ms.push_back(p.ms);
    cat_ms.push_back(c.ms);
    peak_rss = std::max(peak_rss, p.max_rss_kib);
    failures += (p.status != 0) + (c.status != 0);
  }
  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);

  const double pw = median(pw_ms), ct = median(cat_ms);
  std::printf("runs: %d each, interleaved%s\n", runs, failures ? " (SOME RUNS FAILED)" : "");
  std::printf("pagewright median: %.3f ms\n", pw);
  std::printf("cat median:        %.3f ms\n", ct);
  std::printf("ratio pagewright/cat: %.2f (goal: at most 1.00)\n", pw / ct);
  std::printf("pagewright peak RSS: %ld KiB (goal: at most 2048 KiB)\n", peak_rss);
  return failures ? 1 : 0;
}
