// Builds the word index (and the word list when the run needs words by index) in one pass.
// A word that would damage a cover text is still entered: the checks only warn.
#include "dictionary/dictionary_builder.h"

#include <cstring>
#include <string>

#include "common/messages.h"
#include "cover/delimiters.h"
#include "dictionary/char_sets.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/word_index.h"
#include "dictionary/word_list.h"
#include "dictionary/word_reader.h"

void check_dictionary_word(RunState& state, std::string_view word) {
  std::string shown = printable_word(word);
  int32_t repeats = count_equal_entries(state.index, word);
  for (int32_t i = 0; i < repeats; ++i) warn(state, "Disaster!!  Word %s duplicated in dictionary.\n", shown.c_str());
  for (char delimiter : kDelimiterSet) {
    if (word.find(delimiter) == std::string_view::npos) continue;
    std::string mark = printable_word(std::string_view(&delimiter, 1));
    warn(state, "Disaster!!  Word \"%s\" contains delimiter character \"%s\".\n", shown.c_str(), mark.c_str());
  }
  for (unsigned char c : word)
    if (is_ascii_space(c))
      warn(state, "Disaster!!  Word \"%s\" contains white space character 0x%X\".\n", shown.c_str(), c);
}

int build_dictionary(RunState& state, FILE* dictionary, bool verbose, bool fill_word_list, bool text_mode) {
  int status = read_dictionary_file(state, dictionary);
  if (status != kStatusOk) return status;
  size_t expected_words = text_mode ? 0 : count_lines(state.reader);
  if (fill_word_list) create_word_list(state, expected_words);
  create_word_index(state.index, expected_words);
  DictionaryWord word;
  while (next_dictionary_word(state, text_mode, word)) {
    // Prose repeats its words; only the first occurrence takes an index.
    if (text_mode && find_word(state.index, word.text) >= 0) continue;
    if (verbose) check_dictionary_word(state, word.text);
    WordEntry kept = keep_word(state, word);
    if (fill_word_list) append_word(state, kept);
    enter_word(state.index, kept, state.word_count);
    state.word_count++;
  }
  compute_bits_per_word(state);
  return kStatusOk;
}
