// Cuts a text held in memory into reads as a line reader with a 4096-byte limit would make them.
// Encoder and decoder both rely on these reads giving every dictionary file the same words.
#include "common/line_buffer.h"

#include <array>
#include <cstdint>

namespace {

enum : uint8_t { kPlain, kStop, kZero, kFeed };

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> classes{};
  classes[static_cast<unsigned char>('.')] = kStop;
  classes[0] = kZero;
  classes[static_cast<unsigned char>('\n')] = kFeed;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = make_classes();

}  // namespace

// One pass over the bytes finds the line feed, the first zero and any full stop before it: a word
// list line is a dozen bytes, too short for three searches to pay.
bool next_line_read(const char* text, size_t size, size_t& position, LineRead& line) {
  if (position >= size) return false;
  size_t limit = size - position < kLineReadLimit ? size : position + kLineReadLimit;
  line.begin = position;
  line.text_end = limit;
  line.end = limit;
  line.full_stop = false;
  bool text_ended = false;
  for (size_t at = position; at < limit; ++at) {
    uint8_t kind = kClasses[static_cast<unsigned char>(text[at])];
    if (kind == kPlain) continue;
    if (kind == kFeed) {
      line.end = at + 1;
      if (!text_ended) line.text_end = at + 1;
      break;
    }
    if (text_ended) continue;
    if (kind == kStop) {
      line.full_stop = true;
    } else {
      line.text_end = at;
      text_ended = true;
    }
  }
  position = line.end;
  return true;
}
