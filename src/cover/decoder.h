// The decoder: reads a cover text from the input stream and writes the data it carries to the
// output stream, dropping the decoy word and cutting the last frame as the count word says.
#pragma once

#include <string_view>

#include "common/run_state.h"

// kStatusOk when the text decoded to its end as the encoder wrote it; kStatusFailure, with the
// bytes decoded so far written, when a word is unknown, the text is damaged or a read or write fails.
int run_decoder(RunState& state);

// Maps one word of the text, already looked up (index -1: not in the dictionary), back to its
// value with the next keystream value; kStatusFailure when the word is unknown and verbose is off.
// after_sentence_mark tells the repairs of a word not found that a sentence mark stands before it.
int decode_found_word(RunState& state, std::string_view word, int32_t index, bool after_sentence_mark = true);
