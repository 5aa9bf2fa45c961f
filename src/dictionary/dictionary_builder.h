// The full dictionary loader: every word gets its index and its place in the word index, the
// word list is filled when asked, repeats are dropped from prose, and -V reports damaging words.
#pragma once

#include <cstdio>
#include <string_view>

#include "common/run_state.h"

// Loads the whole dictionary; kStatusFailure when the file cannot be read or holds too many words.
int build_dictionary(RunState& state, FILE* dictionary, bool verbose, bool fill_word_list, bool text_mode);
// The same for a dictionary text the reader holds already (read_dictionary_text).
int build_read_dictionary(RunState& state, bool verbose, bool fill_word_list, bool text_mode);

// The verbose checks of one word about to be entered: repeats, delimiters, white space.
void check_dictionary_word(RunState& state, std::string_view word);
