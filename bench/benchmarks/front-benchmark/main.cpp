// front-benchmark: the web front under attack, measured against the
// running appliance at the times an operator sees.
//
//   front-benchmark --build DIR [--seconds N]
//
// Brings up the appliance of build DIR (one modem), then prints, one line
// each: the guesses at the administrator's password checked in N seconds
// (default 60) by the alternating attack (one good login of the ordinary
// user, two guesses), the longest page wait of the administrator during a
// storm of failed logins from 16 clients, the sessions a flood of 1000
// logins of one user leaves to each user, and the requests served (and the
// longest of them) while 200 slow connections are held. Exit status 0 when
// it measured, 1 when the appliance did not come up, 2 for a bad command
// line.
#include "bench/common/appliance-setup/bench_process.h"
#include "bench/common/http_client.h"
#include "bench/common/usage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* usage_text = "usage: front-benchmark --build DIR [--seconds N]\n";

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int connect_from(const std::string& from, int port) { return bench::connect_from(from, port, 60); }

// One HTTP/1.0 exchange from a loopback address; the whole response.
std::string http(const std::string& from, int port, const std::string& method, const std::string& target,
                 const std::string& cookie = "", const std::string& body = "") {
  return bench::http_from(from, port, method, target, cookie, body, 60);
}

int status_of(const std::string& r) { return r.size() > 12 ? std::atoi(r.c_str() + 9) : 0; }

std::string login(const std::string& from, int port, const std::string& user, const std::string& password) {
  const std::string r = http(from, port, "POST", "/login", "", "username=" + user + "&password=" + password);
  const auto at = r.find("Set-Cookie: gw_session=");
  return at == std::string::npos ? "" : r.substr(at + 12, r.find(';', at) - at - 12);
}

void guesses(int port, double seconds) {
  int checked = 0, refused = 0;
  const auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    login("127.0.5.1", port, "user", "user");
    for (int i = 0; i < 2; ++i) {
      const int s = status_of(http("127.0.5.1", port, "POST", "/login", "", "username=admin&password=guess"));
      checked += s == 403;
      refused += s == 429;
    }
  }
  std::printf(
      "guesses at the administrator's password checked in %.0f s: %d (%.1f a minute; %d answered "
      "\"try again\")\n",
      seconds, checked, checked * 60 / seconds, refused);
}

void storm(int port, double seconds, const std::string& admin) {
  std::atomic<bool> on{true};
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  clients.reserve(16);
  for (int t = 0; t < 16; ++t)
    clients.emplace_back([&, t] {
      for (int i = 0; on; ++i)
        if (status_of(http("127.0.6." + std::to_string(t + 1), port, "POST", "/login", "",
                           "username=nobody" + std::to_string(i) + "&password=x")) >= 403)
          ++failures;
    });
  double longest = 0;
  int pages = 0;
  const auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    const auto t = Clock::now();
    pages += status_of(http("127.0.0.1", port, "GET", "/smsSend.html?1", admin)) == 200;
    longest = std::max(longest, seconds_since(t));
  }
  on = false;
  for (auto& c : clients) c.join();
  std::printf(
      "longest page wait of the administrator during a storm of %d failed logins from 16 clients in %.0f s: "
      "%.3f s (%d pages)\n",
      failures.load(), seconds, longest, pages);
}

void flood(int port, const std::string& admin) {
  std::vector<std::string> cookies;
  cookies.reserve(1000);
  for (int i = 0; i < 1000; ++i) cookies.push_back(login("127.0.0.1", port, "user", "user"));
  int kept = 0;
  for (const auto& c : cookies) kept += status_of(http("127.0.0.1", port, "GET", "/home.html", c)) == 200;
  std::printf("a flood of 1000 logins of one user: %d of its sessions kept, the other user's session %s\n", kept,
              status_of(http("127.0.0.1", port, "GET", "/home.html", admin)) == 200 ? "kept" : "ended");
}

void slow_clients(int port, double seconds) {
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    const int s = connect_from("127.0.7." + std::to_string(i + 1), port);
    if (s < 0) continue;
    ::send(s, "GET /login HTTP/1.1\r\nHost: a\r\n", 31, MSG_NOSIGNAL);
    slow.push_back(s);
  }
  int served = 0, asked = 0;
  double longest = 0;
  const auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    const auto t = Clock::now();
    served += status_of(http("127.0.0.1", port, "GET", "/login")) == 200;
    ++asked;
    longest = std::max(longest, seconds_since(t));
  }
  int held = 0;
  for (int s : slow) {
    char c;
    held += ::recv(s, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    ::close(s);
  }
  std::printf(
      "while %zu slow connections were open (%d still held at the end): %d of %d requests served in %.0f s, "
      "the longest %.3f s\n",
      slow.size(), held, served, asked, seconds, longest);
}

}  // namespace

int main(int argc, char** argv) {
  std::string build;
  double seconds = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") return bench::show_help(usage_text);
    if (a == "--build" && i + 1 < argc) {
      build = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
    } else {
      return bench::refuse_option("front-benchmark", a, usage_text);
    }
  }
  if (build.empty() || !(seconds > 0)) return bench::refuse_usage(usage_text);
  bench::Process app;
  bench::Launch l;
  // The times an operator sees (time scale 1); idle clients closed after 20 s.
  l.argv = {build + "/bench/appliance/appliance",
            "--build",
            build,
            "--modems",
            "1",
            "--time-scale",
            "1",
            "--client-idle",
            "20"};
  l.stderr_path = "/dev/stderr";
  if (auto e = app.start(l); !e.empty()) {
    std::fprintf(stderr, "front-benchmark: %s\n", e.c_str());
    return 1;
  }
  if (!app.wait_for_line("  ordinary user: user / user", 120s)) {
    std::fprintf(stderr, "front-benchmark: the appliance did not come up:\n%s", app.output().c_str());
    return 1;
  }
  const auto at = app.output().find("Open http://127.0.0.1:");
  const int port = at == std::string::npos ? 0 : std::atoi(app.output().c_str() + at + 22);
  std::printf("== the web front under attack (time scale 1)\n");
  // The administrator logs in first: the guessing slows his name down.
  const std::string admin = login("127.0.0.1", port, "admin", "admin");
  if (admin.empty()) {
    std::fprintf(stderr, "front-benchmark: the administrator cannot log in\n");
    return 1;
  }
  guesses(port, seconds);
  storm(port, std::min(seconds, 10.0), admin);
  flood(port, admin);
  slow_clients(port, std::min(seconds, 10.0));
  app.stop(30s);
  return 0;
}
