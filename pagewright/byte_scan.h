// Sixteen bytes compared at once, and the positions of the bytes found: the
// compiler's vector types, with the processor's byte mask where it has one
// and plain code elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagewright::byte_scan {

inline constexpr std::size_t width = 16;
using Bytes16 = unsigned char __attribute__((vector_size(width)));

inline Bytes16 load(const char* bytes) {
  Bytes16 v;
  __builtin_memcpy(&v, bytes, sizeof v);
  return v;
}

// Bit i set where byte i of hits (the result of vector comparisons) is set.
inline unsigned hit_bits(Bytes16 hits) {
#if defined(__SSE2__)
  __m128i m;
  __builtin_memcpy(&m, &hits, sizeof m);
  return unsigned(_mm_movemask_epi8(m));
#else
  unsigned bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= (hits[i] != 0 ? 1u : 0u) << i;
  return bits;
#endif
}

// The hit bits of the bytes from at to the end of bytes (fewer than width
// of them): the last width bytes are compared when there are that many,
// else a copy padded with pad (a byte that hits nothing).
template <typename Hits>
unsigned tail_hit_bits(const char* bytes, std::size_t size, std::size_t at, char pad, Hits hits) {
  const std::size_t left = size - at;
  if (size >= width) return hit_bits(hits(load(bytes + size - width))) >> (width - left);
  char padded[width];
  __builtin_memset(padded, pad, sizeof padded);
  __builtin_memcpy(padded, bytes + at, left);
  return hit_bits(hits(load(padded)));
}

}  // namespace pagewright::byte_scan
