// Block reading and writing of the data streams, keeping errno of the first failure.
// Nothing here prints: the caller turns a failure into its one message.
#include "common/streams.h"

#include "common/messages.h"

#include <cerrno>
#include <cstring>

bool refill_input(InputStream& in) {
  if (in.at_end) return false;
  // One byte more than a block, for the zero that ends what was read: scanners can then stop at it
  // without testing for the end at every byte. Slack behind that lets the decoder compare a word
  // eight bytes and look for its end sixteen bytes at a time past the zero; it is zeroed once, so
  // that what those reads see past the zero is never uninitialised memory.
  if (!in.block) in.block.reset(new unsigned char[kStreamBlockSize + 1 + kStreamSlack]());
  in.position = 0;
  errno = 0;
  in.size = std::fread(in.block.get(), 1, kStreamBlockSize, in.file);
  in.block[in.size] = 0;
  if (std::ferror(in.file)) {
    in.error = errno != 0 ? errno : EIO;
    in.at_end = true;
    in.size = 0;
    return false;
  }
  if (in.size == 0) {
    in.at_end = true;
    return false;
  }
  return true;
}

static void ensure_output_block(OutputStream& out) {
  if (!out.block) out.block.reset(new char[kStreamBlockSize + kStreamSlack]);
}

bool flush_output(OutputStream& out) {
  if (out.error != 0) return false;
  if (out.used == 0) return true;
  if (out.file == nullptr) {
    out.error = EBADF;
    return false;
  }
  errno = 0;
  size_t put = std::fwrite(out.block.get(), 1, out.used, out.file);
  if (put != out.used) out.error = errno != 0 ? errno : EIO;
  out.used = 0;
  return out.error == 0;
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

bool close_output(OutputStream& out) {
  if (out.file == nullptr) return false;
  bool flushed = flush_output(out);
  errno = 0;
  if (std::fflush(out.file) != 0 && out.error == 0) out.error = errno != 0 ? errno : EIO;
  // fclose releases the FILE even when it fails, so it is forgotten whatever fclose returns.
  FILE* file = out.file;
  out.file = nullptr;
  if (std::fclose(file) != 0 && out.error == 0) out.error = errno != 0 ? errno : EIO;
  return flushed && out.error == 0;
}

static bool is_standard(const char* name) { return std::strcmp(name, "-") == 0; }

std::string input_label(const InputStream& in) {
  return is_standard(in.name) ? "standard input" : "input file " + printable_name(in.name);
}

std::string output_label(const OutputStream& out) {
  return is_standard(out.name) ? "standard output" : "output file " + printable_name(out.name);
}
