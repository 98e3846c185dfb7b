// Child processes of the bench (stand-ins, simulators, daemons): started
// with their standard output on a pipe that wait_for_line() reads, or in a
// file; standard error in a file or the parent's; every wait bounded.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using namespace std::chrono_literals;

// The ids a child takes on before it runs its program (the files of
// stdout_path and stderr_path are opened before, as the parent).
struct RunAs {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups
  bool keep_kill = false;     // keeps CAP_KILL alone, passed on to its children as an ambient capability
};

struct Launch {
  std::vector<std::string> argv;       // argv[0] a path
  std::vector<std::string> env;        // "NAME=value" added to (or replacing in) the environment
  std::vector<std::string> unset_env;  // names removed from the environment
  std::string stdout_path;             // empty: a pipe for wait_for_line()
  std::string stderr_path;             // empty: the parent's standard error
};

class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // stop()

  // "" or why it could not be started; with run_as, under those ids.
  std::string start(const Launch& launch, const std::optional<RunAs>& run_as = std::nullopt);
  // Reads standard output until count lines equal to line have arrived
  // (counted since the start), or timeout.
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = 5s, std::size_t count = 1);
  const std::string& output() const { return out_; }
  bool signal(int sig) const;
  // True while it runs; reaps it once it exited.
  bool running();
  // Waits up to timeout for the exit: the exit status, -1 when a signal
  // ended it (exit_signal()), -2 when it still runs.
  int wait(std::chrono::milliseconds timeout);
  // SIGTERM, up to grace, then SIGKILL: the exit status, -1 for a signal,
  // -2 when it had to be killed.
  int stop(std::chrono::milliseconds grace = 2s);
  pid_t pid() const { return pid_; }
  int exit_signal() const { return signal_; }
  // Resource use of the reaped process (wait4).
  const rusage& usage() const { return usage_; }

 private:
  void drain(std::chrono::milliseconds timeout);
  bool reap(bool block);
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int status_ = -3;
  int signal_ = 0;
  rusage usage_{};
  std::string out_;
};

}  // namespace bench
