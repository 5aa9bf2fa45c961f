// The line-reading rule of the dictionary: one read takes a line up to and including its line feed,
// but never more than 4096 bytes, so a longer line is read in parts that each count as a line.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kLineReadLimit = 4096;

// One read of a line from a text held in memory. Its text ends at its first zero byte, as a
// zero-terminated string read from the line would.
struct LineRead {
  size_t begin;
  size_t text_end;
  size_t end;      // where the next read starts
  bool full_stop;  // the text holds a "."
};

// Where the line feeds, zeros and full stops of one 64-byte window of the text stand, one bit a
// byte: reads go through a text in order, so a window serves several reads.
struct LineScanner {
  size_t window = SIZE_MAX;
  uint64_t specials = 0;
};

// Takes the next read from text[position..size); false when nothing is left.
bool next_line_read(const char* text, size_t size, size_t& position, LineRead& line, LineScanner& scanner);
