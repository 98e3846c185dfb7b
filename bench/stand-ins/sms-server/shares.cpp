/*
 * Reads the modems' states into weights and divides a count of numbers by them; neither function
 * keeps any state.
 */
#include "shares.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace sms_server {

// 10 numbers by weights 2, 1, 0: the whole parts are 6, 3 and 0 with remainders 2, 1 and 0, the
// one left over goes to the first, and the result is 7, 3.
std::vector<std::size_t> split_shares(std::size_t numbers, const std::vector<unsigned>& weights) {
  std::uint64_t total = 0;
  for (unsigned w : weights) total += w;
  // This also keeps the divisions below from dividing by 0.
  if (total == 0 || numbers == 0) return {numbers};
  // Largest remainder: each modem its whole part, the rest one by one to
  // the largest remainders (the first modem on a tie).
  std::vector<std::size_t> shares(weights.size());
  std::vector<std::uint64_t> remainder(weights.size());
  std::size_t given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    shares[i] = std::size_t(std::uint64_t(numbers) * weights[i] / total);
    remainder[i] = std::uint64_t(numbers) * weights[i] % total;
    given += shares[i];
  }
  while (given < numbers) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < weights.size(); ++i)
      if (remainder[i] > remainder[best]) best = i;
    ++shares[best];
    // Cleared so that the next number left over goes to another modem.
    remainder[best] = 0;
    ++given;
  }
  std::vector<std::size_t> out;
  for (std::size_t s : shares)
    if (s > 0) out.push_back(s);
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

std::vector<unsigned> modem_weights(std::string_view state_text, int modems) {
  std::vector<unsigned> weights(std::size_t(modems < 0 ? 0 : modems), 0);
  while (!state_text.empty()) {
    const std::size_t nl = state_text.find('\n');
    const std::string line(state_text.substr(0, nl));
    state_text.remove_prefix(nl == std::string_view::npos ? state_text.size() : nl + 1);
    unsigned index = 0;
    char state[16] = {};
    // The width 15 leaves room for the closing zero in state. Lines without both fields, or with
    // an index past the modems, are passed over.
    if (std::sscanf(line.c_str(), "%u %15s", &index, state) != 2 || index >= weights.size()) continue;
    const std::string_view st = state;
    weights[index] = st == "free" ? 2 : st == "busy" ? 1 : 0;
  }
  return weights;
}

}  // namespace sms_server
