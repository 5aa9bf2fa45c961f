// Cuts a text held in memory into reads as a line reader with a 4096-byte limit would make them.
// Encoder and decoder both rely on these reads giving every dictionary file the same words.
#include "common/line_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kWindow = 64;

bool is_special(char c) { return c == '\n' || c == '\0' || c == '.'; }

uint64_t special_bits_bytewise(const char* at, size_t count) {
  uint64_t bits = 0;
  for (size_t i = 0; i < count; ++i)
    if (is_special(at[i])) bits |= uint64_t{1} << i;
  return bits;
}

uint64_t special_bits(const char* at, size_t count) {
#if defined(__SSE2__)
  if (count == kWindow) {
    const __m128i feed = _mm_set1_epi8('\n'), zero = _mm_setzero_si128(), stop = _mm_set1_epi8('.');
    uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, zero)),
                                  _mm_cmpeq_epi8(bytes, stop));
      bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hits))) << (16 * part);
    }
    return bits;
  }
#endif
  return special_bits_bytewise(at, count);
}

// Where the next line feed, zero or full stop stands in [at, limit), or limit.
size_t next_special(const char* text, size_t size, size_t at, size_t limit, LineScanner& scanner) {
  while (at < limit) {
    size_t window = at - at % kWindow;
    if (window != scanner.window) {
      scanner.window = window;
      scanner.specials = special_bits(text + window, size - window < kWindow ? size - window : kWindow);
    }
    uint64_t ahead = scanner.specials >> (at - window);
    if (ahead != 0) {
      size_t found = at + static_cast<size_t>(__builtin_ctzll(ahead));
      return found < limit ? found : limit;
    }
    at = window + kWindow;
  }
  return limit;
}

}  // namespace

// Only the line feed, the first zero and a full stop before it matter in a read, so the search
// jumps from one of those bytes to the next through bit masks of 64 bytes at a time: a word list
// line is a dozen bytes, too short for byte loops or library searches to pay.
bool next_line_read(const char* text, size_t size, size_t& position, LineRead& line, LineScanner& scanner) {
  if (position >= size) return false;
  size_t limit = size - position < kLineReadLimit ? size : position + kLineReadLimit;
  line.begin = position;
  line.text_end = limit;
  line.end = limit;
  line.full_stop = false;
  bool text_ended = false;
  for (size_t at = next_special(text, size, position, limit, scanner); at < limit;
       at = next_special(text, size, at + 1, limit, scanner)) {
    char c = text[at];
    if (c == '\n') {
      line.end = at + 1;
      if (!text_ended) line.text_end = at + 1;
      break;
    }
    if (text_ended) continue;
    if (c == '.') {
      line.full_stop = true;
    } else {
      line.text_end = at;
      text_ended = true;
    }
  }
  position = line.end;
  return true;
}
