// Block reading and writing of the data streams, keeping errno of the first failure.
// Nothing here prints: the caller turns a failure into its one message.
#include "common/streams.h"

#include "common/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Behind the input a block holds comes the zero that ends it, so that scanners stop at it without
// testing for the end at every byte, and slack, so that the decoder may compare a word eight bytes
// and look for its end sixteen bytes at a time past the zero. Only that zero and the slack are
// written before anything reads them; the rest of the block is filled before it is read.
void end_input(InputStream& in) { std::memset(in.block.get() + in.size, 0, 1 + kStreamSlack); }

// Makes the block hold capacity bytes of input, keeping those it holds.
void grow_input_block(InputStream& in, size_t capacity) {
  std::unique_ptr<unsigned char[]> bigger(new unsigned char[capacity + 1 + kStreamSlack]);
  if (in.size > 0) std::memcpy(bigger.get(), in.block.get(), in.size);
  in.block = std::move(bigger);
  in.capacity = capacity;
}

// The size a block grows to for wanted bytes: doubling from the first size, at most a whole block.
size_t grown_capacity(size_t capacity, size_t wanted) {
  size_t grown = capacity == 0 ? kFirstStreamBlockSize : capacity;
  while (grown < wanted && grown < kStreamBlockSize) grown *= 2;
  return std::min(grown, kStreamBlockSize);
}

}  // namespace

bool refill_input(InputStream& in) {
  if (in.at_end) return false;
  // A pulled input is read in whole blocks, so that blocks are cut where they always were.
  if (in.capacity < kStreamBlockSize) grow_input_block(in, kStreamBlockSize);
  in.position = 0;
  in.size = 0;
  if (in.source == nullptr) {
    in.at_end = true;
    end_input(in);
    return false;
  }
  // Reads until the block is full or the source ends, whatever sizes the source hands out.
  while (in.size < kStreamBlockSize) {
    size_t got = 0;
    int error = in.source(in.source_context, in.block.get() + in.size, kStreamBlockSize - in.size, &got);
    if (error != 0) {
      in.error = error;
      in.at_end = true;
      in.size = 0;
      end_input(in);
      return false;
    }
    if (got == 0) break;
    in.size += got;
  }
  end_input(in);
  if (in.size == 0) {
    in.at_end = true;
    return false;
  }
  return true;
}

size_t take_input(InputStream& in, const void* bytes, size_t n) {
  if (in.position > 0) {
    std::memmove(in.block.get(), in.block.get() + in.position, in.size - in.position);
    in.size -= in.position;
    in.position = 0;
  }
  size_t wanted = in.size + n;
  if (!in.block || (wanted > in.capacity && in.capacity < kStreamBlockSize))
    grow_input_block(in, grown_capacity(in.capacity, wanted));
  size_t take = std::min(n, in.capacity - in.size);
  if (take > 0) std::memcpy(in.block.get() + in.size, bytes, take);
  in.size += take;
  end_input(in);
  return take;
}

bool flush_output(OutputStream& out) {
  if (out.error != 0) return false;
  if (out.used == 0) return true;
  if (out.sink != nullptr) {
    out.error = out.sink(out.sink_context, out.block.get(), out.used);
  } else {
    if (out.pending_taken == out.pending.size()) {
      out.pending.clear();
      out.pending_taken = 0;
    }
    out.pending.insert(out.pending.end(), out.block.get(), out.block.get() + out.used);
  }
  out.used = 0;
  return out.error == 0;
}

size_t pending_output(const OutputStream& out) { return out.pending.size() - out.pending_taken; }

size_t take_output(OutputStream& out, void* into, size_t room) {
  size_t take = std::min(room, pending_output(out));
  if (take > 0) std::memcpy(into, out.pending.data() + out.pending_taken, take);
  out.pending_taken += take;
  // Once all is taken the memory goes too, so that a caller who takes as it comes keeps it small.
  if (out.pending_taken == out.pending.size()) {
    std::vector<char>().swap(out.pending);
    out.pending_taken = 0;
  }
  return take;
}

void drop_output(OutputStream& out) {
  out.used = 0;
  std::vector<char>().swap(out.pending);
  out.pending_taken = 0;
}

char* make_output_room(OutputStream& out, size_t n) {
  if (out.capacity < kStreamBlockSize) {
    // Grown rather than handed on, so that the pieces handed on are whole blocks as they always were.
    size_t capacity = grown_capacity(out.capacity, out.used + n);
    std::unique_ptr<char[]> bigger(new char[capacity + kStreamSlack]);
    if (out.used > 0) std::memcpy(bigger.get(), out.block.get(), out.used);
    out.block = std::move(bigger);
    out.capacity = capacity;
  }
  // After a failed write the bytes go nowhere; the writer learns of it from out.error.
  if (out.used + n > out.capacity) {
    flush_output(out);
    out.used = 0;
  }
  return out.block.get() + out.used;
}

void write_output(OutputStream& out, const char* bytes, size_t n) {
  while (n > 0) {
    size_t part = n < kStreamBlockSize ? n : kStreamBlockSize;
    std::memcpy(output_room(out, part), bytes, part);
    out.used += part;
    bytes += part;
    n -= part;
  }
}

void keep_stream_blocks(InputStream& into, InputStream& from) {
  into.block = std::move(from.block);
  into.capacity = from.capacity;
}

void keep_stream_blocks(OutputStream& into, OutputStream& from) {
  into.block = std::move(from.block);
  into.capacity = from.capacity;
  from.pending.clear();
  into.pending = std::move(from.pending);
}

static bool is_standard(const char* name) { return name == nullptr || std::strcmp(name, "-") == 0; }

std::string input_label(const char* name) {
  return is_standard(name) ? "standard input" : "input file " + printable_name(name);
}

std::string output_label(const char* name) {
  return is_standard(name) ? "standard output" : "output file " + printable_name(name);
}

std::string input_label(const InputStream& in) { return input_label(in.name); }
std::string output_label(const OutputStream& out) { return output_label(out.name); }
