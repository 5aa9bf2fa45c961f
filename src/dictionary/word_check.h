// A word's second hash, which places it in the lookup table and tells most unequal words apart
// there, and the built-in table's entry layout: alone, so that the built-in index's maker shares them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_order.h"

// The low k bytes of a little-endian load, for k from 0 to 8: no shift by 64 is needed.
inline constexpr uint64_t kKeptBytes[9] = {0,
                                            0xFFull,
                                            0xFFFFull,
                                            0xFFFFFFull,
                                            0xFFFFFFFFull,
                                            0xFFFFFFFFFFull,
                                            0xFFFFFFFFFFFFull,
                                            0xFFFFFFFFFFFFFFull,
                                            ~0ull};

// The check from the word's bytes in eight-byte pieces, the last one filled up with zeros. It runs
// once per word of every cover text decoded, so a word of up to sixteen bytes, most of them, takes
// two loads and no branch: the pieces' lengths come from the word's by a table, not by tests.
// Equal words give equal checks; that is all it needs. The loads are little-endian on every
// machine, so the table is laid out the same everywhere.
inline uint32_t mix_word_check(uint64_t h) {
  h *= 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h);
}

// The bytes of the first two eight-byte pieces that a word of n bytes holds, for n from 0 to 16
// (a longer word fills both): one table row a length, so that the masks cost one clamp.
struct FirstPieces {
  uint64_t first;
  uint64_t second;
};
inline constexpr FirstPieces kFirstPieces[17] = {
    {kKeptBytes[0], 0}, {kKeptBytes[1], 0}, {kKeptBytes[2], 0}, {kKeptBytes[3], 0}, {kKeptBytes[4], 0},
    {kKeptBytes[5], 0}, {kKeptBytes[6], 0}, {kKeptBytes[7], 0}, {~0ull, 0},          {~0ull, kKeptBytes[1]},
    {~0ull, kKeptBytes[2]}, {~0ull, kKeptBytes[3]}, {~0ull, kKeptBytes[4]}, {~0ull, kKeptBytes[5]},
    {~0ull, kKeptBytes[6]}, {~0ull, kKeptBytes[7]}, {~0ull, ~0ull}};

inline const FirstPieces& first_pieces(size_t n) { return kFirstPieces[n < 16 ? n : 16]; }

// For a word with sixteen readable bytes from its start and eight past its end (a word in an input
// block, with its slack).
inline uint32_t padded_word_check(const char* p, size_t n) {
  // The masks come from the length by a table, not by branches: half the words are shorter than
  // eight bytes, at random.
  const FirstPieces& kept = first_pieces(n);
  uint64_t h = (0x9E3779B97F4A7C15ull ^ n) ^ (load_little_endian_64(p) & kept.first);
  h = h * 0xFF51AFD7ED558CCDull ^ (load_little_endian_64(p + 8) & kept.second);
  for (size_t at = 16; at < n; at += 8)
    h = h * 0xFF51AFD7ED558CCDull ^ (load_little_endian_64(p + at) & kKeptBytes[n - at < 8 ? n - at : 8]);
  return mix_word_check(h);
}

// The same check for any word: the piece that would run past its end is copied out first.
inline uint64_t word_check_piece(const char* p, size_t n, size_t at) {
  if (at >= n) return 0;
  if (n - at >= 8) return load_little_endian_64(p + at);
  unsigned char piece[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; at + i < n; ++i) piece[i] = static_cast<unsigned char>(p[at + i]);
  return load_little_endian_64(piece);
}

inline uint32_t word_check(std::string_view word) {
  const char* p = word.data();
  size_t n = word.size();
  uint64_t h = (0x9E3779B97F4A7C15ull ^ n) ^ word_check_piece(p, n, 0);
  h = h * 0xFF51AFD7ED558CCDull ^ word_check_piece(p, n, 8);
  for (size_t at = 16; at < n; at += 8) h = h * 0xFF51AFD7ED558CCDull ^ word_check_piece(p, n, at);
  return mix_word_check(h);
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
