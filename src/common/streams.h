// The run's data streams: large-block reading and writing with every failure kept for the caller.
// A stream named "-" is standard input or standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

inline constexpr size_t kStreamBlockSize = 256 * 1024;
// Writers may put this many bytes past what they asked room for (a word copied in 16-byte steps).
inline constexpr size_t kStreamSlack = 64;

struct InputStream {
  FILE* file = stdin;
  const char* name = "-";
  std::unique_ptr<unsigned char[]> block;
  size_t size = 0;
  size_t position = 0;
  bool at_end = false;
  int error = 0;  // errno of a failed read; 0 when none
};

struct OutputStream {
  FILE* file = stdout;  // nullptr once closed
  const char* name = "-";
  std::unique_ptr<char[]> block;
  size_t used = 0;
  int error = 0;  // errno of a failed write, flush or close; 0 when none
};

// Reads the next block; false at the end of the input or after a read error (error set).
bool refill_input(InputStream& in);

// Makes room for n more bytes (n at most kStreamBlockSize) and returns where they go.
char* make_output_room(OutputStream& out, size_t n);
inline char* output_room(OutputStream& out, size_t n) {
  if (out.block && out.used + n <= kStreamBlockSize) return out.block.get() + out.used;
  return make_output_room(out, n);
}
void write_output(OutputStream& out, const char* bytes, size_t n);
inline void write_output_byte(OutputStream& out, char byte) {
  *output_room(out, 1) = byte;
  out.used++;
}

// Hands the buffered bytes to the file; false when this or an earlier write failed.
bool flush_output(OutputStream& out);
// Flushes and closes the file (standard output included), then forgets it; false on any failure,
// and false for a stream already closed.
bool close_output(OutputStream& out);

// "input file NAME" or "standard input", and the like, for messages.
std::string input_label(const InputStream& in);
std::string output_label(const OutputStream& out);
