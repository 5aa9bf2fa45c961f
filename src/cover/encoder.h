// The encoder: turns the data on the input stream into cover text on the output stream,
// a decoy word first, then one word per frame, then the count word and a full stop.
#pragma once

#include <cstdint>

#include "common/run_state.h"

// The line being filled: only its length is kept, since the text goes straight to the output.
struct CoverLine {
  OutputStream& out;
  int64_t length = 0;
};

// Attaches the punctuation that the style stream picks for the word before w.
void punctuate_before(RunState& state, CoverLine& line, const WordEntry& w);
// Puts w on the line, starting a new line when w would bring it to line_length or more.
void place_word(RunState& state, CoverLine& line, const WordEntry& w);

// The clock's seconds pick the decoy word, the only part of the text that depends on them.
// kStatusFailure when the data cannot be read or the text cannot be written.
int run_encoder(RunState& state, uint32_t clock_seconds);
