// Reading the dictionary file: the whole file is taken into memory in one pass before any word
// is looked at, and a failed read ends the run instead of passing for the end of the file.
#pragma once

#include <cstdio>

#include "common/run_state.h"

// Reads the open dictionary file into state.reader; kStatusFailure with its message on a read error.
int read_dictionary_file(RunState& state, FILE* dictionary);

// About how many words a word list holds: its line count, a bound for sizing tables beforehand.
size_t count_lines(const DictionaryReader& reader);
// The line feeds of the text counted a byte at a time: the way without SSE2, and the fast path's check.
size_t count_line_feeds_bytewise(const char* text, size_t size);
