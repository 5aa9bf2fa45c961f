// Finding where a word of cover text ends: the first byte that is not a word byte, sixteen bytes
// at a compare where the machine has SSE2, a byte at a time elsewhere; both give the same answer.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cover/delimiters.h"

// Bit i is set when byte i of the sixteen is not a word byte (a delimiter, a line end or a zero).
inline uint32_t word_stop_bits_bytewise(const unsigned char* at) {
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i)
    if (kCoverByteClass[at[i]] != CoverByte::Word) bits |= uint32_t{1} << i;
  return bits;
}

inline uint32_t word_stop_bits(const unsigned char* at) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Pairs of delimiters one bit apart are caught by one compare with that bit set: ' ' and '!',
  // '(' and ')', ',' and '.', ':' and ';', and '[' with '{', ']' with '}' (32 apart).
  __m128i low1 = _mm_or_si128(bytes, _mm_set1_epi8(1));
  __m128i low2 = _mm_or_si128(bytes, _mm_set1_epi8(2));
  __m128i bit5 = _mm_or_si128(bytes, _mm_set1_epi8(32));
  __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(low1, _mm_set1_epi8('!')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(low1, _mm_set1_epi8(')')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(low2, _mm_set1_epi8('.')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(low1, _mm_set1_epi8(';')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('?')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('`')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bit5, _mm_set1_epi8('{')));
  hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bit5, _mm_set1_epi8('}')));
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
#else
  return word_stop_bits_bytewise(at);
#endif
}

// The position of the first byte at or after `at` that is not a word byte. The text must hold
// such a byte (an input block ends in a zero) and sixteen readable bytes behind it.
inline size_t word_end(const unsigned char* text, size_t at) {
  for (;; at += 16) {
    uint32_t bits = word_stop_bits(text + at);
    if (bits != 0) return at + static_cast<size_t>(__builtin_ctz(bits));
  }
}

inline size_t word_end_bytewise(const unsigned char* text, size_t at) {
  while (kCoverByteClass[text[at]] == CoverByte::Word) ++at;
  return at;
}
