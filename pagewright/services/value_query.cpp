#include "value_query.h"

#include "sms_contract.h"
#include "udp_exchange.h"

#include <memory>

namespace pagewright {
namespace {

// The page's socket to the value service: opened at the first "get",
// connected to the service so that only the service's replies are taken and
// a service that is not running fails at once, and used for the following
// ones, each of which waits for its own reply before the next request goes
// out. A socket that saw a time-out or an error is closed, so a late reply
// can never be taken for the answer to a later request; whatever is still
// waiting before a request (a second answer) is dropped first. One socket
// per page instead of one per directive saves three system calls per "get",
// most of its cost.
std::unique_ptr<UdpSocket> link;

UdpSocket* open_link() {
  if (link) return link.get();
  auto socket = std::make_unique<UdpSocket>();
  if (!socket->valid() || !socket->connect_to(value_service_address, value_service_port))
    return nullptr;
  link = std::move(socket);
  return link.get();
}

}  // namespace

std::string value_datagram(std::string_view request) {
  std::string datagram(value_datagram_size, '\0');
  request.substr(0, value_datagram_size - 1).copy(datagram.data(), value_datagram_size - 1);
  return datagram;
}

std::string value_query(std::string_view request) {
  UdpSocket* socket = open_link();
  if (socket == nullptr) return "";
  socket->discard_pending();
  if (!socket->send(value_datagram(request))) {
    link.reset();
    return "";
  }
  const std::optional<std::string> reply = socket->receive(value_datagram_size, value_reply_timeout());
  if (!reply) {
    link.reset();
    return "";
  }
  return std::string(text_of(*reply));
}

}  // namespace pagewright
