// The dictionary is read whole, in one block sized from the file, so that loading costs one pass.
// Words are then cut out of the block by the same 4096-byte line reads a line reader would make.
#include "dictionary/dictionary_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/messages.h"

namespace {

constexpr size_t kSlack = 32;  // a zero behind the text, and room for 16-byte copies of its last word

void grow_text(DictionaryReader& reader, size_t capacity) {
  LargeBlock bigger = allocate_large_block(capacity + kSlack);
  if (reader.size > 0) std::memcpy(bigger.get(), reader.text.get(), reader.size);
  reader.text = std::move(bigger);
}

int refuse_size(RunState& state) {
  return fail(state, "Cannot allocate memory for word list file %s.\n", printable_name(state.dictionary_name).c_str());
}

}  // namespace

namespace {

int read_file_part(void* context, void* into, size_t room, size_t* got) {
  FILE* file = static_cast<FILE*>(context);
  errno = 0;
  *got = std::fread(into, 1, room, file);
  if (*got == 0 && std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace

int read_dictionary_file(RunState& state, FILE* dictionary) {
  struct stat info;
  uint64_t expected = 0;
  if (fstat(fileno(dictionary), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    expected = static_cast<uint64_t>(info.st_size);
  return read_dictionary_source(state, read_file_part, dictionary, expected);
}

int read_dictionary_source(RunState& state, StreamReadFn read, void* context, uint64_t expected_size) {
  DictionaryReader& reader = state.dictionary->reader;
  size_t capacity = kStreamBlockSize;
  if (expected_size > 0) {
    // A text this machine's sizes cannot count, with the zero and the slack behind it, cannot be
    // read into memory; on a 32-bit machine that is one just under 4 GiB. One byte more than the
    // size lets the read that finds the end do so without growing the block.
    if (expected_size > SIZE_MAX - 1 - kSlack) return refuse_size(state);
    capacity = static_cast<size_t>(expected_size) + 1;
  }
  reader.size = 0;
  grow_text(reader, capacity);
  for (;;) {
    if (reader.size == capacity) {
      if (capacity > (SIZE_MAX - kSlack) / 2) return refuse_size(state);
      capacity *= 2;
      grow_text(reader, capacity);
    }
    size_t got = 0;
    int error = read(context, reader.text.get() + reader.size, capacity - reader.size, &got);
    if (error != 0) {
      reader.error = error;
      return fail(state, "Cannot read word list file %s: %s\n", printable_name(state.dictionary_name).c_str(),
                  reason_text(error));
    }
    // A count past the room offered would put the text's end outside the block.
    if (got > capacity - reader.size)
      return fail(state, "Cannot read word list file %s: read callback returned more than it was asked for\n",
                  printable_name(state.dictionary_name).c_str());
    reader.size += got;
    if (got == 0) break;
  }
  return start_reading(state);
}

int read_dictionary_text(RunState& state, const char* text, size_t size) {
  DictionaryReader& reader = state.dictionary->reader;
  reader.size = 0;
  grow_text(reader, size);
  if (size > 0) std::memcpy(reader.text.get(), text, size);
  reader.size = size;
  return start_reading(state);
}

int start_reading(RunState& state) {
  DictionaryReader& reader = state.dictionary->reader;
  std::memset(reader.text.get() + reader.size, 0, kSlack);
  reader.next_line = 0;
  reader.need_line = true;
  reader.words_read = 0;
  reader.line_shifts.clear();
  return kStatusOk;
}

namespace {

// The line feeds and full stops of one stretch of text, one bit a byte, go to the count: a line
// counts when no full stop stands between its start and its line feed.
struct LineCount {
  size_t lines = 0;
  bool dotted = false;  // the line read so far holds a full stop
};

void count_feeds(LineCount& count, uint32_t feeds, uint32_t stops) {
  while (feeds != 0) {
    uint32_t feed = feeds & (0u - feeds);
    uint32_t before = feed - 1;
    if (!count.dotted && (stops & before) == 0) count.lines++;
    count.dotted = false;
    stops &= ~(before | feed);
    feeds &= feeds - 1;
  }
  if (stops != 0) count.dotted = true;
}

void count_tail(LineCount& count, const char* text, size_t size) {
  for (size_t at = 0; at < size; ++at) count_feeds(count, text[at] == '\n', text[at] == '.');
}

}  // namespace

size_t count_lines(const DictionaryReader& reader) {
  const char* text = reader.text.get();
  LineCount count;
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n'), stop = _mm_set1_epi8('.');
  for (; at + 16 <= reader.size; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    count_feeds(count, static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed))),
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, stop))));
  }
#endif
  count_tail(count, text + at, reader.size - at);
  // The last line may lack its line feed.
  return count.lines + 1;
}

size_t count_lines_bytewise(const char* text, size_t size) {
  LineCount count;
  count_tail(count, text, size);
  return count.lines + 1;
}
