// The two pseudo-random sequences: the keystream added to every value a word carries, and the style
// stream that shapes punctuation and paragraphs. Both step like the ISO C sample rand.
#pragma once

#include <cstdint>

#include "common/run_state.h"

// One generator step: state * 1103515245 + 12345 modulo 2^32; the result is bits 16 to 30.
inline int generator_step(uint32_t& generator_state) {
  generator_state = generator_state * 1103515245u + 12345u;
  return static_cast<int>((generator_state >> 16) & 0x7fff);
}

inline int keystream_next(RunState& state) { return generator_step(state.keystream_state); }
inline int style_next(RunState& state) { return generator_step(state.style_state); }

// A sentence mark from one style value: "!" and "?" one time in sixteen each, "." otherwise.
// The text is the RunState's own and is overwritten by the next call.
const char* choose_punctuation(RunState& state);
