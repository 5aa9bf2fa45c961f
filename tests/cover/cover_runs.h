// Encoding and decoding in memory with a word list given as words, for the tests of the decoder's
// repairs and of their safety: the repairs can be turned off to decode as before them.
#pragma once

#include <string>
#include <vector>

#include "cover/decoder.h"
#include "cover/encoder.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/word_list.h"
#include "support/test_support.h"

namespace cover_runs {

struct Decoded {
  int status;
  std::string data;
  std::string messages;
  std::string failure;
};

inline std::string encode(const std::vector<std::string>& words, const std::string& data, uint32_t clock = 7) {
  TestRun state_run;
  RunState& state = state_run.state;
  FILE* file = memory_file(lines_of(words));
  EXPECT_EQ(load_word_list(state, file), kStatusOk);
  std::fclose(file);
  compute_bits_per_word(state);
  set_input_text(state, data);
  CapturedOutput out(state);
  EXPECT_EQ(run_encoder(state, clock), kStatusOk);
  std::fclose(input_file(state.input));
  return out.text(state);
}

inline Decoded decode(const std::vector<std::string>& words, const std::string& text, bool repairs = true,
                      bool verbose = false) {
  CapturedState captured;
  RunState& state = captured.state;
  state.verbose = verbose;
  state.repairs = repairs;
  FILE* file = memory_file(lines_of(words));
  EXPECT_EQ(build_dictionary(state, file, verbose, false, false), kStatusOk);
  std::fclose(file);
  set_input_text(state, text);
  CapturedOutput out(state);
  Decoded result;
  result.status = run_decoder(state);
  result.data = out.text(state);
  result.messages = captured.messages();
  result.failure = state.failure;
  std::fclose(input_file(state.input));
  return result;
}

// Every occurrence of from replaced by to.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace cover_runs
