// What the stand-ins that listen on a datagram socket share: the socket
// itself, the signals that end them and the "ready" line their starter
// waits for.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Blocks SIGTERM and SIGINT and returns a signalfd that becomes readable
// when one arrives; -1 on failure.
int termination_signalfd();

// For a stand-in that polls a flag instead: SIGTERM and SIGINT set it. The
// handlers do not restart system calls, so a blocking receive returns.
void stop_on_termination();
bool stop_requested();

// Binds a Unix datagram socket at path, open to every local sender (mode
// 0666). A stale socket there is replaced; any other file is left alone and
// refused. Returns the socket, or -1 with the reason in error.
int bind_unix_datagram(const std::string& path, std::string& error);

// The start of a listener on a Unix datagram socket: termination_signalfd()
// and bind_unix_datagram(path). On failure says why on stderr, after
// "program: ", and returns false.
bool open_unix_listener(const char* program, const std::string& path, int& signals, int& socket);

// Binds a UDP socket at 127.0.0.1:port. Returns the socket, or -1 with the
// reason ("127.0.0.1:PORT: ...") in error.
int bind_udp_loopback(std::uint16_t port, std::string& error);

// Prints the "ready" line a starter waits for, at once.
void announce_ready();

}  // namespace bench
