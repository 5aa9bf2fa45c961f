// The encoder: turns the data on the input stream into cover text on the output stream,
// a decoy word first, then one word per frame, then the count word and a full stop.
#pragma once

#include <cstdint>

#include "common/run_state.h"

// The clock's seconds pick the decoy word, the only part of the text that depends on them.
// kStatusFailure when the data cannot be read or the text cannot be written.
int run_encoder(RunState& state, uint32_t clock_seconds);
