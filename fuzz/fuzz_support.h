// What the fuzz targets share: bytes handed to the library as a FILE, output caught in memory, a
// message stream that swallows warnings, and a check that reports a broken property and aborts.
// Every iteration makes its own RunState and closes every FILE it opens, so LeakSanitizer can
// tell a leak in the library from the harness.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/run_state.h"
#include "common/file_streams.h"
#include "common/streams.h"

namespace fuzz {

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

#define FUZZ_CHECK(condition, ...)                 \
  do {                                             \
    if (!(condition)) ::fuzz::broken(__VA_ARGS__); \
  } while (0)

// A RunState as a run starts with it, but silent: warnings and statistics go nowhere; the targets
// check results, not messages.
inline void make_quiet(RunState& state) { state.message = nullptr; }

// A read-only FILE over the bytes (which must outlive it); an empty range reads as /dev/null,
// since fmemopen will not take an empty buffer.
inline FILE* open_bytes(const void* data, size_t size) {
  FILE* file = size == 0 ? std::fopen("/dev/null", "r") : fmemopen(const_cast<void*>(data), size, "r");
  FUZZ_CHECK(file != nullptr, "cannot open %zu bytes as a FILE", size);
  return file;
}
inline FILE* open_bytes(std::string_view bytes) { return open_bytes(bytes.data(), bytes.size()); }

// A run allocates its large blocks when it first needs them. Under AddressSanitizer every block
// above 128 KiB is a fresh mapping, and the word store's block is zero-filled: its page faults
// cost many times what a small run costs. The store only ever uses a block as far as its recorded
// room reaches, so a fresh RunState can be lent a zero-filled block without knowing how the
// library sizes its own. It is taken back before the state goes; declare the lender after the
// state, so that it is destroyed first.
class LentBlocks {
 public:
  explicit LentBlocks(RunState& state) : state_(state) {
    std::vector<std::unique_ptr<char[]>>& spare = spare_blocks();
    std::unique_ptr<char[]> block;
    if (spare.empty()) {
      block = std::make_unique<char[]>(kStoreBlock);
    } else {
      block = std::move(spare.back());
      spare.pop_back();
      std::memset(block.get(), 0, kStoreBlock);
    }
    store_block_ = block.get();
    state.dictionary->store.blocks.push_back(std::move(block));
    state.dictionary->store.next = store_block_;
    state.dictionary->store.room = kStoreBlock;
  }
  ~LentBlocks() {
    std::vector<std::unique_ptr<char[]>>& blocks = state_.dictionary->store.blocks;
    if (!blocks.empty() && blocks.front().get() == store_block_) spare_blocks().push_back(std::move(blocks.front()));
  }
  LentBlocks(const LentBlocks&) = delete;
  LentBlocks& operator=(const LentBlocks&) = delete;

 private:
  static constexpr size_t kStoreBlock = size_t{1} << 20;
  static std::vector<std::unique_ptr<char[]>>& spare_blocks() {
    static std::vector<std::unique_ptr<char[]>> spare;
    return spare;
  }

  RunState& state_;
  char* store_block_;
};

// An output FILE whose bytes land in memory. Whoever takes file closes it (close_output_file does);
// text() is valid after that.
class Capture {
 public:
  Capture() : file(open_memstream(&buffer_, &size_)) { FUZZ_CHECK(file != nullptr, "open_memstream failed"); }
  ~Capture() { std::free(buffer_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text() const { return buffer_ != nullptr ? std::string(buffer_, size_) : std::string(); }

  FILE* file;

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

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
  static const auto table = [] {
    std::array<bool, 256> t{};
    for (unsigned char d : std::string_view(" .?!\"`;:,()[]{}\n\r")) t[d] = true;
    return t;
  }();
  return table[c];
}

}  // namespace fuzz
