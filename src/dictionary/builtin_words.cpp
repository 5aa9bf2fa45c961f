// Taking the built-in list as the run's dictionary costs no reading and no checking: its tables
// were made, and the list checked, when verbit was built.
#include "dictionary/builtin_words.h"

#include "dictionary/word_list.h"

void use_builtin_words(RunState& state) {
  state.word_list.builtin = &kBuiltinWords;
  state.index.builtin = &kBuiltinWords;
  state.word_count = kBuiltinWords.count;
  state.longest_word = kBuiltinWords.longest;
  compute_bits_per_word(state);
}
