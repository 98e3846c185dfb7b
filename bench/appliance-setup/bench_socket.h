// What the stand-ins that listen on a Unix datagram socket share: the
// socket itself and the signals that end them.
#pragma once

#include <string>

namespace bench {

// Blocks SIGTERM and SIGINT and returns a signalfd that becomes readable
// when one arrives; -1 on failure.
int termination_signalfd();

// Binds a Unix datagram socket at path, open to every local sender (mode
// 0666). A stale socket there is replaced; any other file is left alone and
// refused. Returns the socket, or -1 with the reason in error.
int bind_unix_datagram(const std::string& path, std::string& error);

}  // namespace bench
