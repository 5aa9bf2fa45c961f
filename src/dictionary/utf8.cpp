// Well-formed UTF-8 is the shortest form of a code point up to U+10FFFF that is not a surrogate.
// The Unicode classes are looked up by binary search, except that the letters of the two-byte
// characters (Latin, Greek, Cyrillic, Hebrew, Arabic...) come from a bit table made at compile time.
#include "dictionary/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dictionary/unicode_tables.h"

namespace {

constexpr char32_t kSmallCodes = 0x800;

constexpr std::array<uint64_t, kSmallCodes / 64> make_small_letters() {
  std::array<uint64_t, kSmallCodes / 64> bits{};
  for (const CodeRange& range : kUnicodeLetters)
    for (char32_t c = range.first; c <= range.last && c < kSmallCodes; ++c) bits[c / 64] |= uint64_t{1} << (c % 64);
  return bits;
}

constexpr std::array<uint64_t, kSmallCodes / 64> kSmallLetters = make_small_letters();

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A lead byte and fewer continuation bytes than it needs, with nothing after them: a file cut off
// in the middle of its last character.
bool is_cut_sequence(const unsigned char* text, size_t size) {
  unsigned char lead = text[0];
  size_t needed = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (size >= needed) return false;
  for (size_t i = 1; i < size; ++i)
    if (!is_continuation(text[i])) return false;
  return true;
}

// The range holding code, or nullptr: the last range that starts at or below it, if it reaches it.
template <typename Range>
const Range* range_of(const Range* ranges, size_t count, char32_t code) {
  const Range* after = std::upper_bound(ranges, ranges + count, code,
                                        [](char32_t c, const Range& range) { return c < range.first; });
  if (after == ranges) return nullptr;
  const Range* range = after - 1;
  return code <= range->last ? range : nullptr;
}

template <typename Range>
bool on_step(const Range& range, char32_t code) {
  return (code - range.first) % static_cast<char32_t>(range.step) == 0;
}

}  // namespace

bool is_utf8_text(const unsigned char* text, size_t size) {
  bool multi_byte = false;
  size_t at = 0;
  while (at < size) {
    // Prose is mostly ASCII: sixteen bytes at a time while none is above 0x7F.
    if (size - at >= 16) {
      uint64_t halves[2];
      std::memcpy(halves, text + at, 16);
      if (((halves[0] | halves[1]) & 0x8080808080808080ULL) == 0) {
        at += 16;
        continue;
      }
    }
    if (text[at] < 0x80) {
      ++at;
      continue;
    }
    char32_t code;
    size_t length = utf8_sequence(text + at, size - at, code);
    if (length == 0) return is_cut_sequence(text + at, size - at) && multi_byte;
    multi_byte = true;
    at += length;
  }
  return multi_byte;
}

size_t utf8_encode(char32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t i = length - 1; i > 0; --i, code >>= 6) out[i] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  out[0] = static_cast<unsigned char>(kLeads[length] | code);
  return length;
}

bool is_unicode_letter(char32_t code) {
  if (code < kSmallCodes) return (kSmallLetters[code / 64] >> (code % 64)) & 1;
  return range_of(kUnicodeLetters, std::size(kUnicodeLetters), code) != nullptr;
}

bool is_unicode_capital(char32_t code) {
  const SteppedRange* range = range_of(kUnicodeCapitals, std::size(kUnicodeCapitals), code);
  return range != nullptr && on_step(*range, code);
}

char32_t unicode_capital(char32_t code) {
  const CapitalRun* run = range_of(kUnicodeCapitalRuns, std::size(kUnicodeCapitalRuns), code);
  if (run == nullptr || !on_step(*run, code)) return code;
  return static_cast<char32_t>(static_cast<int32_t>(code) + run->distance);
}
