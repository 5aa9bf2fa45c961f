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
  int32_t repeats = count_equal_entries(state.dictionary->index, word);
  for (int32_t i = 0; i < repeats; ++i) warn(state, "Disaster!!  Word %s duplicated in dictionary.\n", shown.c_str());
  for (char delimiter : kDelimiterSet) {
    if (word.find(delimiter) == std::string_view::npos) continue;
    std::string mark = printable_word(std::string_view(&delimiter, 1));
    warn(state, "Disaster!!  Word \"%s\" contains delimiter character \"%s\".\n", shown.c_str(), mark.c_str());
  }
  for (unsigned char c : word)
    if (is_ascii_space(c))
      warn(state, "Disaster!!  Word \"%s\" contains white space character 0x%X.\n", shown.c_str(), c);
}

namespace {

// Words are read a few ahead of their entry into the index, and their table entries asked for
// from memory as they are read, so that the fetches overlap; the words are still entered one by
// one in the order they stand, so every index and message is as if they were read one at a time.
struct PendingWords {
  static constexpr int kSize = 16;
  DictionaryWord words[kSize];
  WordProbe probes[kSize];
  int count = 0;
};

void read_ahead(RunState& state, bool text_mode, PendingWords& pending) {
  pending.count = 0;
  while (pending.count < PendingWords::kSize && next_dictionary_word(state, text_mode, pending.words[pending.count])) {
    pending.probes[pending.count] = probe_word(state.dictionary->index, pending.words[pending.count].text);
    pending.count++;
  }
}

int enter_pending(RunState& state, const PendingWords& pending, bool verbose, bool fill_word_list, bool text_mode) {
  for (int i = 0; i < pending.count; ++i) {
    const DictionaryWord& word = pending.words[i];
    // Prose repeats its words; only the first occurrence takes an index.
    if (text_mode && find_probed_word(state.dictionary->index, word.text, pending.probes[i]) >= 0) continue;
    if (state.dictionary->word_count == kMostWords) return refuse_too_many_words(state);
    if (verbose) check_dictionary_word(state, word.text);
    WordEntry kept = keep_word(state, word);
    if (kept.length > state.dictionary->longest_word) state.dictionary->longest_word = kept.length;
    if (fill_word_list) append_word(state, kept);
    enter_probed_word(state.dictionary->index, kept, state.dictionary->word_count, pending.probes[i]);
    state.dictionary->word_count++;
  }
  return kStatusOk;
}

}  // namespace

int build_dictionary(RunState& state, FILE* dictionary, bool verbose, bool fill_word_list, bool text_mode) {
  int status = read_dictionary_file(state, dictionary);
  if (status != kStatusOk) return status;
  return build_read_dictionary(state, verbose, fill_word_list, text_mode);
}

int build_read_dictionary(RunState& state, bool verbose, bool fill_word_list, bool text_mode) {
  int status = kStatusOk;
  size_t expected_words = text_mode ? 0 : count_lines(state.dictionary->reader);
  if (fill_word_list) {
    status = create_word_list(state, expected_words);
    if (status != kStatusOk) return status;
  }
  create_word_index(state.dictionary->index, expected_words, verbose);
  PendingWords pending;
  do {
    read_ahead(state, text_mode, pending);
    status = enter_pending(state, pending, verbose, fill_word_list, text_mode);
    if (status != kStatusOk) return status;
  } while (pending.count == PendingWords::kSize);
  compute_bits_per_word(state);
  return kStatusOk;
}
