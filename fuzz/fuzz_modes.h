// Loading a dictionary file for a mode and running the mode, as one step each, on a RunState the
// target made: the steps the library takes for a run, with every field left for the checks to read.
#pragma once

#include <cstdio>

#include "common/messages.h"
#include "common/run_state.h"
#include "cover/decoder.h"
#include "cover/encoder.h"
#include "dictionary/decodable_words.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/word_list.h"

namespace fuzz {

// With fewer than two words every frame would map to one word, or to no word at all.
inline int check_dictionary_carries_data(RunState& state) {
  if (state.dictionary->word_count >= 2) return kStatusOk;
  return fail(state, "Word list file %s has too few words (%ld): at least 2 are needed.\n",
              printable_name(state.dictionary_name).c_str(), static_cast<long>(state.dictionary->word_count));
}

// The dictionary file is closed as soon as it is loaded, whatever the load gave.
inline int load_for_encoding(RunState& state, FILE* dictionary, bool text_mode) {
  int status = state.verbose || text_mode ? build_dictionary(state, dictionary, state.verbose, true, text_mode)
                                          : load_word_list(state, dictionary);
  if (status == kStatusOk && !state.verbose && !text_mode) compute_bits_per_word(state);
  std::fclose(dictionary);
  if (status == kStatusOk) status = check_dictionary_carries_data(state);
  if (status == kStatusOk && !text_mode) status = check_decodable_words(state);
  return status;
}

inline int load_for_decoding(RunState& state, FILE* dictionary, bool text_mode) {
  int status = build_dictionary(state, dictionary, state.verbose, false, text_mode);
  std::fclose(dictionary);
  if (status == kStatusOk) status = check_dictionary_carries_data(state);
  return status;
}

}  // namespace fuzz

inline int encode_mode(RunState& state, FILE* dictionary, bool text_mode, uint32_t clock_seconds) {
  int status = fuzz::load_for_encoding(state, dictionary, text_mode);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_encoder(state, clock_seconds);
}

inline int decode_mode(RunState& state, FILE* dictionary, bool text_mode) {
  int status = fuzz::load_for_decoding(state, dictionary, text_mode);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_decoder(state);
}
