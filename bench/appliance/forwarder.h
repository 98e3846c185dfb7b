// The host's end of the web address: accepts TCP connections on the
// appliance's port (127.0.0.1) and joins each to a new connection to the
// web server's Unix socket inside the box, bytes passed both ways as they
// come, after a PROXY line that tells the web server the client's address.
// One thread, one poll loop; connections capped in all and per client
// address, idle clients closed (forwarder_limits.h).
#pragma once

#include "forwarder_limits.h"

#include <csignal>
#include <string>

namespace appliance {

// A listening TCP socket on 127.0.0.1:port (0 picks a free port); the
// port really bound in bound_port. -1 with the reason in error.
int listen_loopback(int port, int& bound_port, std::string& error);

// Forwards until stop becomes non-zero (checked at least every 200 ms).
// Returns "" or why it could not go on.
std::string forward(int listener, const std::string& unix_socket, const volatile std::sig_atomic_t& stop,
                    const ForwardLimits& limits = {});

}  // namespace appliance
