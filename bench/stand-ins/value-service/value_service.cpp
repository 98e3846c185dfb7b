// value-service: the appliance's value service as the pages' "get"
// directives see it, for tests, the demo and the page benchmark. It binds
// UDP 127.0.0.1:32000 and answers each datagram with the value of the name
// it asks for.
//
// Name of a request: the word after "get " (up to the first blank or zero
// byte) when the datagram begins with "get ", else its first word.
//
// Values file (default /var/bench/values.conf), read once at start-up and
// again on SIGHUP: lines "<name>=<value>"; the first line of a name wins.
// The value takes the escapes \\ \t \n \r \0 and \xHH and is cut to 1024
// bytes. The value "@silent" sends nothing; "@delay <ms> <text>" sends
// <text> after <ms> milliseconds (the service answers nothing else
// meanwhile), for late replies; "@twice <text>" sends <text> twice, as a
// confused service might. A name without a line gets an
// empty reply (a datagram of 0 bytes, which a page prints as nothing).
//
// Record file (default /var/bench/value-service-received), one line per
// datagram, written before the reply is sent:
//   <sender port> <byte count> <bytes>\n
// <bytes>: every byte from 0x20 to 0x7e as it is, except the backslash,
// written "\\"; every other byte as "\x" and two lower-case hex digits.
//
// Options:
//   --port N          listen on 127.0.0.1:N instead of 32000
//   --values PATH     the values file
//   --record PATH     the record file ("" records nothing)
//   --silent          never answer
//
// Prints "ready" once the socket is bound and the record file made; runs
// until SIGTERM and exits 0 then.
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/escapes.h"
#include "bench/common/options.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t max_datagram = 1024;
constexpr std::string_view silent_value = "@silent";
constexpr std::string_view delay_prefix = "@delay ";
constexpr std::string_view twice_prefix = "@twice ";
constexpr std::string_view get_prefix = "get ";

volatile std::sig_atomic_t reload_requested = 0;

void on_hup(int) { reload_requested = 1; }

struct Options {
  std::uint16_t port = 32000;
  std::string values = "/var/bench/values.conf";
  std::string record = "/var/bench/value-service-received";
  bool silent = false;
};

std::map<std::string, std::string> load_values(const std::string& path) {
  std::map<std::string, std::string> values;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return values;
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t n;
  while ((n = ::getline(&line, &capacity, f)) > 0) {
    std::string_view text(line, std::size_t(n));
    if (text.ends_with('\n')) text.remove_suffix(1);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    std::string value = bench::unescape_lenient(text.substr(eq + 1));
    if (value.size() > max_datagram) value.resize(max_datagram);
    values.emplace(std::string(text.substr(0, eq)), std::move(value));
  }
  std::free(line);
  std::fclose(f);
  return values;
}

std::string name_of(std::string_view request) {
  request = request.substr(0, request.find('\0'));
  if (request.starts_with(get_prefix)) request.remove_prefix(get_prefix.size());
  return std::string(request.substr(0, request.find(' ')));
}

void record(const std::string& path, std::uint16_t port, std::string_view bytes) {
  if (path.empty()) return;
  std::string line = std::to_string(port) + " " + std::to_string(bytes.size()) + " ";
  line += bench::escape(bytes, bench::EscapeStyle::hex_only);
  line += '\n';
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

bench::OptionsRead read_command_line(int argc, char** argv, Options& o) {
  const bench::Option options[] = {
      bench::flag("--silent", o.silent),
      bench::leading_number("--port", o.port),
      bench::text("--values", o.values),
      bench::text("--record", o.record),
  };
  return bench::read_options(argc, argv, options);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto refused =
          bench::refusal("value-service", read_command_line(argc, argv, options),
                         "usage: value-service [--port N] [--values PATH] [--record PATH] [--silent]\n"))
    return *refused;

  bench::stop_on_termination();
  struct sigaction sa {};
  sa.sa_handler = on_hup;
  sigaction(SIGHUP, &sa, nullptr);

  std::string error;
  const int s = bench::bind_udp_loopback(options.port, error);
  if (s < 0) {
    std::fprintf(stderr, "value-service: cannot bind %s\n", error.c_str());
    return 1;
  }
  if (!options.record.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(options.record).parent_path(), ec);
    if (std::FILE* f = std::fopen(options.record.c_str(), "a")) std::fclose(f);
  }
  timeval wake{0, suseconds_t{200} * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
  auto values = load_values(options.values);
  bench::announce_ready();

  char buffer[64 * 1024];
  while (!bench::stop_requested()) {
    if (reload_requested) {
      reload_requested = 0;
      values = load_values(options.values);
    }
    // Blocking receive (one system call per request): SIGTERM and SIGHUP
    // interrupt it, the receive time-out bounds a signal that came just
    // before it.
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    const ssize_t n = ::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0) continue;
    const std::string_view request(buffer, std::size_t(n));
    record(options.record, ntohs(from.sin_port), request);
    if (options.silent) continue;
    std::string_view reply;
    if (const auto it = values.find(name_of(request)); it != values.end()) reply = it->second;
    if (reply == silent_value) continue;
    if (reply.starts_with(delay_prefix)) {
      reply.remove_prefix(delay_prefix.size());
      const std::size_t blank = reply.find(' ');
      ::usleep(useconds_t(std::atoi(std::string(reply.substr(0, blank)).c_str())) * 1000);
      reply = blank == std::string_view::npos ? std::string_view() : reply.substr(blank + 1);
    }
    int copies = 1;
    if (reply.starts_with(twice_prefix)) {
      reply.remove_prefix(twice_prefix.size());
      copies = 2;
    }
    for (int i = 0; i < copies; ++i)
      ::sendto(s, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_len);
  }
  ::close(s);
  return 0;
}
