// The dictionary word reader: hands out the words of the dictionary one at a time, either one per
// usable line (a word list) or extracted from running text (prose given with -T).
#pragma once

#include <string_view>

#include "common/run_state.h"

// The next word, valid until the next call; false when the dictionary is exhausted.
// Text mode: a word starts with a letter and goes on over letters, ASCII digits and apostrophes
// that stand before a letter; the character that ends it is consumed. Case is never changed.
// A file that holds UTF-8 and nothing else above 0x7F is read a character at a time, letters by
// Unicode; any other file a byte at a time, letters by Latin-1.
bool next_dictionary_word(RunState& state, bool text_mode, DictionaryWord& word);
