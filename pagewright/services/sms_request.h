// The SMS server request: a text request over UDP to 127.0.0.1:20205,
// answered by one datagram (a result-file path, a number or an error text).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// Sends request to the SMS server from a socket bound to a system-chosen
// port: first its length in decimal digits (no terminator, "23" for a
// 23-character request), then the text itself (no terminator). Waits for
// one reply datagram of at most 1024 bytes (a longer one is cut there).
//
// Returns the reply text; the text ends at the first zero byte of the
// datagram. Returns nullopt when there is no reply: the socket
// cannot be set up ("Cannot open socket \n" or "Cannot bind port\n" to the
// system log at error priority), the request is longer than a datagram can
// carry, sending or receiving fails, or no reply arrives within the reply
// time-out. Callers treat nullopt as they treat an error reply.
std::optional<std::string> sms_server_request(std::string_view request);

// True for a missing reply and for a reply holding "ERROR" anywhere.
bool is_error_reply(const std::optional<std::string>& reply);

// The request client's length datagram: the digits only ("23").
std::string length_digits(std::size_t length);
// cli_set_parameter's length datagram: the digits, then zero bytes up to
// six bytes ("23\0\0\0\0").
std::string padded_length(std::size_t length);

}  // namespace pagewright
