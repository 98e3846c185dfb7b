#include "value_query.h"

#include "sms_contract.h"
#include "udp_exchange.h"

namespace pagewright {

std::string value_datagram(std::string_view request) {
  std::string datagram(value_datagram_size, '\0');
  request.substr(0, value_datagram_size - 1).copy(datagram.data(), value_datagram_size - 1);
  return datagram;
}

// Every query has a socket of its own, connected to the service: only the
// service's replies are taken, a service that is not running fails at once,
// and a late or second answer to an earlier query, sent to that query's
// port, can never be taken for the answer to this one.
std::string value_query(std::string_view request) {
  UdpSocket socket;
  if (!socket.valid() || !socket.connect_to(value_service_address, value_service_port) ||
      !socket.send(value_datagram(request)))
    return "";
  const std::optional<std::string> reply = socket.receive(value_datagram_size, value_reply_timeout());
  return reply ? std::string(text_of(*reply)) : std::string();
}

void ValueQueries::expect(std::string_view request) {
  if (queries_.size() >= max_queries_in_flight) return;
  Query q{std::string(request), std::make_unique<UdpSocket>()};
  if (!q.socket->valid() || !q.socket->connect_to(value_service_address, value_service_port) ||
      !q.socket->send(value_datagram(request)))
    q.socket.reset();
  queries_.push_back(std::move(q));
}

std::string ValueQueries::answer(std::string_view request) {
  for (std::size_t i = next_; i < queries_.size(); ++i) {
    Query& q = queries_[i];
    if (q.request != request) continue;
    next_ = i + 1;
    if (!q.socket) return "";
    // The wait counts from here, as it did when each query went out only
    // when met: a service that answers one query after the other within
    // its time is never cut short.
    const std::optional<std::string> reply =
        q.socket->receive(value_datagram_size, value_reply_timeout(), UdpSocket::FirstStep::look);
    q.socket.reset();
    return reply ? std::string(text_of(*reply)) : std::string();
  }
  return value_query(request);
}

}  // namespace pagewright
