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

// The bits of the line feeds, zeros and full stops among count (at most 64) bytes at at.
uint64_t special_bits(const char* at, size_t count);
// The same bits a byte at a time: the way on machines without SSE2, and the fast path's check.
uint64_t special_bits_bytewise(const char* at, size_t count);

// Where the next line feed, zero or full stop stands in [at, limit), or limit.
inline size_t next_special(const char* text, size_t size, size_t at, size_t limit, LineScanner& scanner) {
  constexpr size_t kWindow = 64;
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

// Takes the next read from text[position..size); false when nothing is left. Only the line feed,
// the first zero and a full stop before it matter in a read, so the search jumps from one of those
// bytes to the next through bit masks of 64 bytes at a time: a word list line is a dozen bytes,
// too short for byte loops or library searches to pay. Inline: it runs once per dictionary line.
inline bool next_line_read(const char* text, size_t size, size_t& position, LineRead& line, LineScanner& scanner) {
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
