/*
 * Runs one child program at a time and gathers its output, exit status and resource usage. start()
 * prepares the arguments, forks, and the child sets up its streams and identity before exec. From
 * then on the parent advances by polling: drain() moves pipe output into out_, and reap() collects
 * the exit and sets pid_ to -1. wait(), wait_for_line(), running() and stop() are built on these
 * two, so output and status are updated only while one of them is being called.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace bench {
namespace {

// In the child, between fork and exec: the groups, the group, the user;
// with keep_kill, CAP_KILL stays permitted, effective and inheritable and
// is raised as an ambient capability, so that the program and its children
// keep it (and nothing else) across exec.
bool take_on(const RunAs& r) {
  // Groups and gid change before the uid, because a process that has given up root may no longer
  // change them.
  if (::setgroups(r.groups.size(), r.groups.data()) != 0 || ::setresgid(r.gid, r.gid, r.gid) != 0) return false;
  // Leaving uid 0 normally clears the permitted capabilities; this keeps them until capset below
  // cuts them down to CAP_KILL.
  if (r.keep_kill && ::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return false;
  if (::setresuid(r.uid, r.uid, r.uid) != 0) return false;
  if (!r.keep_kill) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  data[CAP_TO_INDEX(CAP_KILL)].permitted = CAP_TO_MASK(CAP_KILL);
  data[CAP_TO_INDEX(CAP_KILL)].effective = CAP_TO_MASK(CAP_KILL);
  data[CAP_TO_INDEX(CAP_KILL)].inheritable = CAP_TO_MASK(CAP_KILL);
  if (::syscall(SYS_capset, &header, data) != 0) return false;
  // The kernel raises an ambient capability only if it is both permitted and inheritable, so
  // capset has to come first.
  return ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_KILL, 0, 0) == 0;
}

using Clock = std::chrono::steady_clock;

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Entries in l.env replace inherited ones of the same name: with PATH=/a inherited and PATH=/b in
// l.env, only PATH=/b is passed. They are added last, so unset_env removes inherited variables but
// not these.
std::vector<std::string> environment_for(const Launch& l) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = name_of(entry);
    bool drop = false;
    for (const auto& x : l.env) drop = drop || name_of(x) == name;
    for (const auto& x : l.unset_env) drop = drop || x == name;
    if (!drop) env.push_back(entry);
  }
  env.insert(env.end(), l.env.begin(), l.env.end());
  return env;
}

// The pointers lead into v's strings, so v must outlive the result and stay unchanged. The final
// null ends the list for execve.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child after fork(): standard input from /dev/null, output to its
// files (or standard output into pipe_end), then the program.
[[noreturn]] void become_program(const char* out_path, int pipe_end, const char* err_path,
                                 const std::optional<RunAs>& run_as, std::vector<char*>& cargv,
                                 std::vector<char*>& cenv) {
  // A bench that dies leaves nothing running behind it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int in = ::open("/dev/null", O_RDONLY);
  if (in >= 0) ::dup2(in, 0);
  if (out_path != nullptr) {
    // Appending keeps the output of earlier runs that used the same file.
    const int fd = ::open(out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) ::dup2(fd, 1);
  } else {
    ::dup2(pipe_end, 1);
  }
  if (err_path != nullptr) {
    const int fd = ::open(err_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) ::dup2(fd, 2);
  }
  // The output files are opened before this step, so the new user needs no right to create them.
  if (run_as && !take_on(*run_as)) {
    static const char failed[] = "cannot take on the process's user and group\n";
    if (::write(2, failed, sizeof failed - 1) < 0) {
    }
    ::_exit(126);
  }
  // A blocked signal mask and an ignored SIGPIPE would both survive exec, so the program gets the
  // defaults back.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(cargv[0], cargv.data(), cenv.data());
  ::_exit(127);
}

}  // namespace

Process::~Process() {
  stop();
  if (out_fd_ >= 0) ::close(out_fd_);
}

// Returns "" once the fork succeeds; a program that cannot be executed shows up later as exit
// status 127. A new run discards the output, status and usage of the last one, and status_ stays
// -3 until the child is reaped.
std::string Process::start(const Launch& l, const std::optional<RunAs>& run_as) {
  if (pid_ > 0) return "already running";
  if (l.argv.empty()) return "no program";
  int out[2] = {-1, -1};
  if (l.stdout_path.empty() && ::pipe2(out, O_CLOEXEC) != 0) return "pipe failed";
  // Everything the child needs is prepared before fork().
  std::vector<std::string> argv = l.argv;
  std::vector<std::string> env = environment_for(l);
  std::vector<char*> cargv = c_strings(argv);
  std::vector<char*> cenv = c_strings(env);
  const char* out_path = l.stdout_path.empty() ? nullptr : l.stdout_path.c_str();
  const char* err_path = l.stderr_path.empty() ? nullptr : l.stderr_path.c_str();
  const pid_t pid = ::fork();
  if (pid == 0) become_program(out_path, out[1], err_path, run_as, cargv, cenv);
  // While the parent held the write end, reading would not reach end of file after the child's
  // exit.
  if (out[1] >= 0) ::close(out[1]);
  if (pid < 0) {
    if (out[0] >= 0) ::close(out[0]);
    return std::string("fork failed: ") + std::strerror(errno);
  }
  pid_ = pid;
  if (out_fd_ >= 0) ::close(out_fd_);
  out_fd_ = out[0];
  out_.clear();
  status_ = -3;
  signal_ = 0;
  usage_ = {};
  return "";
}

// Does one poll and at most one 4096-byte read. The wait is capped at 100 ms, or 20 ms without a
// pipe, so that callers' loops get back to their own checks without spinning.
void Process::drain(std::chrono::milliseconds timeout) {
  if (out_fd_ < 0) {
    if (timeout.count() > 0) ::usleep(useconds_t(std::min<long long>(timeout.count(), 20) * 1000));
    return;
  }
  pollfd fd = {out_fd_, POLLIN, 0};
  const int r = ::poll(&fd, 1, int(std::min<long long>(timeout.count(), 100)));
  if (r <= 0) return;
  char buf[4096];
  const ssize_t n = ::read(out_fd_, buf, sizeof buf);
  if (n > 0) {
    out_.append(buf, std::size_t(n));
  } else if (n == 0 || errno != EINTR) {
    ::close(out_fd_);
    out_fd_ = -1;
  }
}

// Counts complete lines equal to line in everything kept since start(), so a line found by an
// earlier call counts again; pass count 2 to await its second appearance. A last line without its
// newline is not counted yet.
bool Process::wait_for_line(const std::string& line, std::chrono::milliseconds timeout, std::size_t count) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::size_t seen = 0;
    std::size_t start = 0;
    for (std::size_t nl; (nl = out_.find('\n', start)) != std::string::npos; start = nl + 1)
      if (out_.compare(start, nl - start, line) == 0) ++seen;
    if (seen >= count) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // No more output can come once the pipe is closed and the child has ended, so the rest of the
    // timeout is not waited out.
    if (out_fd_ < 0 && !running()) return false;
    drain(left);
  }
}

// The check on pid_ matters: after reaping it is -1, and kill(-1) would signal every process it
// may reach.
bool Process::signal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }

// Returns true when no child is left to wait for, even if none was running. A child ended by a
// signal gets status_ -1 and its number in signal_.
bool Process::reap(bool block) {
  if (pid_ <= 0) return true;
  int status = 0;
  rusage ru{};
  for (;;) {
    const pid_t r = ::wait4(pid_, &status, block ? 0 : WNOHANG, &ru);
    if (r == 0) return false;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      pid_ = -1;
      status_ = -1;
      return true;
    }
    break;
  }
  pid_ = -1;
  usage_ = ru;
  if (WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  } else {
    status_ = -1;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // Keep what it printed last (bounded: a grandchild may hold the pipe).
  for (int i = 0; i < 20 && out_fd_ >= 0; ++i) drain(10ms);
  return true;
}

bool Process::running() { return !reap(false); }

// Returns -2 on timeout and leaves the child running.
int Process::wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reap(false)) {
    if (Clock::now() >= deadline) return -2;
    // Reading while waiting keeps a talkative child from blocking on a full pipe and so not
    // exiting.
    if (out_fd_ >= 0) {
      drain(5ms);
    } else {
      ::usleep(2000);
    }
  }
  return status_;
}

// Asks with SIGTERM, then kills after the grace period. A return of -2 means SIGKILL was sent; the
// child has been reaped by then too.
int Process::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return status_;
  ::kill(pid_, SIGTERM);
  int status = wait(grace);
  if (status == -2) {
    ::kill(pid_, SIGKILL);
    reap(true);
    return -2;
  }
  return status;
}

}  // namespace bench
