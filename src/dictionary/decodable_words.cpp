// The encoder refuses a word list whose cover texts could not be decoded. The repeat search keeps
// its own small table of word numbers, placed by a hash of each word, so that it costs one pass
// over the list and a probe per word: the word index is not built when encoding.
#include "dictionary/decodable_words.h"

#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/large_block.h"
#include "common/messages.h"
#include "cover/delimiters.h"
#include "dictionary/word_index.h"
#include "dictionary/word_list.h"

namespace {

struct SeenWord {
  uint32_t check;  // the word's hash
  int32_t number;  // word index + 1; 0: free
};

// What the check needs of a word: a hash for the repeat table, and whether it may hold a delimiter.
struct WordLook {
  uint32_t hash;
  bool suspect;  // it holds a byte that may be a delimiter: look at it byte by byte
};

// A word of up to sixteen bytes, nearly every word of a list, is taken in one 16-byte load, which
// gives both its hash and, by five compares, whether it holds an ASCII byte other than a letter or
// an apostrophe; every delimiter is such a byte. A byte loop and the index's hash over every word
// took longer than the rest of encoding's start-up. A word may be read past its end: a stored word
// has slack behind it. Longer words take the slow path; equal words have equal lengths, so they
// always take the same path and get the same hash.
WordLook look_at(const WordEntry& word) {
#if defined(__SSE2__)
  if (word.length <= 16) {
    alignas(16) static constexpr signed char kFirstBytes[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                -1, -1, -1, -1, -1};
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.text));
    __m128i not_letter = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')),
                                          _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-1)),
                                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('A'))));
    not_letter = _mm_or_si128(not_letter, _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('Z')),
                                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('a'))));
    not_letter = _mm_or_si128(not_letter, _mm_cmpgt_epi8(bytes, _mm_set1_epi8('z')));
    unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(not_letter)) & ((1u << word.length) - 1);
    bytes = _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - word.length)));
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
    uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
    uint64_t h = low * 0x9E3779B97F4A7C15ull ^ (high + word.length) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return WordLook{static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h), hits != 0};
  }
#endif
  return WordLook{word_check(std::string_view(word.text, word.length)), true};
}

bool holds_delimiter(const WordEntry& word) {
  for (size_t i = 0; i < word.length; ++i)
    if (kCoverByteClass[static_cast<unsigned char>(word.text[i])] != CoverByte::Word) return true;
  return false;
}

bool same_word(const WordEntry& a, const WordEntry& b) {
  return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

long line_of(const RunState& state, int64_t index) { return static_cast<long>(word_line(state.dictionary->reader, index)); }

int refuse_word(RunState& state, const WordEntry& word, int64_t index) {
  std::string shown = printable_word(std::string_view(word.text, word.length));
  if (word.length == 0)
    return fail(state, "Word list file %s has an empty word at line %ld: cover texts made with it cannot be decoded.\n",
                printable_name(state.dictionary_name).c_str(), line_of(state, index));
  return fail(state,
              "Word list file %s has the word \"%s\" with a delimiter character at line %ld: cover texts made with it "
              "cannot be decoded.\n",
              printable_name(state.dictionary_name).c_str(), shown.c_str(), line_of(state, index));
}

int refuse_repeat(RunState& state, const WordEntry& word, int64_t first, int64_t again) {
  std::string shown = printable_word(std::string_view(word.text, word.length));
  return fail(state,
              "Word list file %s has the word \"%s\" twice, at line %ld and at line %ld: cover texts made with it "
              "cannot be decoded.\n",
              printable_name(state.dictionary_name).c_str(), shown.c_str(), line_of(state, first), line_of(state, again));
}

}  // namespace

int check_decodable_words(RunState& state) {
  // An editor's byte-order mark becomes part of the first word, and so an invisible character
  // inside every cover-text word made from it.
  const DictionaryReader& reader = state.dictionary->reader;
  if (reader.size >= 3 && std::memcmp(reader.text.get(), "\xEF\xBB\xBF", 3) == 0)
    return fail(state,
                "Word list file %s starts with a byte-order mark: its first word would carry an invisible "
                "U+FEFF into cover texts.\n",
                state.dictionary_name);
  const auto& entries = state.dictionary->word_list.entries;
  size_t size = 1024;
  while (size < 2 * entries.size()) size *= 2;
  LargeBlock block = allocate_large_block(size * sizeof(SeenWord));
  SeenWord* seen = reinterpret_cast<SeenWord*>(block.get());
  const size_t mask = size - 1;
  // The words are hashed a batch ahead of their turn and their table entries asked for from memory,
  // so that the fetches overlap rather than each word waiting for its own.
  constexpr size_t kBatch = 16;
  WordLook looks[kBatch];
  for (size_t first = 0; first < entries.size(); first += kBatch) {
    size_t count = entries.size() - first < kBatch ? entries.size() - first : kBatch;
    for (size_t k = 0; k < count; ++k) {
      looks[k] = look_at(entries[first + k]);
      __builtin_prefetch(&seen[looks[k].hash & mask]);
    }
    for (size_t k = 0; k < count; ++k) {
      const WordEntry& word = entries[first + k];
      int64_t index = static_cast<int64_t>(first + k);
      if (word.length == 0 || (looks[k].suspect && holds_delimiter(word))) return refuse_word(state, word, index);
      const uint32_t hash = looks[k].hash;
      for (size_t at = hash & mask;; at = (at + 1) & mask) {
        if (seen[at].number == 0) {
          seen[at] = SeenWord{hash, static_cast<int32_t>(index + 1)};
          break;
        }
        if (seen[at].check == hash && same_word(entries[static_cast<size_t>(seen[at].number - 1)], word))
          return refuse_repeat(state, word, seen[at].number - 1, index);
      }
    }
  }
  return kStatusOk;
}
