// The shares of a bulk send: how many numbers each modem's job gets. Pure.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sms_server {

// How many numbers each modem's job of a bulk send gets: numbers shared in
// proportion to the weights (one a modem, 0 for a modem that takes
// nothing), largest first; shares of 0 are left out. No weight above 0:
// one share of all. Pure.
std::vector<std::size_t> split_shares(std::size_t numbers, const std::vector<unsigned>& weights);

// What each modem is free to do, from the load distributor's state file
// ("<index> <free|busy|unknown> ..." lines): a free modem 2, a busy one 1
// (it takes its share once its current job is done), one whose daemon has
// not said free 0. Pure.
std::vector<unsigned> modem_weights(std::string_view state_text, int modems);

}  // namespace sms_server
