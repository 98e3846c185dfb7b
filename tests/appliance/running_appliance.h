// Running the real appliance program from a test: started, its address
// read from its banner, spoken to over HTTP, stopped.
#pragma once

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_process.h"
#include "bench/common/appliance-setup/bench_rig.h"
#include "bench/common/http_client.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace appliance_test {

using namespace std::chrono_literals;

// start() takes this line as the sign that the appliance is up and only then looks for the
// address, so the address must be printed before it.
inline constexpr const char* last_banner_line = "  ordinary user: user / user";

// Gives the first tool this user may not execute, or "" when both can be run.
inline std::string missing_tool() {
  for (const char* tool : {"/usr/sbin/lighttpd", "/usr/sbin/rsyslogd"})
    if (::access(tool, X_OK) != 0) return tool;
  return "";
}

// One page request to 127.0.0.1:port; the whole response.
inline std::string http(int port, const std::string& method, const std::string& target, const std::string& cookie = "",
                        const std::string& body = "") {
  return bench::http_from("127.0.0.1", port, method, target, cookie, body, 15);
}

using bench::http::body_of;
using bench::http::status_of;

inline std::string header(const std::string& response, const std::string& name) {
  return bench::http::header_of(response, name);
}

// The cookie pair ("gw_session=...") set by a login response.
inline std::string session_cookie(const std::string& response) {
  return bench::http::cookie_set(response, "gw_session");
}

// A whole file, "" when it cannot be read (a /proc file of a process that
// ends while it is read fails with ESRCH).
inline std::string read_all(const std::string& path) { return bench::read_whole_file(path).value_or(std::string()); }

// Every process below pid (children, grandchildren, ...), from /proc.
inline std::set<pid_t> descendants(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* d = ::opendir("/proc")) {
    while (dirent* e = ::readdir(d)) {
      const pid_t pid = std::atoi(e->d_name);
      // atoi gives 0 for names such as "self", which drops the entries that are not processes.
      if (pid <= 0) continue;
      const std::string all = read_all("/proc/" + std::string(e->d_name) + "/stat");
      // The command name stands in parentheses and may itself hold blanks or a ")", so the fields
      // are counted from the last one: state first, then the parent's pid.
      const auto close = all.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream f(all.substr(close + 2));
      std::string state;
      pid_t ppid = 0;
      f >> state >> ppid;
      parent[pid] = ppid;
    }
    ::closedir(d);
  }
  std::set<pid_t> out;
  // A child can have a lower pid than its parent, so one pass in pid order may miss it. Passes
  // repeat until one adds nothing; root itself is not in the result.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parent)
      if ((ppid == root || out.count(ppid)) && !out.count(pid)) grew = out.insert(pid).second;
  }
  return out;
}

// The box's system logger, found among the appliance's processes.
inline pid_t logger_of(pid_t appliance) {
  for (pid_t pid : descendants(appliance)) {
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    char exe[256] = {};
    if (::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
        std::string(exe) == "/usr/sbin/rsyslogd")
      return pid;
  }
  // With -1, box_file asks for a path under /proc/-1, which does not exist, and so returns "".
  return -1;
}

// Signal 0 delivers nothing and only tests for the process. One that has ended but is not yet
// reaped still counts as alive.
inline bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

class RunningAppliance {
 public:
  // "" when up; else why not (a line starting "skip: " when the machine
  // cannot run it).
  std::string start(int modems, const std::vector<std::string>& options = {}) {
    if (const std::string tool = missing_tool(); !tool.empty()) return "skip: " + tool + " is not installed";
    bench::Launch l;
    l.argv = {std::string(GW_BINARY_DIR) + "/bench/appliance/appliance", "--build", GW_BINARY_DIR, "--modems",
              std::to_string(modems)};
    l.argv.insert(l.argv.end(), options.begin(), options.end());
    l.stderr_path = "/dev/stderr";
    if (auto e = p_.start(l); !e.empty()) return e;
    if (!p_.wait_for_line(last_banner_line, 90s)) {
      if (p_.output().find("appliance box unavailable") != std::string::npos)
        return "skip: the appliance box is unavailable here";
      return "the appliance did not come up:\n" + p_.output();
    }
    const auto at = p_.output().find("Open http://127.0.0.1:");
    if (at == std::string::npos) return "no address printed";
    port_ = std::atoi(p_.output().c_str() + at + 22);
    return port_ > 0 ? "" : "no port printed";
  }
  int port() const { return port_; }
  bench::Process& process() { return p_; }
  std::string login(const std::string& user, const std::string& password) {
    return session_cookie(http(port_, "POST", "/login", "", "username=" + user + "&password=" + password));
  }

 private:
  bench::Process p_;
  int port_ = 0;
};

// A file of the appliance's box, seen through its system logger.
inline std::string box_file(RunningAppliance& app, const std::string& path) {
  return read_all("/proc/" + std::to_string(logger_of(app.process().pid())) + "/root" + path);
}

#define START_OR_SKIP(app, modems, ...)                                     \
  do {                                                                      \
    const std::string why = (app).start(modems __VA_OPT__(, ) __VA_ARGS__); \
    if (why.rfind("skip: ", 0) == 0) GTEST_SKIP() << why.substr(6);         \
    ASSERT_EQ(why, "");                                                     \
  } while (0)

}  // namespace appliance_test
