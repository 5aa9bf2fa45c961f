// Cuts a text held in memory into reads as a line reader with a 4096-byte limit would make them.
// Encoder and decoder both rely on these reads giving every dictionary file the same words.
#include "common/line_buffer.h"

#include <cstring>

bool next_line_read(const char* text, size_t size, size_t& position, LineRead& line) {
  if (position >= size) return false;
  size_t limit = size - position < kLineReadLimit ? size - position : kLineReadLimit;
  const char* start = text + position;
  const void* feed = std::memchr(start, '\n', limit);
  size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) + 1 : limit;
  const void* zero = std::memchr(start, '\0', length);
  line.begin = position;
  line.text_end = zero ? position + static_cast<size_t>(static_cast<const char*>(zero) - start)
                       : position + length;
  position += length;
  return true;
}
