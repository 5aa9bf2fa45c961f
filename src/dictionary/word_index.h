// The word index: 997 hash slots from a word's text to its index, with the bucket of every slot
// keeping its entries in the order the words were entered, ascending indices.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/run_state.h"

// The slot of a word: a 16-bit rotate-and-xor hash from 0x3757, taken modulo 997.
int word_hash(std::string_view word);
uint16_t word_hash_value(std::string_view word);

inline constexpr uint16_t kWordHashStart = 0x3757;
// One byte of the slot hash. The byte enters as a signed char widened to 16 bits: 0x80 and above
// bring 0xFF00 with them. The decoder runs it while it splits the text, byte by byte.
inline uint16_t word_hash_step(uint16_t h, char c) {
  h = static_cast<uint16_t>((h << 5) | (h >> 11));
  return static_cast<uint16_t>(h ^ static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
}

// A second, 32-bit hash that tells most unequal words apart inside a bucket.
uint32_t word_check(std::string_view word);

// expected_words sizes the tables beforehand; they grow past it when they must.
void create_word_index(WordIndex& index, size_t expected_words = 0);

// The index of the first entry with this text, or -1.
int32_t find_word(const WordIndex& index, std::string_view word);

// find_word in steps, for looking up many words at once: probe_word hashes a word and asks for its
// table entry; prefetch_candidate asks for the text that entry points to; find_probed_word answers.
// Asking for the memory of several words before answering the first lets the fetches overlap.
struct WordProbe {
  uint32_t check;
  uint32_t home;
};
WordProbe probe_word(const WordIndex& index, std::string_view word);
// The same for a word whose word_hash_value is known already.
WordProbe probe_hashed_word(const WordIndex& index, std::string_view word, uint16_t hash_value);
void prefetch_candidate(const WordIndex& index, const WordProbe& probe);
int32_t find_probed_word(const WordIndex& index, std::string_view word, const WordProbe& probe);

// The number of entries of the word's bucket whose text equals it.
int32_t count_equal_entries(const WordIndex& index, std::string_view word);

// Enters a stored word under the given index, after any entry with the same text.
void enter_word(WordIndex& index, WordEntry word, int32_t word_index);
