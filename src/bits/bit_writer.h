// Bit output: decoded frame values gathered back into bytes, most significant bit first.
// A byte leaves only when its eighth bit arrives; a partial last byte is never written.
#pragma once

#include "common/run_state.h"

// Writes one bit: zero writes a 0 bit, anything else a 1 bit.
void write_bit(RunState& state, int bit);

// Writes the k most significant of the bits_per_word low bits of value. A k of 0 or less writes
// nothing; a k above bits_per_word writes the whole frame and nothing more.
void write_bits(RunState& state, int32_t value, int32_t k);

inline void write_frame(RunState& state, int32_t value) { write_bits(state, value, state.bits_per_word); }
