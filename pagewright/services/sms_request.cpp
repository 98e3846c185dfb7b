/*
 * Carries one text request to the SMS server over a socket that lives for a single call, sending
 * the length before the text. A failed step ends in nullopt, which is_error_reply counts as an
 * error.
 */
#include "sms_request.h"

#include "sms_contract.h"
#include "udp_exchange.h"

#include <syslog.h>

namespace pagewright {

std::string length_digits(std::size_t length) { return std::to_string(length); }

std::string padded_length(std::size_t length) {
  std::string datagram = length_digits(length);
  // A length of 23 gains four zero bytes. Six digits would leave no room for a terminator, so
  // lengths must stay within max_request_size.
  datagram.resize(length_buffer_size, '\0');
  return datagram;
}

std::optional<std::string> sms_server_request(std::string_view request) {
  UdpSocket socket;
  if (!socket.valid()) {
    ::syslog(LOG_ERR, "Cannot open socket \n");
    return std::nullopt;
  }
  if (!socket.bind_any()) {
    ::syslog(LOG_ERR, "Cannot bind port\n");
    return std::nullopt;
  }
  // Connected to the server, the socket accepts replies from it alone.
  if (request.size() > max_request_size || !socket.connect_to(sms_server_address, sms_server_port) ||
      !socket.send(length_digits(request.size())) || !socket.send(request))
    return std::nullopt;
  const std::optional<std::string> received = socket.receive(sms_reply_limit, sms_reply_timeout());
  if (!received) return std::nullopt;
  return std::string(text_of(*received));
}

bool is_error_reply(const std::optional<std::string>& reply) {
  // The empty test has to come first, because the search needs a reply to look into.
  return !reply || reply->find(error_marker) != std::string::npos;
}

}  // namespace pagewright
