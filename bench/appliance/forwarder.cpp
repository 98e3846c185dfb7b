#include "forwarder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <map>
#include <vector>

namespace appliance {
namespace {

constexpr std::size_t max_buffered = std::size_t{256} * 1024;
constexpr int poll_interval_ms = 200;

// One direction of a connection: bytes read from `from`, waiting for `to`.
struct Half {
  std::string pending;
  bool eof = false;   // `from` has no more to give
  bool shut = false;  // `to` was told so
};

using Clock = std::chrono::steady_clock;

struct Pair {
  int client = -1;
  int server = -1;
  std::uint32_t address = 0;  // the client's, host order
  Half up;                    // client -> server
  Half down;                  // server -> client
  RequestProgress request;
  Clock::time_point client_seen = Clock::now();  // bytes last came from or went to the client
  bool dead = false;
  Pair() = default;
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
  ~Pair() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

int connect_unix(const std::string& path) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, which the memcpy below copies along.
  if (path.size() >= sizeof a.sun_path) {
    ::close(s);
    return -1;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(s);
    return -1;
  }
  return s;
}

// Reads what fd has into h; false on an error.
bool pull(int fd, Half& h) {
  char buf[16384];
  // Reads until the socket has nothing more, the buffer is full or the stream ends. Running dry is
  // success; only a real error returns false.
  while (h.pending.size() < max_buffered) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      h.pending.append(buf, std::size_t(n));
      continue;
    }
    if (n == 0) {
      h.eof = true;
      return true;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

bool push(int fd, Half& h) {
  while (!h.pending.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error for this pair, where SIGPIPE would
    // end the whole process.
    const ssize_t n = ::send(fd, h.pending.data(), h.pending.size(), MSG_NOSIGNAL);
    if (n > 0) {
      h.pending.erase(0, std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  // Reached only with an empty buffer, so the receiver gets all the data before the end of stream.
  // The other direction stays open.
  if (h.eof && !h.shut) {
    ::shutdown(fd, SHUT_WR);
    h.shut = true;
  }
  return true;
}

}  // namespace

int listen_loopback(int port, int& bound_port, std::string& error) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0) {
    error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(s);
    return -1;
  }
  // Asks for the port really bound, which differs from the one given when that was 0.
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  bound_port = ntohs(a.sin_port);
  return s;
}

// Answers a connection beyond a cap and closes it.
void refuse(int client) {
  ::send(client, over_cap_answer.data(), over_cap_answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(client);
}

namespace {

// The forwarder's connections, and how many each client address holds.
struct Connections {
  std::list<Pair> pairs;
  std::map<std::uint32_t, std::size_t> per_client;
};

// What poll() waits for: the listener first, then each pair's client and
// server.
std::vector<pollfd> poll_set(int listener, const std::list<Pair>& pairs) {
  std::vector<pollfd> fds;
  fds.reserve(1 + 2 * pairs.size());
  // Always accepting: a connection beyond a cap is answered and closed,
  // never left in the backlog.
  fds.push_back({listener, POLLIN, 0});
  for (const auto& p : pairs) {
    short cev = 0, sev = 0;
    if (!p.up.eof && p.up.pending.size() < max_buffered) cev |= POLLIN;
    if (!p.down.pending.empty()) cev |= POLLOUT;
    if (!p.down.eof && p.down.pending.size() < max_buffered) sev |= POLLIN;
    if (!p.up.pending.empty()) sev |= POLLOUT;
    fds.push_back({p.client, cev, 0});
    fds.push_back({p.server, sev, 0});
  }
  return fds;
}

// Passes on what the pair's ends have for each other; marks the pair dead
// when it failed, both sides are done, the client hung up after the whole
// answer, or the client owes bytes and has sat idle too long.
void pass_on(Pair& p, const pollfd& c, const pollfd& s, const ForwardLimits& limits) {
  bool ok = true;
  const std::size_t had_up = p.up.pending.size(), had_down = p.down.pending.size();
  if (c.revents & (POLLIN | POLLHUP | POLLERR)) ok = ok && pull(p.client, p.up);
  if (p.up.pending.size() > had_up) p.request.feed(std::string_view(p.up.pending).substr(had_up));
  if (s.revents & (POLLIN | POLLHUP | POLLERR)) ok = ok && pull(p.server, p.down);
  const std::size_t got_down = p.down.pending.size();
  ok = ok && push(p.server, p.up) && push(p.client, p.down);
  const auto now = Clock::now();
  if (p.up.pending.size() > had_up || p.down.pending.size() < std::max(had_down, got_down)) p.client_seen = now;
  const bool client_owes = p.request.awaiting_client() || !p.down.pending.empty();
  if (!ok || (p.up.shut && p.down.shut) ||
      (p.down.eof && p.down.pending.empty() && (c.revents & (POLLHUP | POLLERR))) ||
      (client_owes && !p.up.eof && now - p.client_seen > limits.client_idle))
    p.dead = true;
}

void remove_dead(Connections& all) {
  all.pairs.remove_if([&](const Pair& p) {
    if (p.dead && --all.per_client[p.address] == 0) all.per_client.erase(p.address);
    return p.dead;
  });
}

// Takes every waiting connection: joined to a new connection to the web
// server, or refused beyond a cap.
void accept_all(int listener, const std::string& unix_socket, const ForwardLimits& limits, Connections& all) {
  for (;;) {
    sockaddr_in from{}, here{};
    socklen_t from_len = sizeof from, here_len = sizeof here;
    const int client = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &from_len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) break;
    const std::uint32_t address = ntohl(from.sin_addr.s_addr);
    if (all.pairs.size() >= limits.max_connections || all.per_client[address] >= limits.max_per_client) {
      if (all.per_client[address] == 0) all.per_client.erase(address);
      refuse(client);
      continue;
    }
    const int server = connect_unix(unix_socket);
    if (server < 0) {
      ::close(client);
      continue;
    }
    ::getsockname(client, reinterpret_cast<sockaddr*>(&here), &here_len);
    all.pairs.emplace_back();
    Pair& p = all.pairs.back();
    p.client = client;
    p.server = server;
    p.address = address;
    ++all.per_client[address];
    p.up.pending = proxy_line(address, ntohs(from.sin_port), ntohl(here.sin_addr.s_addr), ntohs(here.sin_port));
  }
}

}  // namespace

std::string forward(int listener, const std::string& unix_socket, const volatile std::sig_atomic_t& stop,
                    const ForwardLimits& limits) {
  Connections all;
  while (stop == 0) {
    std::vector<pollfd> fds = poll_set(listener, all.pairs);
    const int r = ::poll(fds.data(), fds.size(), poll_interval_ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::string("poll: ") + std::strerror(errno);
    }
    std::size_t k = 1;
    for (auto& p : all.pairs) {
      pass_on(p, fds[k], fds[k + 1], limits);
      k += 2;
    }
    remove_dead(all);
    if (fds[0].revents & POLLIN) accept_all(listener, unix_socket, limits, all);
  }
  return "";
}

}  // namespace appliance
