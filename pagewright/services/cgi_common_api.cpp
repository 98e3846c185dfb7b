#include "cgi_common_api.h"

#include "request_text.h"
#include "session_file.h"
#include "sms_contract.h"
#include "sms_request.h"
#include "udp_exchange.h"
#include "value_query.h"

#include <syslog.h>
#include <cstdlib>

namespace pagewright {
namespace {

constexpr const char* function_name = "cli_set_parameter";

// Waits for the reply and traces it; "" when none comes.
std::string receive_reply(UdpSocket& socket) {
  const std::optional<std::string> received = socket.receive(cli_reply_limit, sms_reply_timeout());
  std::string reply(received ? text_of(*received) : std::string_view());
  ::syslog(LOG_DEBUG, "debug: %s: %s: recvfrom smsserver n:%d, buff:[%s]", __FILE__, function_name,
           received ? int(received->size()) : -1, reply.c_str());
  return reply;
}

std::string send_to_sms_server(std::string request) {
  restore_blanks(request);
  if (request.size() > max_request_size) return "";
  UdpSocket socket;
  if (!socket.valid()) {
    ::syslog(LOG_ERR, "Cannot open socket \n");
    return "";
  }
  if (!socket.connect_to(sms_server_address, sms_server_port)) return "";
  const std::string length = padded_length(request.size());
  ::syslog(LOG_DEBUG, "debug: %s: %s: sendto smsserver size_of_buffer:[%s]", __FILE__, function_name, length.c_str());
  if (!socket.send(length)) return "";
  ::syslog(LOG_DEBUG, "debug: %s: %s: sendto smsserver buff:[%s]", __FILE__, function_name, request.c_str());
  if (!socket.send(request)) return "";
  return receive_reply(socket);
}

std::string send_to_value_service(const std::string& request) {
  const std::string datagram = value_datagram(request);
  UdpSocket socket;
  if (!socket.valid()) {
    ::syslog(LOG_ERR, "Cannot open socket \n");
    return "";
  }
  if (!socket.connect_to(value_service_address, value_service_port)) return "";
  ::syslog(LOG_DEBUG, "debug: %s: %s: sendto smsserver buff:[%s]", __FILE__, function_name, datagram.c_str());
  if (!socket.send(datagram)) return "";
  return receive_reply(socket);
}

}  // namespace

std::string cli_set_parameter(std::string request, std::int32_t session_identity) {
  if (!session_exists(session_identity)) return no_session_reply;
  if (is_sms_verb_request(request)) return send_to_sms_server(std::move(request));
  return send_to_value_service(request);
}

std::optional<std::int32_t> sendmsg_session_identity() {
  const char* value = std::getenv(session_identity_variable);
  if (value == nullptr) return std::nullopt;
  return parse_session_identity(value);
}

}  // namespace pagewright
