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

// The generator state n steps on, in O(log n) multiplications: a step is the map x -> a x + c,
// two such maps make one of the same form, so the map of n steps is built from the maps of 1, 2,
// 4, ... steps by squaring, as a power is. The decoder's threads start their pieces with it.
inline uint32_t generator_jump(uint32_t generator_state, uint64_t n) {
  uint32_t multiplier = 1, increment = 0;                   // the map of the steps taken so far
  uint32_t step_multiplier = 1103515245u, step_increment = 12345u;  // the map of 2^i steps
  for (; n != 0; n >>= 1) {
    if ((n & 1) != 0) {
      multiplier *= step_multiplier;
      increment = increment * step_multiplier + step_increment;
    }
    step_increment = step_increment * step_multiplier + step_increment;
    step_multiplier *= step_multiplier;
  }
  return multiplier * generator_state + increment;
}

inline int keystream_next(RunState& state) { return generator_step(state.keystream_state); }
inline int style_next(RunState& state) { return generator_step(state.style_state); }

// A sentence mark from one style value: "!" and "?" one time in sixteen each, "." otherwise.
// The text is the RunState's own and is overwritten by the next call.
const char* choose_punctuation(RunState& state);
