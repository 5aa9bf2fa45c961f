// The word index: 997 hash slots from a word's text to its index, with the bucket of every slot
// keeping its entries in the order the words were entered, ascending indices.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/run_state.h"

// The slot of a word: a 16-bit rotate-and-xor hash from 0x3757, taken modulo 997.
int word_hash(std::string_view word);
uint16_t word_hash_value(std::string_view word);


// A second, 32-bit hash that tells most unequal words apart inside a bucket: word_check.
#include "dictionary/word_check.h"

// expected_words sizes the tables beforehand; they grow past it when they must. keep_slots: fill
// the 997 slots too, which only count_equal_entries reads.
void create_word_index(WordIndex& index, size_t expected_words = 0, bool keep_slots = true);

// The index of the first entry with this text, or -1.
int32_t find_word(const WordIndex& index, std::string_view word);

// find_word in steps, for looking up many words at once: probe_word hashes a word and asks for its
// table entry; prefetch_candidate asks for the text that entry points to; find_probed_word answers.
// Asking for the memory of several words before answering the first lets the fetches overlap.
struct WordProbe {
  uint32_t check;  // the table position follows from it and the table's size at the time
};
WordProbe probe_word(const WordIndex& index, std::string_view word);
// The same for a word whose check is known (padded_word_check of a word in an input block).
WordProbe probe_checked_word(const WordIndex& index, uint32_t check);
void prefetch_candidate(const WordIndex& index, const WordProbe& probe);
int32_t find_probed_word(const WordIndex& index, std::string_view word, const WordProbe& probe);
// The same for a word that holds no zero byte and has eight readable bytes behind its end (a word
// in an input block, with its slack): it is compared eight bytes at a time, by same_padded_text.
bool same_padded_text(const char* text, std::string_view word);
// Whether a line of the built-in list (ended by its line feed) is the word, which holds no line
// feed: the padded one compares eight bytes at a time and needs eight readable bytes behind both
// ends (the list's slack, the input block's); the plain one is its twin, a byte at a time.
bool same_line_padded_text(const char* text, std::string_view word);
bool same_line_text(const char* text, std::string_view word);
int32_t find_probed_padded_word(const WordIndex& index, std::string_view word, const WordProbe& probe);

// The number of entries of the word's bucket whose text equals it (the slots must be kept).
int32_t count_equal_entries(const WordIndex& index, std::string_view word);

// Enters a stored word under the given index, after any entry with the same text.
void enter_word(WordIndex& index, WordEntry word, int32_t word_index);
// The same for a word probed beforehand.
void enter_probed_word(WordIndex& index, WordEntry word, int32_t word_index, const WordProbe& probe);
