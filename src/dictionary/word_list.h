// The word list: the dictionary's words in index order, the word-list line rule, the fast loader
// for encoding, the number of bits a word carries, and writing the list out one word per line.
#pragma once

#include <cstdio>
#include <string_view>

#include "common/run_state.h"
#include "common/streams.h"

// Copies a word into the word store, zero-terminated; the copy lives as long as the run.
WordEntry copy_word(RunState& state, std::string_view word);
// The word as the dictionary keeps it: ended where it stands in the file when it can be, or copied.
WordEntry keep_word(RunState& state, const DictionaryWord& word);

// The word-list line rule: the word of the next usable line (possibly empty); false at the end.
// A line holding a full stop is dropped; trailing ASCII white space is removed.
bool read_word_line(RunState& state, DictionaryWord& word);
// The file line, counted from 1, of the word the line rule gave as word number index (from 0).
int64_t word_line(const DictionaryReader& reader, int64_t index);

// Word indices are 32-bit: a list may hold at most this many words.
inline constexpr int32_t kMostWords = INT32_MAX;
// The failure of a list with more words than that.
int refuse_too_many_words(RunState& state);

// The list starts with room for 26000 entries; expected_words only sizes the array behind it.
// Fails when the array could not be had at all (more entries than a 32-bit machine can address).
int create_word_list(RunState& state, size_t expected_words = 0);
// Stores the word as entry word_count, growing the list by 1000 entries when it is full;
// the caller then counts the word.
void append_word(RunState& state, WordEntry word);

// Reads the open word-list file into the list, repeated and empty words included.
int load_word_list(RunState& state, FILE* dictionary);
// The same for a dictionary text the reader holds already (read_dictionary_text).
int load_read_word_list(RunState& state);

// The smallest bits_per_word of at least 1 with word_count <= 2 ^ (bits_per_word + 1).
void compute_bits_per_word(RunState& state);

// Writes the list through write, one word per line; name is for messages.
int write_word_list(RunState& state, StreamWriteFn write, void* context, const char* name);
