// The character sets of the dictionary: letters, upper- and lowercase, over Latin-1, and the ASCII
// classes. Each set is a 32-byte table in which byte c is bit 0x80 >> (c % 8) of table byte c / 8.
// A word's first character and its capital: a UTF-8 character by Unicode, a single byte by Latin-1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using CharSet = std::array<uint8_t, 32>;

extern const CharSet kLetterSet;
extern const CharSet kUpperSet;
extern const CharSet kLowerSet;

inline bool in_set(const CharSet& set, unsigned char c) { return (set[c / 8] & (0x80 >> (c % 8))) != 0; }

// ASCII classes as the standard library's default locale has them; no byte above 0x7F belongs.
inline bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
inline bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// The first letter of a capitalised word: a lowercase letter becomes its uppercase partner;
// 0xDF and 0xFF, which have none, and every other byte stay as they are.
unsigned char capitalise(unsigned char c);

// Whether a word begins with a capital: a first character in UTF-8 when Unicode classes it as an
// uppercase or titlecase letter, else a first byte in the upper set. The word is zero-terminated,
// so the empty word's first byte is its zero, which is no capital.
[[gnu::cold]] bool begins_with_capital_beyond_ascii(const char* word, size_t length);
inline bool begins_with_capital(const char* word, size_t length) {
  unsigned char first = static_cast<unsigned char>(word[0]);
  return first < 0x80 ? in_set(kUpperSet, first) : begins_with_capital_beyond_ascii(word, length);
}
// Capitalises a word's first character in place. A UTF-8 character becomes its capital only when
// that takes as many bytes, so no sequence is ever broken; a single byte follows capitalise.
void capitalise_first(char* word, size_t length);
