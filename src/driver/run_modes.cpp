// One function per run mode, each calling the subsystems in order, and the driver around them.
// Every failure comes back as a status; the driver prints its message and returns 2.
#include "driver/run_modes.h"

#include <new>

#include "common/messages.h"
#include "cover/decoder.h"
#include "cover/encoder.h"
#include "dictionary/decodable_words.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/word_list.h"
#include "driver/command_line.h"
#include "driver/files.h"
#include "driver/usage.h"

namespace {

// With fewer than two words every frame would map to one word, or to no word at all.
int check_dictionary_carries_data(RunState& state) {
  if (state.word_count >= 2) return kStatusOk;
  return fail(state, "Word list file %s has too few words (%ld): at least 2 are needed.\n", state.dictionary_name,
              static_cast<long>(state.word_count));
}

// Only encoding and decoding read the input and write the output stream.
bool writes_data(RunMode mode) { return mode == RunMode::Encode || mode == RunMode::Decode; }

// The dictionary is closed as soon as it is loaded, whatever the load gave.
int close_dictionary(FILE* dictionary, int status) {
  std::fclose(dictionary);
  return status;
}

// Memory runs out in a load of a huge dictionary (or one too large for this machine), or while
// the data is read: the message says which. Nothing here may need much memory of its own.
int report_memory_failure(RunState& state) {
  if (!state.dictionary_loaded)
    return fail(state, "Cannot allocate memory for word list file %s.\n", state.dictionary_name);
  return fail(state, "Cannot allocate memory while reading %s.\n", input_label(state.input).c_str());
}

int finish_output(RunState& state) {
  if (close_output(state.output)) return kStatusOk;
  return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
}

int open_named_files(RunState& state, const CommandLine& line) {
  if (line.input_name != nullptr) {
    int status = open_input(state, line.input_name);
    if (status != kStatusOk) return status;
  }
  if (line.output_name != nullptr) return open_output(state, line.output_name);
  return kStatusOk;
}

int run_mode(RunState& state, const CommandLine& line, const char* program_name, uint32_t clock_seconds) {
  FILE* dictionary = nullptr;
  int status = open_dictionary(state, dictionary);
  if (status != kStatusOk) return status;
  switch (line.run_mode) {
    case RunMode::Encode: status = encode_mode(state, dictionary, line.text_mode, clock_seconds); break;
    case RunMode::Decode: status = decode_mode(state, dictionary, line.text_mode); break;
    case RunMode::WriteDictionary:
      status = write_dictionary_mode(state, dictionary, line.text_mode, line.word_list_name);
      break;
    case RunMode::Usage: print_usage(state.messages, program_name); break;
  }
  if (status != kStatusOk) return status;
  // Another mode leaves standard output alone, so that a closed or full standard output does not
  // fail a run that never used it.
  if (!writes_data(line.run_mode) && state.output.file == stdout) return kStatusOk;
  return finish_output(state);
}

int carry_out(RunState& state, const CommandLine& line, const char* program_name, uint32_t clock_seconds) {
  int status = open_named_files(state, line);
  if (status != kStatusOk) return status;
  switch (line.end) {
    case ScanEnd::Usage: print_usage(state.messages, program_name); return kStatusOk;
    case ScanEnd::MissingArgument: return fail(state, "Argument missing for -%c flag.\n", line.missing_letter);
    case ScanEnd::TooManyNames: return fail(state, "Too many file names specified.\n");
    case ScanEnd::Complete: break;
  }
  if (writes_data(line.run_mode)) {
    status = check_standard_streams(state);
    if (status != kStatusOk) return status;
  }
  return run_mode(state, line, program_name, clock_seconds);
}

}  // namespace

int encode_mode(RunState& state, FILE* dictionary, bool text_mode, uint32_t clock_seconds) {
  int status = state.verbose || text_mode ? build_dictionary(state, dictionary, state.verbose, true, text_mode)
                                          : load_word_list(state, dictionary);
  if (status == kStatusOk && !state.verbose && !text_mode) compute_bits_per_word(state);
  status = close_dictionary(dictionary, status);
  if (status == kStatusOk) status = check_dictionary_carries_data(state);
  // Decoding still takes such lists, so that texts made before this check still decode; prose
  // gives no such words, as its words are letters, digits and apostrophes, each taken once.
  if (status == kStatusOk && !text_mode) status = check_decodable_words(state);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_encoder(state, clock_seconds);
}

int decode_mode(RunState& state, FILE* dictionary, bool text_mode) {
  int status = close_dictionary(dictionary, build_dictionary(state, dictionary, state.verbose, false, text_mode));
  if (status == kStatusOk) status = check_dictionary_carries_data(state);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_decoder(state);
}

int write_dictionary_mode(RunState& state, FILE* dictionary, bool text_mode, const char* word_list_name) {
  int status = close_dictionary(dictionary, build_dictionary(state, dictionary, state.verbose, true, text_mode));
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return write_word_list(state, word_list_name);
}

int run_verbit(RunState& state, int argc, const char* const* argv, uint32_t clock_seconds) {
  const char* program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "verbit";
  CommandLine line = read_command_line(argc, argv, kDefaultDictionary);
  state.verbose = line.verbose;
  state.line_length = line.line_length;
  state.dictionary_name = line.dictionary_name;
  int status;
  // The standard library reports exhausted memory by throwing; it is caught once, here.
  try {
    status = carry_out(state, line, program_name, clock_seconds);
  } catch (const std::bad_alloc&) {
    status = report_memory_failure(state);
  }
  if (status != kStatusOk) {
    // What was written before the failure stays: hand the buffered bytes on before leaving. A
    // stream closed already (its close failed) is gone, and fflush(nullptr) would flush them all.
    if (state.output.file != nullptr) {
      flush_output(state.output);
      std::fflush(state.output.file);
    }
    std::fputs(state.failure.c_str(), state.messages);
  }
  return status;
}
