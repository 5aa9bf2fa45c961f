// The sentence mark drawn from the style stream. Bits 6 to 9 pick it, because the low bits of this
// generator repeat with short periods.
#include "random/generators.h"

const char* choose_punctuation(RunState& state) {
  int pick = (style_next(state) >> 6) & 15;
  state.punctuation_text[0] = pick == 2 ? '!' : pick == 6 ? '?' : '.';
  return state.punctuation_text;
}
