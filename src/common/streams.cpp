// Block reading and writing of the data streams, keeping errno of the first failure.
// Nothing here prints: the caller turns a failure into its one message.
#include "common/streams.h"

#include "common/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void make_input_block(InputStream& in) {
  // The zero that ends what the block holds lets scanners stop at it without testing for the end at
  // every byte. Slack behind it lets the decoder compare a word eight bytes and look for its end
  // sixteen bytes at a time past the zero; it is zeroed once, so that what those reads see past the
  // zero is never uninitialised memory.
  if (!in.block) in.block.reset(new unsigned char[kStreamBlockSize + 1 + kStreamSlack]());
}

bool refill_input(InputStream& in) {
  if (in.at_end) return false;
  make_input_block(in);
  in.position = 0;
  in.size = 0;
  if (in.source == nullptr) {
    in.at_end = true;
    in.block[0] = 0;
    return false;
  }
  // Reads until the block is full or the source ends, so that blocks are cut where they always
  // were, whatever sizes the source hands out.
  while (in.size < kStreamBlockSize) {
    size_t got = 0;
    int error = in.source(in.source_context, in.block.get() + in.size, kStreamBlockSize - in.size, &got);
    if (error != 0) {
      in.error = error;
      in.at_end = true;
      in.size = 0;
      in.block[0] = 0;
      return false;
    }
    if (got == 0) break;
    in.size += got;
  }
  in.block[in.size] = 0;
  if (in.size == 0) {
    in.at_end = true;
    return false;
  }
  return true;
}

size_t take_input(InputStream& in, const void* bytes, size_t n) {
  make_input_block(in);
  if (in.position > 0) {
    std::memmove(in.block.get(), in.block.get() + in.position, in.size - in.position);
    in.size -= in.position;
    in.position = 0;
  }
  size_t take = std::min(n, kStreamBlockSize - in.size);
  if (take > 0) std::memcpy(in.block.get() + in.size, bytes, take);
  in.size += take;
  in.block[in.size] = 0;
  return take;
}

static void ensure_output_block(OutputStream& out) {
  if (!out.block) out.block.reset(new char[kStreamBlockSize + kStreamSlack]);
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
  ensure_output_block(out);
  // After a failed write the bytes go nowhere; the writer learns of it from out.error.
  if (out.used + n > kStreamBlockSize) {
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

static bool is_standard(const char* name) { return name == nullptr || std::strcmp(name, "-") == 0; }

std::string input_label(const char* name) {
  return is_standard(name) ? "standard input" : "input file " + printable_name(name);
}

std::string output_label(const char* name) {
  return is_standard(name) ? "standard output" : "output file " + printable_name(name);
}

std::string input_label(const InputStream& in) { return input_label(in.name); }
std::string output_label(const OutputStream& out) { return output_label(out.name); }
