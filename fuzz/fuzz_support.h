// What the fuzz targets share: bytes handed to the library as a FILE, output caught in memory, a
// message stream that swallows warnings, and a check that reports a broken property and aborts.
// Every iteration makes its own RunState and closes every FILE it opens, so LeakSanitizer can
// tell a leak in the library from the harness.
#pragma once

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
#include "common/streams.h"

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

// A run allocates its large blocks when it first needs them: 256 KiB each for the input block, the
// output block and the dictionary text, and a 1 MiB word-store block. Under AddressSanitizer every
// such allocation is a fresh mapping whose page faults cost many times what the run itself costs.
// So a fresh RunState is lent zero-filled blocks of exactly the sizes the library would allocate
// (the library's own allocation of them is then skipped), and they are taken back before the state
// goes. Declare the lender after the state, so that it is destroyed first.
class LentBlocks {
 public:
  explicit LentBlocks(RunState& state) : state_(state) {
    std::vector<Blocks>& spare = spare_blocks();
    if (spare.empty()) {
      blocks_.input = std::make_unique<unsigned char[]>(kStreamBlockSize);
      blocks_.output = std::make_unique<char[]>(kStreamBlockSize + kStreamSlack);
      blocks_.store = std::make_unique<char[]>(kStoreBlock);
      // Reading a file of up to 256 KiB grows the text to its size plus one block.
      blocks_.text.reserve(2 * kStreamBlockSize + 4096);
    } else {
      blocks_ = std::move(spare.back());
      spare.pop_back();
      std::memset(blocks_.input.get(), 0, kStreamBlockSize);
      std::memset(blocks_.output.get(), 0, kStreamBlockSize + kStreamSlack);
      std::memset(blocks_.store.get(), 0, kStoreBlock);
    }
    store_block_ = blocks_.store.get();
    state.input.block = std::move(blocks_.input);
    state.output.block = std::move(blocks_.output);
    state.store.blocks.push_back(std::move(blocks_.store));
    state.store.next = store_block_;
    state.store.room = kStoreBlock;
    state.reader.text = std::move(blocks_.text);
  }
  ~LentBlocks() {
    Blocks back;
    back.input = std::move(state_.input.block);
    back.output = std::move(state_.output.block);
    back.store = std::move(state_.store.blocks.front());
    back.text = std::move(state_.reader.text);
    back.text.clear();
    // A block the run replaced is not ours to keep.
    if (back.input && back.output && back.store.get() == store_block_ && back.text.capacity() >= kStreamBlockSize)
      spare_blocks().push_back(std::move(back));
  }
  LentBlocks(const LentBlocks&) = delete;
  LentBlocks& operator=(const LentBlocks&) = delete;

 private:
  static constexpr size_t kStoreBlock = size_t{1} << 20;  // the word store's block size
  struct Blocks {
    std::unique_ptr<unsigned char[]> input;
    std::unique_ptr<char[]> output;
    std::unique_ptr<char[]> store;
    std::vector<char> text;
  };
  static std::vector<Blocks>& spare_blocks() {
    static std::vector<Blocks> spare;
    return spare;
  }

  RunState& state_;
  Blocks blocks_;
  char* store_block_;
};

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
