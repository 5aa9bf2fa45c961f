// Bit input: the data to encode, read as frames of bits_per_word bits, most significant bit first.
// A short last frame is filled with 1-bits, and last_frame_bits says how many of its bits are data.
#pragma once

#include "common/run_state.h"

// The next data bit, 0 or 1; -1 once the input is exhausted.
int read_bit(RunState& state);

// The next frame value; -1 when not one data bit is left. A read error ends the input too, and
// leaves its errno in state.input.error for the caller to report.
int32_t read_frame(RunState& state);
