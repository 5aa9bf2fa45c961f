// verbit's own word list, built in: the tables made at build time, and how a run takes them as its
// dictionary without reading or checking anything.
#pragma once

#include "common/run_state.h"

extern const BuiltinWords kBuiltinWords;

// The name messages give the built-in list.
inline constexpr const char* kBuiltinDictionaryName = "verbit's own word list (built in)";

// The list's words as a WordList and its lookup table as the WordIndex, with word_count,
// bits_per_word and longest_word fixed: the run reads its words from the built-in tables.
void use_builtin_words(RunState& state);

// The word i of a list, wherever the list keeps its words.
inline WordEntry word_at(const WordList& list, uint32_t i) {
  if (list.builtin == nullptr) return list.entries[i];
  uint32_t from = list.builtin->starts[i];
  return WordEntry{list.builtin->text + from, list.builtin->starts[i + 1] - from - 1};
}
