#include "process.h"

#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> c_strings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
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

struct Pipe {
  corvane::Fd read;
  corvane::Fd write;
};

bool open_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read.reset(fds[0]);
  p.write.reset(fds[1]);
  return true;
}

// A child's standard streams: its input written, its output and error
// read, until both end and the input is written.
struct Streams {
  corvane::Fd in;
  corvane::Fd out;
  corvane::Fd err;
  const std::string& input;
  std::size_t written = 0;
  bool out_open = true;
  bool err_open = true;

  // false when the deadline came first.
  bool exchange(RunResult& result, Clock::time_point deadline) {
    if (input.empty())
      in.reset();
    else
      ::fcntl(in.get(), F_SETFL, O_NONBLOCK);
    while (out_open || err_open || in.valid()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      struct pollfd fds[3] = {
          {out_open ? out.get() : -1, POLLIN, 0}, {err_open ? err.get() : -1, POLLIN, 0}, {in.get(), POLLOUT, 0}};
      if (::poll(fds, 3, int(left.count())) < 0 && errno != EINTR) break;
      if (fds[0].revents != 0) read_into(out, result.out, out_open);
      if (fds[1].revents != 0) read_into(err, result.err, err_open);
      if (in.valid() && fds[2].revents != 0) write_some();
    }
    return true;
  }

  static void read_into(const corvane::Fd& fd, std::string& to, bool& open) {
    char buf[65536];
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n > 0)
      to.append(buf, size_t(n));
    else if (n == 0 || errno != EINTR)
      open = false;
  }

  void write_some() {
    const ssize_t n = ::write(in.get(), input.data() + written, input.size() - written);
    if (n > 0) written += size_t(n);
    if (n < 0 || written == input.size()) in.reset();
  }
};

}  // namespace

RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
              const std::vector<std::string>& extra_env, const std::string& input) {
  RunResult result;
  Pipe in, out, err;
  if (!open_pipe(in) || !open_pipe(out) || !open_pipe(err)) {
    result.err = "pipe failed";
    return result;
  }
  const auto env = environment_with(extra_env);
  auto cargv = c_strings(argv);
  auto cenv = c_strings(env);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in.read.get(), 0);
    ::dup2(out.write.get(), 1);
    ::dup2(err.write.get(), 2);
    ::execve(cargv[0], cargv.data(), cenv.data());
    ::_exit(127);
  }
  in.read.reset();
  out.write.reset();
  err.write.reset();
  if (pid < 0) {
    result.err = "fork failed";
    return result;
  }
  {
    Streams streams{std::move(in.write), std::move(out.read), std::move(err.read), input};
    result.timed_out = !streams.exchange(result, Clock::now() + timeout);
  }
  int status = 0;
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
