// Taking the built-in list as the run's dictionary costs no reading and no checking: its tables
// were made, and the list checked, when verbit was built.
#include "dictionary/builtin_words.h"

#include "dictionary/word_list.h"

void use_builtin_words(RunState& state) {
  state.dictionary->word_list.builtin = &kBuiltinWords;
  state.dictionary->index.builtin = &kBuiltinWords;
  state.dictionary->word_count = kBuiltinWords.count;
  state.dictionary->longest_word = kBuiltinWords.longest;
  state.dictionary->builtin = true;
  state.dictionary->has_words = true;
  state.dictionary->has_index = true;
  compute_bits_per_word(state);
}
