// Remainders modulo word_count without a division: every word of a cover text takes one, and a
// hardware division costs more than the rest of placing the word.
#pragma once

#include <cstdint>

struct WordModulus {
  uint64_t multiplier;  // 2^64 / divisor, rounded up
  uint32_t divisor;
  uint32_t lift;        // the least multiple of divisor above every keystream value (0 to 32767)
};

inline WordModulus make_word_modulus(uint32_t divisor) {
  return WordModulus{UINT64_MAX / divisor + 1, divisor, divisor * (32768u / divisor + 1)};
}

// The upper 64 bits of a * b, from 32-bit halves: the way on machines without a 128-bit product
// (i386, armhf). Exact: the middle sum stays below 2^64.
inline uint64_t high_product_by_halves(uint64_t a, uint32_t b) {
  uint64_t upper = (a >> 32) * b;
  uint64_t lower = (a & 0xFFFFFFFFu) * b;
  return (upper + (lower >> 32)) >> 32;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 WideProduct;

inline uint64_t high_product(uint64_t a, uint32_t b) {
  return static_cast<uint64_t>((static_cast<WideProduct>(a) * b) >> 64);
}
#else
inline uint64_t high_product(uint64_t a, uint32_t b) { return high_product_by_halves(a, b); }
#endif

// x mod divisor, exact for every 32-bit x and every divisor from 1 up.
inline uint32_t remainder_of(uint32_t x, const WordModulus& m) {
  uint64_t low = m.multiplier * x;
  return static_cast<uint32_t>(high_product(low, m.divisor));
}
