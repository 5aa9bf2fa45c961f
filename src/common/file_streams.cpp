// fread and fwrite behind the stream callbacks, keeping errno of a failure (EIO when the library
// sets none).
#include "common/file_streams.h"

#include <cerrno>

namespace {

int read_file_bytes(void* context, void* into, size_t room, size_t* got) {
  FILE* file = static_cast<FILE*>(context);
  errno = 0;
  *got = std::fread(into, 1, room, file);
  if (std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

int write_file_bytes(void* context, const char* bytes, size_t size) {
  FILE* file = static_cast<FILE*>(context);
  if (file == nullptr) return EBADF;
  errno = 0;
  if (std::fwrite(bytes, 1, size, file) != size) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace

void read_from_file(InputStream& in, FILE* file) {
  in.source = read_file_bytes;
  in.source_context = file;
}

FILE* input_file(const InputStream& in) {
  return in.source == read_file_bytes ? static_cast<FILE*>(in.source_context) : nullptr;
}

void write_to_file(OutputStream& out, FILE* file) {
  out.sink = write_file_bytes;
  out.sink_context = file;
}

FILE* output_file(const OutputStream& out) {
  return out.sink == write_file_bytes ? static_cast<FILE*>(out.sink_context) : nullptr;
}

bool close_output_file(OutputStream& out) {
  FILE* file = output_file(out);
  if (file == nullptr) return false;
  bool flushed = flush_output(out);
  errno = 0;
  if (std::fflush(file) != 0 && out.error == 0) out.error = errno != 0 ? errno : EIO;
  // fclose releases the FILE even when it fails, so it is forgotten whatever fclose returns.
  out.sink_context = nullptr;
  if (std::fclose(file) != 0 && out.error == 0) out.error = errno != 0 ? errno : EIO;
  return flushed && out.error == 0;
}
