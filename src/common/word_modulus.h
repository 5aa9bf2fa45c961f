// Remainders modulo word_count without a division: every word of a cover text takes one, and a
// hardware division costs more than the rest of placing the word.
#pragma once

#include <cstdint>

__extension__ typedef unsigned __int128 WideProduct;

struct WordModulus {
  uint64_t multiplier;  // 2^64 / divisor, rounded up
  uint32_t divisor;
  uint32_t lift;        // the least multiple of divisor above every keystream value (0 to 32767)
};

inline WordModulus make_word_modulus(uint32_t divisor) {
  return WordModulus{UINT64_MAX / divisor + 1, divisor, divisor * (32768u / divisor + 1)};
}

// x mod divisor, exact for every 32-bit x and every divisor from 1 up.
inline uint32_t remainder_of(uint32_t x, const WordModulus& m) {
  uint64_t low = m.multiplier * x;
  return static_cast<uint32_t>((static_cast<WideProduct>(low) * m.divisor) >> 64);
}
