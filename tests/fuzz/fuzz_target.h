// Shared by every fuzz target: the entry point's declaration, and the
// promise check that turns a broken promise into a crash the fuzzer keeps.
//
// A target is one file defining LLVMFuzzerTestOneInput. Linked with a
// fuzzing engine (./run fuzz) it is fuzzed; in the normal build it is
// linked with replay_main.cpp and replays its corpus under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

inline void promise(bool kept, const char* what) {
  if (kept) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits an input at its first zero byte into two parts (a key and a text,
// a path and its arguments, ...); the second is empty without one.
inline std::pair<std::string_view, std::string_view> split_at_zero(std::string_view input) {
  const std::size_t zero = input.find('\0');
  if (zero == std::string_view::npos) return {input, {}};
  return {input.substr(0, zero), input.substr(zero + 1)};
}

}  // namespace fuzzing
