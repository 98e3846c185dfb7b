// Running the real binaries from tests: a child process with its standard
// streams captured, every wait bounded.
#pragma once

#include "bench/common/appliance-setup/bench_process.h"

#include <sys/types.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

struct RunResult {
  int status = -1;         // exit status, or -1 when killed by a signal
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed by run() after the time-out
  std::string out;         // standard output
  std::string err;         // standard error
};

// Runs argv (argv[0] a path) to completion with input on its standard input,
// extra_env ("NAME=value") added to the environment. Kills it after timeout.
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 10s,
              const std::vector<std::string>& extra_env = {}, const std::string& input = "");

// A long-running child (a stand-in, a daemon): the bench's own child
// process (bench::Process) behind the tests' short form. Standard output
// is a pipe that wait_for_line() reads; standard error goes to the test's.
class Child {
 public:
  Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();  // SIGTERM, then SIGKILL after one second

  // Starts argv; returns false (and says why in error()) when it cannot.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {});
  // Reads standard output until a line equal to line arrives, or timeout.
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = 5s);
  // Everything read from standard output so far.
  const std::string& output() const { return process_->output(); }
  // Sends sig; true if delivered.
  bool signal(int sig) const { return process_->signal(sig); }
  // Waits for the exit; returns the status (-1 by a signal, -2 on time-out).
  int wait(std::chrono::milliseconds timeout = 5s);
  // SIGTERM, wait up to grace, then SIGKILL (-1 then, as by any signal).
  int stop(std::chrono::milliseconds grace = 1000ms);
  bool running() const { return process_->running(); }
  pid_t pid() const { return process_->pid(); }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<bench::Process> process_;
  std::string error_;
};

}  // namespace testsupport
