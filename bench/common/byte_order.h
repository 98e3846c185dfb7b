// The byte order of the programs under test. Integers inside the
// appliance's binary files (pid records, session records, API status
// records, job files, counters, reply-file lengths, the encoding hint) are
// in the order of the processor that runs pagewright and mdmrelay: this
// build's own, or, in a pass against a cross build (./run test --target),
// the target's (big-endian on the appliance). Every fixture and stand-in
// that writes or reads one of those files goes through these functions;
// none spells out the bytes of one order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace bench {

#ifdef GW_PROGRAMS_BIG_ENDIAN
inline constexpr std::endian programs_byte_order = GW_PROGRAMS_BIG_ENDIAN ? std::endian::big : std::endian::little;
#else
inline constexpr std::endian programs_byte_order = std::endian::native;
#endif

// value as the programs store it: sizeof(T) bytes.
template <typename T>
std::string int_bytes(T value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  std::uint64_t u = static_cast<U>(value);
  std::string bytes(sizeof(T), '\0');
  for (std::size_t i = 0; i < sizeof(T); ++i, u >>= 8) {
    const std::size_t at = programs_byte_order == std::endian::big ? sizeof(T) - 1 - i : i;
    bytes[at] = static_cast<char>(u & 0xFF);
  }
  return bytes;
}

// Writes value over bytes[at .. at+sizeof(T)), growing bytes with zero
// bytes where it is shorter.
template <typename T>
void put_int(std::string& bytes, std::size_t at, T value) {
  if (bytes.size() < at + sizeof(T)) bytes.resize(at + sizeof(T), '\0');
  bytes.replace(at, sizeof(T), int_bytes(value));
}

// The same into a raw buffer (a shared-memory segment, a record array)
// that holds sizeof(T) bytes at p.
template <typename T>
void put_int(void* p, T value) {
  const std::string b = int_bytes(value);
  auto* out = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < b.size(); ++i) out[i] = static_cast<unsigned char>(b[i]);
}

// The integer of type T stored at bytes[at]; 0 where bytes is too short.
template <typename T>
T int_at(std::string_view bytes, std::size_t at = 0) {
  static_assert(std::is_integral_v<T>);
  if (bytes.size() < at + sizeof(T)) return 0;
  std::uint64_t u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    const std::size_t from = programs_byte_order == std::endian::big ? i : sizeof(T) - 1 - i;
    u = (u << 8) | static_cast<unsigned char>(bytes[at + from]);
  }
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(u));
}

}  // namespace bench
