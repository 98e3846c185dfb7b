// A client of the SMS server for the tests that run it in the box: the
// pages' requests over UDP, the SQL display service's answers and reply
// files, and the datagrams of the daemons' reports.
#pragma once

#include "bench/common/byte_order.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sms_server_client {

inline int udp_socket(int bind_port = 0) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(bind_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

inline std::string receive(int s) {
  char buf[2048];
  const ssize_t n = ::recv(s, buf, sizeof buf, 0);
  return n < 0 ? "(nothing)" : std::string(buf, std::size_t(n));
}

inline void send_to(int s, int port, const std::string& d) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// One request as the pages send it: the length, then the text.
inline std::string request(const std::string& text, bool padded = false) {
  const int s = udp_socket();
  std::string length = std::to_string(text.size());
  if (padded) length.resize(6, '\0');
  send_to(s, 20205, length);
  send_to(s, 20205, text);
  const std::string reply = receive(s);
  ::close(s);
  return reply;
}

// A "display" request as a page sends it; the answer text.
inline std::string display(const std::string& service, const std::string& request_text) {
  const std::string client = service + "_TEMP";
  ::unlink(client.c_str());
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_un me{}, it{};
  me.sun_family = it.sun_family = AF_UNIX;
  std::snprintf(me.sun_path, sizeof me.sun_path, "%s", client.c_str());
  std::snprintf(it.sun_path, sizeof it.sun_path, "%s", service.c_str());
  ::bind(s, reinterpret_cast<sockaddr*>(&me), sizeof me);
  ::sendto(s, request_text.c_str(), request_text.size() + 1, 0, reinterpret_cast<sockaddr*>(&it), sizeof it);
  const std::string answer = receive(s);
  ::close(s);
  return answer.c_str();
}

// The texts of a display reply file's records.
inline std::vector<std::string> display_records(const std::string& file) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 4 <= file.size();) {
    const auto n = bench::int_at<std::int32_t>(file, at);
    if (n <= 0 || at + 4 + std::size_t(n) > file.size()) break;
    out.push_back(file.substr(at + 4, std::size_t(n)));
    at += 4 + std::size_t(n);
  }
  return out;
}

inline void report(const std::string& datagram) {
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", "/var/run/UNIXSOCKET");
  ::sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::close(s);
}

}  // namespace sms_server_client
