// The bit masks behind the line reads: which bytes of a 64-byte window are line feeds, zeros or
// full stops, sixteen bytes at a compare where the machine has SSE2.
#include "common/line_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kWindow = 64;

bool is_special(char c) { return c == '\n' || c == '\0' || c == '.'; }

}  // namespace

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
