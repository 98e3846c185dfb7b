// sms-server-double: the SMS server as the pages' request exchange sees it,
// for tests and the demo. It binds UDP 127.0.0.1:20205, records every
// datagram it receives, and answers each request with the reply a test gave
// it.
//
// A request arrives as a pair of datagrams from one sender port: a length
// datagram, then the request text. Two length forms exist: the request
// client sends the decimal digits only ("23"); cli_set_parameter sends six
// bytes, the digits followed by zero bytes ("23\0\0\0\0"). The double tells
// them apart and records both.
//
// Record file (default /var/bench/sms-server-received), one line per
// datagram, written before any reply is sent:
//   <sender port> <kind> <byte count> <bytes>\n
// kind: "length" (digits only), "padded-length" (six bytes, digits then
// zero bytes), "request" (the datagram after a length datagram from the
// same port), "stray" (a datagram that should have been a length datagram
// but is neither form; it is not answered).
// <bytes>: every byte from 0x20 to 0x7e as it is, except the backslash,
// written "\\"; every other byte as "\x" and two lower-case hex digits.
//
// Replies file (default /var/bench/sms-replies), read again for every
// request; lines "<request prefix>\t<reply>", checked in order, the first
// line whose prefix begins the request wins (an empty prefix matches every
// request). Both columns take the escapes \\ \t \n \r \0 and \xHH. The
// reply "@silent" sends nothing. Without a matching line the default reply
// is sent.
//
// Options:
//   --port N            listen on 127.0.0.1:N instead of 20205
//   --record PATH       the record file
//   --replies PATH      the replies file
//   --default-reply T   the default reply (escapes as above; default "OK")
//   --silent            never answer
//
// Prints "ready" once the socket is bound and the record file made; runs
// until SIGTERM and exits 0 then.
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/escapes.h"
#include "bench/common/files.h"
#include "bench/common/options.h"
#include "common-corvane/fd/fd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view silent_reply = "@silent";
constexpr std::size_t padded_length_size = 6;

struct Options {
  std::uint16_t port = 20205;
  std::string record = "/var/bench/sms-server-received";
  std::string replies = "/var/bench/sms-replies";
  std::string default_reply = "OK";
  bool silent = false;
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "length", "padded-length", or "" for neither form.
const char* length_kind(std::string_view datagram) {
  if (all_digits(datagram)) return "length";
  if (datagram.size() != padded_length_size) return "";
  const std::size_t digits_end = datagram.find('\0');
  if (digits_end == std::string_view::npos || !all_digits(datagram.substr(0, digits_end))) return "";
  if (datagram.find_first_not_of('\0', digits_end) != std::string_view::npos) return "";
  return "padded-length";
}

void record(const Options& options, std::uint16_t port, const char* kind, std::string_view bytes) {
  const std::string line = std::to_string(port) + " " + kind + " " + std::to_string(bytes.size()) + " " +
                           bench::escape(bytes, bench::EscapeStyle::hex_only) + "\n";
  const corvane::Fd fd(::open(options.record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd.valid()) bench::write_all(fd.get(), line);
}

// The reply for request, or nullopt for none.
std::optional<std::string> reply_for(const Options& options, std::string_view request) {
  if (options.silent) return std::nullopt;
  std::ifstream in(options.replies, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    if (!request.starts_with(bench::unescape_lenient(std::string_view(line).substr(0, tab)))) continue;
    const std::string_view reply = std::string_view(line).substr(tab + 1);
    if (reply == silent_reply) return std::nullopt;
    return bench::unescape_lenient(reply);
  }
  return options.default_reply;
}

bench::OptionsRead read_command_line(int argc, char** argv, Options& options) {
  const bench::Option table[] = {
      bench::flag("--silent", options.silent),
      bench::with_value("--port",
                        [&options](std::string_view value) {
                          const int port = std::atoi(std::string(value).c_str());
                          if (port <= 0 || port > 65535) return false;
                          options.port = std::uint16_t(port);
                          return true;
                        }),
      bench::text("--record", options.record),
      bench::text("--replies", options.replies),
      bench::with_value("--default-reply",
                        [&options](std::string_view value) {
                          options.default_reply = bench::unescape_lenient(value);
                          return true;
                        }),
  };
  return bench::read_options(argc, argv, table);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto refused = bench::refusal("sms-server-double", read_command_line(argc, argv, options),
                                          "usage: sms-server-double [--port N] [--record PATH] [--replies PATH] "
                                          "[--default-reply TEXT] [--silent]\n"))
    return *refused;
  bench::stop_on_termination();
  std::string error;
  const int fd = bench::bind_udp_loopback(options.port, error);
  if (fd < 0) {
    std::fprintf(stderr, "sms-server-double: cannot bind %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(options.record).parent_path(), ec);
  bench::write_whole_file(options.record, "");
  bench::announce_ready();

  // Sender ports whose length datagram came and whose request is awaited.
  std::map<std::uint16_t, bool> awaiting_request;
  std::string buffer(65536, '\0');
  while (!bench::stop_requested()) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    sockaddr_in sender{};
    socklen_t sender_size = sizeof sender;
    const ssize_t n =
        ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &sender_size);
    if (n < 0) continue;
    const std::string_view datagram(buffer.data(), std::size_t(n));
    const std::uint16_t port = ntohs(sender.sin_port);
    if (awaiting_request[port]) {
      awaiting_request[port] = false;
      record(options, port, "request", datagram);
      if (const std::optional<std::string> reply = reply_for(options, datagram))
        ::sendto(fd, reply->data(), reply->size(), 0, reinterpret_cast<const sockaddr*>(&sender), sender_size);
      continue;
    }
    const char* kind = length_kind(datagram);
    if (*kind == '\0') {
      record(options, port, "stray", datagram);
      continue;
    }
    record(options, port, kind, datagram);
    awaiting_request[port] = true;
  }
  ::close(fd);
  return 0;
}
