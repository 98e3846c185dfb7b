// Jobs their modem sent in part, held until the modem's sent and failure
// logs account for each of their numbers (or a wait is over): then each
// outbox row says whether its number was sent, and a share of a bulk send
// hands the numbers not sent to another modem once.
#pragma once

#include "store.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sms_server {

class PartSends {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the logs may lag behind the job's result.
  static constexpr std::chrono::milliseconds log_wait{3000};

  // The job ended in part at modem (1 to 8).
  void add(std::uint32_t job, int modem, Clock::time_point now);
  bool waiting() const { return held_.empty() == false; }
  // Settles what can be: the lines for the system log.
  std::vector<std::string> settle(Store& store, Clock::time_point now);

 private:
  struct Held {
    std::uint32_t job = 0;
    int modem = 0;
    Clock::time_point until;
  };
  std::vector<Held> held_;
};

}  // namespace sms_server
