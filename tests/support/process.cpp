/*
 * Runs child programs for tests in two ways. run() starts one program with its standard streams on
 * pipes, serves all three from a single poll loop, then reaps it and turns the wait status into a
 * RunResult. Child hands a long-running process to bench::Process and adapts its error text and
 * stop status. The helpers before run() prepare the arguments and environment ahead of the fork.
 */
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings of v, so v must outlive it unchanged. The closing null
// pointer is how execve finds the end.
std::vector<char*> c_strings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// An entry in extra replaces the inherited one of the same name: with "A=2" given, an inherited
// "A=1" is dropped and "AB=1" stays.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& x : extra)
      if (x.substr(0, x.find('=')) == name) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A normal exit leaves *sig untouched; a death by signal gives -1 and stores the signal number.
int decode_status(int status, int* sig) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (sig != nullptr && WIFSIGNALED(status)) *sig = WTERMSIG(status);
  return -1;
}

// waitpid with a deadline; returns true when the child was reaped.
bool wait_until(pid_t pid, int* status, Clock::time_point deadline) {
  for (;;) {
    const pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return true;
    // Checked after waitpid, so a child that has already exited is reaped even when the deadline
    // has passed.
    if (Clock::now() >= deadline) return false;
    ::usleep(2000);
  }
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
              const std::vector<std::string>& extra_env, const std::string& input) {
  RunResult result;
  int in[2], out[2], err[2];
  // Close-on-exec leaves the program just the copies made by dup2. If it inherited the write end
  // of its own input, it would never see end of file there.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    result.err = "pipe failed";
    return result;
  }
  // Built before the fork because allocating in the child of a threaded process can deadlock. env
  // needs a name since cenv points into it.
  const auto env = environment_with(extra_env);
  auto cargv = c_strings(argv);
  auto cenv = c_strings(env);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execve(cargv[0], cargv.data(), cenv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    result.err = "fork failed";
    return result;
  }
  size_t written = 0;
  if (input.empty()) {
    ::close(in[1]);
    in[1] = -1;
  } else {
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  const auto deadline = Clock::now() + timeout;
  bool out_open = true, err_open = true;
  // Input and output share one loop: a child blocked on a full output pipe would stop reading, and
  // a parent that wrote all its input first would hang with it.
  while (out_open || err_open || in[1] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    // poll skips negative descriptors and reports no events for them, so closed streams simply
    // drop out.
    struct pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                            {err_open ? err[0] : -1, POLLIN, 0},
                            {in[1], POLLOUT, 0}};
    if (::poll(fds, 3, int(left.count())) < 0 && errno != EINTR) break;
    char buf[65536];
    for (int k = 0; k < 2; ++k) {
      // A hang-up counts as an event too; the read then drains what is left and finally returns 0.
      if (fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? result.out : result.err).append(buf, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        (k == 0 ? out_open : err_open) = false;
      }
    }
    if (in[1] >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += size_t(n);
      if (n < 0 || written == input.size()) {
        ::close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) ::close(in[1]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  // The two seconds start when the streams are done, so run() can last that much longer than
  // timeout.
  if (result.timed_out || !wait_until(pid, &status, Clock::now() + 2s)) {
    result.timed_out = true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  result.status = decode_status(status, &result.signal);
  return result;
}

Child::Child() : process_(std::make_unique<bench::Process>()) {}

Child::Child(Child&& other) noexcept : process_(std::make_unique<bench::Process>()) { *this = std::move(other); }

// The own child is stopped before the swap, so other ends up with a Process whose child is gone,
// not with a null pointer.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    stop();
    std::swap(process_, other.process_);
    error_ = std::move(other.error_);
  }
  return *this;
}

Child::~Child() { stop(); }

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  bench::Launch launch;
  launch.argv = argv;
  launch.env = extra_env;
  error_ = process_->start(launch);
  return error_.empty();
}

bool Child::wait_for_line(const std::string& line, std::chrono::milliseconds timeout) {
  return process_->wait_for_line(line, timeout);
}

int Child::wait(std::chrono::milliseconds timeout) { return process_->wait(timeout); }

int Child::stop(std::chrono::milliseconds grace) {
  const int status = process_->stop(grace);
  return status == -2 ? -1 : status;  // -2 here: it had to be killed
}

}  // namespace testsupport
