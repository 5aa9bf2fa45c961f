// Reading the dictionary file: the whole file is taken into memory in one pass before any word
// is looked at, and a failed read ends the run instead of passing for the end of the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/run_state.h"
#include "common/streams.h"

// Reads the open dictionary file into state.dictionary->reader; kStatusFailure with its message on a read error.
int read_dictionary_file(RunState& state, FILE* dictionary);
// The same through a read callback, read to its end; expected_size is the size the text will
// have, 0 if unknown (the text is then read into a block that doubles as it fills).
int read_dictionary_source(RunState& state, StreamReadFn read, void* context, uint64_t expected_size);
// Takes a copy of a dictionary text held in memory (the built-in list's) as if it were read.
int read_dictionary_text(RunState& state, const char* text, size_t size);
// Puts the reader at the start of the text it holds.
int start_reading(RunState& state);

// About how many words a word list holds, for sizing tables beforehand: its lines without a full
// stop, and one more. (Lines longer than a read give more words; the tables then grow.)
size_t count_lines(const DictionaryReader& reader);
// The same count a byte at a time: the way without SSE2, and the fast path's check.
size_t count_lines_bytewise(const char* text, size_t size);
