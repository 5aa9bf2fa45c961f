// The three letter tables, built once at compile time from their ranges.
// Latin-1 0xD7 and 0xF7 (the multiplication and division signs) are not letters.
#include "dictionary/char_sets.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "dictionary/utf8.h"

namespace {

using Range = std::pair<int, int>;

// Both ends of a range belong to the set. The counter is an int so that a range ending at 0xFF can
// stop: an unsigned char would wrap to 0 and loop forever. 0x41 sets bit 0x40 of table byte 8.
constexpr CharSet make_set(std::initializer_list<Range> ranges) {
  CharSet set{};
  for (const Range& range : ranges)
    for (int c = range.first; c <= range.second; ++c) set[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  return set;
}

}  // namespace

const CharSet kUpperSet = make_set({{0x41, 0x5A}, {0xC0, 0xD6}, {0xD8, 0xDE}});
const CharSet kLowerSet = make_set({{0x61, 0x7A}, {0xDF, 0xF6}, {0xF8, 0xFF}});
const CharSet kLetterSet =
    make_set({{0x41, 0x5A}, {0xC0, 0xD6}, {0xD8, 0xDE}, {0x61, 0x7A}, {0xDF, 0xF6}, {0xF8, 0xFF}});

unsigned char capitalise(unsigned char c) {
  if (c < 0x80) return is_ascii_lower(c) ? static_cast<unsigned char>(c - 32) : c;
  // Subtracting 32 from these two would give 0xBF, no letter, and 0xDF, itself lowercase. The set
  // test also keeps 0xF7 from becoming 0xD7.
  if (!in_set(kLowerSet, c) || c == 0xDF || c == 0xFF) return c;
  return static_cast<unsigned char>(c - 32);
}

bool begins_with_capital_beyond_ascii(const char* word, size_t length) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(word);
  char32_t code;
  // A length of 0 means no well-formed sequence starts here, so the byte is judged as Latin-1.
  if (utf8_sequence(text, length, code) > 0) return is_unicode_capital(code);
  return in_set(kUpperSet, text[0]);
}

void capitalise_first(char* word, size_t length) {
  if (length == 0) return;
  unsigned char* text = reinterpret_cast<unsigned char*>(word);
  char32_t code;
  size_t sequence = utf8_sequence(text, length, code);
  if (sequence == 0) {
    text[0] = capitalise(text[0]);
    return;
  }
  unsigned char capital[4];
  if (utf8_encode(unicode_capital(code), capital) == sequence) std::memcpy(text, capital, sequence);
}
