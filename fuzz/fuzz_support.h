// What the fuzz targets share: bytes handed to the library as a FILE, output caught in memory, a
// message stream that swallows warnings, and a check that reports a broken property and aborts.
// Every iteration makes its own RunState and closes every FILE it opens, so LeakSanitizer can
// tell a leak in the library from the harness.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/run_state.h"

namespace fuzz {

// Warnings and statistics go here; the targets check results, not messages.
inline FILE* quiet_messages() {
  static FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// A RunState as a run starts with it, but silent.
inline void make_quiet(RunState& state) { state.messages = quiet_messages(); }

// A read-only FILE over the bytes (which must outlive it); an empty range reads as /dev/null,
// since fmemopen will not take an empty buffer.
inline FILE* open_bytes(const void* data, size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<void*>(data), size, "r");
}
inline FILE* open_bytes(std::string_view bytes) { return open_bytes(bytes.data(), bytes.size()); }

// An output FILE whose bytes land in memory. Whoever takes file closes it (close_output does);
// text() is valid after that.
class Capture {
 public:
  Capture() : file(open_memstream(&buffer_, &size_)) {}
  ~Capture() { std::free(buffer_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text() const { return buffer_ != nullptr ? std::string(buffer_, size_) : std::string(); }

  FILE* file;

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// A broken property: says which, shows the bytes involved, and aborts so libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void broken(const char* format, ...) {
  std::fputs("verbit fuzz: property broken: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

#define FUZZ_CHECK(condition, ...) \
  do {                             \
    if (!(condition)) ::fuzz::broken(__VA_ARGS__); \
  } while (0)

// Bytes shown for a report: printable ASCII as it is, the rest as \xHH, cut after limit bytes.
inline std::string shown(std::string_view bytes, size_t limit = 200) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

// The characters that separate the words of a cover text, as the format has them.
inline bool is_delimiter(unsigned char c) {
  return std::string_view(" .?!\"`;:,()[]{}\n\r").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace fuzz
