// A word's second hash, which places it in the lookup table and tells most unequal words apart
// there, and the built-in table's entry layout: alone, so that the built-in index's maker shares them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_order.h"

inline uint32_t word_check(std::string_view word) {
  // Eight bytes at a time, the last eight overlapping the ones before, and a short word in two or
  // three loads: this runs once per word of every cover text decoded, and a byte loop or a copy of
  // the tail would cost more than the lookup. Equal words give equal checks; that is all it needs.
  // The loads are little-endian on every machine, so the table is laid out the same everywhere.
  const char* p = word.data();
  size_t n = word.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  if (n >= 8) {
    for (size_t at = 0; at + 8 < n; at += 8) h = (h ^ load_little_endian_64(p + at)) * 0xFF51AFD7ED558CCDull;
    h ^= load_little_endian_64(p + n - 8);
  } else if (n >= 4) {
    h ^= (uint64_t{load_little_endian_32(p)} << 32) | load_little_endian_32(p + n - 4);
  } else if (n > 0) {
    h ^= (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
         (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) | static_cast<unsigned char>(p[n - 1]);
  }
  h *= 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h);
}

// An entry of the built-in lookup table in one 64-bit number, so that the table is half the size
// of one with a pointer and fits the cache better: the top 24 bits of the check (its low bits
// mostly follow from where the entry stands), where the word's text starts in the list, and its
// index plus one (0: a free entry). The maker refuses a list too large for these fields.
inline constexpr int kBuiltinStartBits = 22;
inline constexpr int kBuiltinIndexBits = 18;
inline constexpr uint64_t builtin_check_part(uint32_t check) { return uint64_t{check >> 8} << (kBuiltinStartBits + kBuiltinIndexBits); }
inline constexpr uint64_t pack_builtin_entry(uint32_t check, uint64_t start, uint64_t index) {
  return builtin_check_part(check) | (start << kBuiltinIndexBits) | (index + 1);
}
inline constexpr bool builtin_entry_free(uint64_t entry) { return (entry & ((uint64_t{1} << kBuiltinIndexBits) - 1)) == 0; }
inline constexpr bool builtin_entry_checks(uint64_t entry, uint32_t check) {
  return (entry >> (kBuiltinStartBits + kBuiltinIndexBits)) == (check >> 8);
}
inline constexpr int32_t builtin_entry_index(uint64_t entry) {
  return static_cast<int32_t>(entry & ((uint64_t{1} << kBuiltinIndexBits) - 1)) - 1;
}
inline constexpr uint32_t builtin_entry_start(uint64_t entry) {
  return static_cast<uint32_t>((entry >> kBuiltinIndexBits) & ((uint64_t{1} << kBuiltinStartBits) - 1));
}
