// The run's data streams: an input block that bytes are fed into, and an output block whose full
// blocks go to a write callback or wait in memory until taken. Every failure is kept for the caller.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline constexpr size_t kStreamBlockSize = 256 * 1024;
// A fed run's blocks start this small and grow (doubling) to kStreamBlockSize as pieces need it,
// so that a small text costs small blocks, taken from the heap rather than mapped and unmapped.
inline constexpr size_t kFirstStreamBlockSize = 16 * 1024;
// Writers may put this many bytes past what they asked room for (a word copied in 16-byte steps).
inline constexpr size_t kStreamSlack = 64;

// Puts up to room bytes at into and sets *got (0: the end); returns 0 or an errno value.
using StreamReadFn = int (*)(void* context, void* into, size_t room, size_t* got);
// Takes all size bytes and returns 0, or returns an errno value.
using StreamWriteFn = int (*)(void* context, const char* bytes, size_t size);

struct InputStream {
  // Where refill_input reads from, for the runs that pull their input; a run fed by its caller
  // leaves it unset and puts bytes in the block itself (take_input).
  StreamReadFn source = nullptr;
  void* source_context = nullptr;
  const char* name = "-";
  std::unique_ptr<unsigned char[]> block;
  size_t capacity = 0;  // the bytes of input the block holds (a zero and the slack come behind)
  size_t size = 0;
  size_t position = 0;
  bool at_end = false;
  int error = 0;  // errno of a failed read; 0 when none
};

struct OutputStream {
  // Where full blocks go; unset, they wait in pending until taken.
  StreamWriteFn sink = nullptr;
  void* sink_context = nullptr;
  const char* name = "-";
  std::unique_ptr<char[]> block;
  size_t capacity = 0;  // the bytes the block holds before it is handed on (the slack comes behind)
  size_t used = 0;
  int error = 0;  // errno of a failed write; 0 when none
  std::vector<char> pending;
  size_t pending_taken = 0;  // bytes of pending already taken
};

// Reads the next block from the source; false at the end of the input or after a read error.
bool refill_input(InputStream& in);
// Moves the unread bytes to the block's front, then copies as many of the n bytes behind them as
// fit, growing the block towards kStreamBlockSize for them; returns how many were taken. The block
// ends in a zero byte afterwards, and the slack behind it is zero.
size_t take_input(InputStream& in, const void* bytes, size_t n);

// Makes room for n more bytes (n at most kStreamBlockSize), growing the block or handing it on,
// and returns where they go.
char* make_output_room(OutputStream& out, size_t n);
inline char* output_room(OutputStream& out, size_t n) {
  if (out.used + n <= out.capacity) return out.block.get() + out.used;
  return make_output_room(out, n);
}
void write_output(OutputStream& out, const char* bytes, size_t n);
inline void write_output_byte(OutputStream& out, char byte) {
  *output_room(out, 1) = byte;
  out.used++;
}

// Hands the buffered bytes on; false when this or an earlier write failed.
bool flush_output(OutputStream& out);
// The bytes waiting in pending, and taking up to room of them.
size_t pending_output(const OutputStream& out);
size_t take_output(OutputStream& out, void* into, size_t room);
// Forgets every byte not handed on yet: those in the block and those pending.
void drop_output(OutputStream& out);

// A stream made new for another run takes over the blocks of the old one, emptied, so that a run
// started again allocates nothing.
void keep_stream_blocks(InputStream& into, InputStream& from);
void keep_stream_blocks(OutputStream& into, OutputStream& from);

// "input file NAME" or "standard input", and the like, for messages.
std::string input_label(const InputStream& in);
std::string output_label(const OutputStream& out);
std::string input_label(const char* name);
std::string output_label(const char* name);
