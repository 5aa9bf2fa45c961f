// The identity of a dictionary, the fields the checks cover unsent, and a jump of the keystream to
// any word's position, which the reader needs to try a block at another place.
#include "cover/checked_format.h"

#include <cstdio>
#include <mutex>

#include "common/sha256.h"
#include "cover/checked_decoder.h"
#include "dictionary/builtin_words.h"
#include "random/keystream_seed.h"

// Turns a preset into check counts, a dictionary into a 32-bit fingerprint, and a step count into
// a generator state. The fingerprint and the marker test both walk the words by index through one
// lookup that copes with three ways of storing them, and each result is computed once and kept in
// the dictionary. The field builders put that fingerprint in front of tag, block number and
// length, so checks made with another word list or at another block number cover different
// symbols.
int preset_checks(int preset) {
  switch (preset) {
    case 1: return 8;
    case 3: return 32;
    default: return 16;
  }
}

const char* preset_name(int preset) {
  switch (preset) {
    case 1: return "light";
    case 3: return "heavy";
    default: return "default";
  }
}

namespace {

uint16_t high_half(uint32_t x) { return static_cast<uint16_t>(x >> 16); }
uint16_t low_half(uint32_t x) { return static_cast<uint16_t>(x & 0xFFFF); }

}  // namespace

UnsentFields header_fields(uint32_t identity) {
  return UnsentFields{{high_half(identity), low_half(identity), static_cast<uint16_t>(kCheckedVersion << 8 | kTagHeader), 0, 0,
                       static_cast<uint16_t>(kHeaderData)}};
}

UnsentFields block_fields(uint32_t identity, int preset, uint32_t block, bool last, int data_length) {
  // Version 1, preset 2 and the last block give 0x0121. The header's tag has zero in the preset
  // bits, so it differs from that of a block with preset 1 to 3.
  uint16_t tag = static_cast<uint16_t>(kCheckedVersion << 8 | preset << 4 | (last ? kTagLastBlock : 0));
  return UnsentFields{{high_half(identity), low_half(identity), tag, high_half(block), low_half(block),
                       static_cast<uint16_t>(data_length)}};
}

namespace {

// Word texts by index from the lookup table of a dictionary loaded for decoding only.
void collect_texts(const Dictionary& dictionary, std::vector<const char*>& texts) {
  texts.assign(static_cast<size_t>(dictionary.word_count), nullptr);
  const WordIndex& index = dictionary.index;
  for (size_t i = 0; i < index.lookup_size; ++i) {
    const LookupEntry& entry = index.lookup[i];
    // An index outside the word count would write past the vector. Words no slot names keep
    // nullptr and later read as empty.
    if (entry.text != nullptr && entry.index >= 0 && entry.index < dictionary.word_count)
      texts[static_cast<size_t>(entry.index)] = entry.text;
  }
}

}  // namespace

std::string_view dictionary_word(Dictionary& dictionary, int32_t i, std::vector<const char*>& texts) {
  if (i < 0 || i >= dictionary.word_count) return {};
  const BuiltinWords* builtin = dictionary.word_list.builtin != nullptr ? dictionary.word_list.builtin : dictionary.index.builtin;
  if (builtin != nullptr) {
    uint32_t from = builtin->starts[i];
    // The next word's start less one separator byte ends the word: starts 10 and 15 give four
    // characters.
    return std::string_view(builtin->text + from, builtin->starts[i + 1] - from - 1);
  }
  if (dictionary.has_words && !dictionary.word_list.entries.empty()) {
    const WordEntry& entry = dictionary.word_list.entries[static_cast<size_t>(i)];
    return std::string_view(entry.text, entry.length);
  }
  // Only an empty vector is filled, so a caller must keep one vector per dictionary and pass it to
  // each call.
  if (texts.empty()) collect_texts(dictionary, texts);
  const char* text = texts[static_cast<size_t>(i)];
  return text != nullptr ? std::string_view(text) : std::string_view();
}

namespace {

uint32_t hash_identity(Dictionary& dictionary) {
  Sha256 sum;
  const BuiltinWords* builtin = dictionary.word_list.builtin != nullptr ? dictionary.word_list.builtin : dictionary.index.builtin;
  if (builtin != nullptr) {
    // Covers the separator after the last word too. The loop below gives the same digest for the
    // same words only if that separator is a line feed.
    sha256_update(sum, builtin->text, builtin->starts[builtin->count]);
  } else {
    std::vector<const char*> texts;
    for (int32_t i = 0; i < dictionary.word_count; ++i) {
      std::string_view word = dictionary_word(dictionary, i, texts);
      sha256_update(sum, word.data(), word.size());
      sha256_update(sum, "\n", 1);
    }
  }
  std::array<unsigned char, 32> digest = sha256_finish(sum);
  return uint32_t{digest[0]} << 24 | uint32_t{digest[1]} << 16 | uint32_t{digest[2]} << 8 | uint32_t{digest[3]};
}

}  // namespace

bool dictionary_holds_marker(Dictionary& dictionary) {
  std::call_once(dictionary.marker_once, [&] {
    const BuiltinWords* builtin = dictionary.word_list.builtin != nullptr ? dictionary.word_list.builtin : dictionary.index.builtin;
    if (builtin != nullptr) return;  // letters only
    std::vector<const char*> texts;
    std::string word;
    for (int32_t i = 0; i < dictionary.word_count && !dictionary.holds_marker; ++i) {
      word.assign(dictionary_word(dictionary, i, texts));
      // The cheap search skips nearly all words before the full test.
      if (word.find(kCheckedMarker) == std::string::npos) continue;
      word += '\n';  // as a word of a text is followed
      dictionary.holds_marker = holds_checked_marker(reinterpret_cast<const unsigned char*>(word.data()), word.size());
    }
  });
  return dictionary.holds_marker;
}

uint32_t dictionary_identity(Dictionary& dictionary) {
  std::call_once(dictionary.identity_once, [&] { dictionary.identity = hash_identity(dictionary); });
  return dictionary.identity;
}

std::string identity_text(uint32_t identity) {
  char text[9];
  // Leading zeros matter, since the parser takes exactly eight digits: 0x1f becomes 0000001f.
  std::snprintf(text, sizeof text, "%08x", identity);
  return text;
}

// The signed 64-bit result keeps -1 apart from ffffffff, which gives 4294967295.
int64_t identity_from_text(std::string_view token) {
  if (token.size() != 8) return -1;
  int64_t value = 0;
  for (char c : token) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Square and multiply, at most 64 rounds, with unsigned wraparound as the modulus. For 3 steps the
// totals go from (a, c) to (a^3, a^2 c + a c + c); 0 steps return the seed.
uint32_t keystream_state_after(uint64_t steps) {
  // The step is x -> a x + c; applying (a, c) after (a2, c2) gives (a a2, a c2 + c).
  uint32_t step_a = 1103515245u, step_c = 12345u;
  uint32_t total_a = 1, total_c = 0;
  while (steps > 0) {
    if (steps & 1) {
      total_c = step_a * total_c + step_c;
      total_a = step_a * total_a;
    }
    // Needs step_a before it is squared on the next line.
    step_c = step_a * step_c + step_c;
    step_a = step_a * step_a;
    steps >>= 1;
  }
  return total_a * kKeystreamSeed + total_c;
}
