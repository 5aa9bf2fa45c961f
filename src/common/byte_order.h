// Multi-byte values read from bytes in the order the data has, not the order the machine has.
// Assembled from single bytes, each compiles to one load (and a byte swap where needed) in GCC and clang,
// once inlined: the little-endian loads are always inlined, since the decoder's hot loop makes several a word.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint64_t load_big_endian_64(const unsigned char* p) {
  return (uint64_t{p[0]} << 56) | (uint64_t{p[1]} << 48) | (uint64_t{p[2]} << 40) | (uint64_t{p[3]} << 32) |
         (uint64_t{p[4]} << 24) | (uint64_t{p[5]} << 16) | (uint64_t{p[6]} << 8) | uint64_t{p[7]};
}

[[gnu::always_inline]] inline uint64_t load_little_endian_64(const unsigned char* p) {
  return uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 24) |
         (uint64_t{p[4]} << 32) | (uint64_t{p[5]} << 40) | (uint64_t{p[6]} << 48) | (uint64_t{p[7]} << 56);
}

[[gnu::always_inline]] inline uint32_t load_little_endian_32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void store_big_endian_64(char* p, uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(value >> (56 - 8 * i));
}

[[gnu::always_inline]] inline uint64_t load_little_endian_64(const char* p) {
  return load_little_endian_64(reinterpret_cast<const unsigned char*>(p));
}
[[gnu::always_inline]] inline uint32_t load_little_endian_32(const char* p) {
  return load_little_endian_32(reinterpret_cast<const unsigned char*>(p));
}
