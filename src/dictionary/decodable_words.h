// The check that a word list can make cover texts that decode: every word must be told apart from
// every other and found again between the delimiters, so none may be empty, hold one, or stand twice.
#pragma once

#include "common/run_state.h"

// kStatusFailure, naming the first such word and its file line, when the word list holds an empty
// word, a word with a delimiter character, or a word that stands twice; and when the file starts
// with a byte-order mark.
int check_decodable_words(RunState& state);
