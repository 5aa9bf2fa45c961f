// The driver's steps, each its own function, called in one straight line by carry_out. Nothing is
// opened for writing before the command line is read to its end, the input and the dictionary are
// open, and the dictionary is loaded and accepted. Every failure comes back as a status; the driver
// prints its message, removes an output it had begun, and returns 2.
#include "driver/run_modes.h"

#include <new>
#include <string_view>
#include <stdexcept>

#include "common/file_streams.h"
#include "common/messages.h"
#include "cover/decoder.h"
#include "cover/encoder.h"
#include "dictionary/builtin_words.h"
#include "dictionary/decodable_words.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/word_list.h"
#include "driver/command_line.h"
#include "driver/files.h"
#include "driver/output_file.h"
#include "driver/usage.h"

namespace {

constexpr const char* kOutputFile = "output file";
constexpr const char* kOutputDictionaryFile = "output dictionary file";

// The named output of a run: the second file name when encoding or decoding, -W's file when
// writing the word list; nullptr when the run writes standard output or nothing.
const char* named_output(const CommandLine& line) {
  if (line.run_mode == RunMode::WriteDictionary) return line.word_list_name;
  if (line.run_mode == RunMode::Usage || line.output_name == nullptr) return nullptr;
  return std::string_view(line.output_name) == "-" ? nullptr : line.output_name;
}

const char* output_kind(const CommandLine& line) {
  return line.run_mode == RunMode::WriteDictionary ? kOutputDictionaryFile : kOutputFile;
}

bool writes_data(RunMode mode) { return mode == RunMode::Encode || mode == RunMode::Decode; }

// With fewer than two words every frame would map to one word, or to no word at all.
int check_dictionary_carries_data(RunState& state) {
  if (state.dictionary->word_count >= 2) return kStatusOk;
  return fail(state, "Word list file %s has too few words (%ld): at least 2 are needed.\n",
              printable_name(state.dictionary_name).c_str(), static_cast<long>(state.dictionary->word_count));
}

// The dictionary is closed as soon as it is loaded, whatever the load gave.
int close_dictionary(FILE* dictionary, int status) {
  std::fclose(dictionary);
  return status;
}

// Memory runs out in a load of a huge dictionary (or one too large for this machine), or while
// the data is read: the message says which. Nothing here may need much memory of its own.
int report_memory_failure(RunState& state) {
  if (!state.dictionary_loaded)
    return fail(state, "Cannot allocate memory for word list file %s.\n",
                printable_name(state.dictionary_name).c_str());
  return fail(state, "Cannot allocate memory while reading %s.\n", input_label(state.input).c_str());
}

// The list written as the word list file, which is then closed: a failure to hand on its last
// bytes fails the run as a failed write does.
int write_word_list_file(RunState& state, FILE* file, const char* name) {
  OutputStream out;
  write_to_file(out, file);
  int status = write_word_list(state, out.sink, file, name);
  if (!close_output_file(out) && status == kStatusOk)
    status = fail(state, "Cannot write output dictionary file %s: %s\n", printable_name(name).c_str(),
                  reason_text(out.error));
  return status;
}

void print_message(void* context, const char* text) { std::fputs(text, static_cast<FILE*>(context)); }

// Where the usage text and the failure message go: where the warnings go.
FILE* messages_file(const RunState& state) {
  return state.message == print_message ? static_cast<FILE*>(state.message_context) : stderr;
}

// Step 1 ends here: the settings of the plan go into the RunState.
void take_settings(RunState& state, const CommandLine& line) {
  read_from_file(state.input, stdin);
  write_to_file(state.output, stdout);
  if (state.message == nullptr) print_messages_to(state, stderr);
  state.verbose = line.verbose;
  state.line_length = line.line_length;
  state.builtin_dictionary = line.dictionary_name == nullptr;
  state.dictionary_name = state.builtin_dictionary ? kBuiltinDictionaryName : line.dictionary_name;
}

// Step 2: a command line that could not be read for certain is refused.
int check_plan(RunState& state, const CommandLine& line) {
  if (line.end == ScanEnd::Refused) return fail(state, "%s", line.refusal.c_str());
  return kStatusOk;
}

// Step 3: the input (for encoding and decoding) and a dictionary file; then the output's name must
// be neither a file the run reads nor a standard stream that was closed.
int open_what_is_read(RunState& state, const CommandLine& line, FILE*& dictionary) {
  if (writes_data(line.run_mode) && line.input_name != nullptr) {
    int status = open_input(state, line.input_name);
    if (status != kStatusOk) return status;
  }
  if (!state.builtin_dictionary) {
    int status = open_dictionary(state, dictionary);
    if (status != kStatusOk) return status;
  }
  const char* output = named_output(line);
  if (output != nullptr) {
    int status = check_output_name(state, output, output_kind(line));
    if (status != kStatusOk) return status;
  }
  if (writes_data(line.run_mode) && named_output(line) == nullptr) return check_standard_streams(state);
  return kStatusOk;
}

// The encoder's list must let every cover text decode; decoding still takes such lists, so that
// texts made before this check still decode. Prose gives no such words, as its words are letters,
// digits and apostrophes, each taken once.
int accept_for_encoding(RunState& state, bool text_mode) {
  int status = check_dictionary_carries_data(state);
  if (status == kStatusOk && !text_mode) status = check_decodable_words(state);
  return status;
}

int load_for_encoding(RunState& state, FILE* dictionary, bool text_mode) {
  int status = state.verbose || text_mode ? build_dictionary(state, dictionary, state.verbose, true, text_mode)
                                          : load_word_list(state, dictionary);
  if (status == kStatusOk && !state.verbose && !text_mode) compute_bits_per_word(state);
  status = close_dictionary(dictionary, status);
  if (status == kStatusOk) status = accept_for_encoding(state, text_mode);
  return status;
}

int load_for_decoding(RunState& state, FILE* dictionary, bool text_mode) {
  int status = close_dictionary(dictionary, build_dictionary(state, dictionary, state.verbose, false, text_mode));
  if (status == kStatusOk) status = check_dictionary_carries_data(state);
  return status;
}

// The built-in list was checked when verbit was built, and its tables were made then: encoding
// and decoding take them as they are. -V and -W read it as the list file it was made from, so
// that every message and every list written is that of -F with the file.
int load_builtin(RunState& state, RunMode mode) {
  if (!state.verbose && writes_data(mode)) {
    use_builtin_words(state);
    return kStatusOk;
  }
  int status = read_dictionary_text(state, kBuiltinWords.text, kBuiltinWords.size);
  if (status != kStatusOk) return status;
  status = build_read_dictionary(state, state.verbose, mode != RunMode::Decode, false);
  if (status == kStatusOk && mode == RunMode::Encode) status = accept_for_encoding(state, false);
  if (status == kStatusOk && mode == RunMode::Decode) status = check_dictionary_carries_data(state);
  return status;
}

// Step 4: the dictionary is loaded and accepted (the encoder's refusals included) or the run ends.
int load_dictionary(RunState& state, const CommandLine& line, FILE* dictionary) {
  int status = kStatusOk;
  if (state.builtin_dictionary) {
    status = load_builtin(state, line.run_mode);
  } else if (line.run_mode == RunMode::Encode) {
    status = load_for_encoding(state, dictionary, line.text_mode);
  } else if (line.run_mode == RunMode::Decode) {
    status = load_for_decoding(state, dictionary, line.text_mode);
  } else {
    // The word list is written as it was read, whatever it holds.
    status = close_dictionary(dictionary, build_dictionary(state, dictionary, state.verbose, true, line.text_mode));
  }
  if (status == kStatusOk) state.dictionary_loaded = true;
  return status;
}

// Step 5: the output opens only now, as a new file beside a regular one.
int open_output(RunState& state, const CommandLine& line, OutputFile& output, FILE*& word_list_file) {
  const char* name = named_output(line);
  if (name == nullptr) return kStatusOk;
  if (line.run_mode == RunMode::WriteDictionary)
    return open_output_file(state, output, name, kOutputDictionaryFile, word_list_file);
  FILE* file = nullptr;
  int status = open_output_file(state, output, name, kOutputFile, file);
  if (status != kStatusOk) return status;
  write_to_file(state.output, file);
  state.output.name = name;
  return kStatusOk;
}

int finish_output(RunState& state) {
  if (close_output_file(state.output)) return kStatusOk;
  return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
}

// Step 6: the mode itself, writing into the output opened in step 5, which is then closed.
int run_mode(RunState& state, const CommandLine& line, uint32_t clock_seconds, FILE*& word_list_file) {
  int status = kStatusOk;
  switch (line.run_mode) {
    case RunMode::Encode: status = run_encoder(state, clock_seconds); break;
    case RunMode::Decode: status = run_decoder(state); break;
    case RunMode::WriteDictionary: {
      FILE* file = word_list_file;
      word_list_file = nullptr;  // closed here, whatever happens
      return write_word_list_file(state, file, line.word_list_name);
    }
    case RunMode::Usage: return kStatusOk;
  }
  if (status != kStatusOk) return status;
  return finish_output(state);
}

// Step 7: the new file takes the output's name.
int commit_output(RunState& state, const CommandLine& line, OutputFile& output) {
  if (named_output(line) == nullptr) return kStatusOk;
  return commit_output_file(state, output, output_kind(line));
}

int carry_out(RunState& state, const CommandLine& line, const char* program_name, uint32_t clock_seconds,
              OutputFile& output, FILE*& word_list_file) {
  FILE* dictionary = nullptr;
  int status = check_plan(state, line);
  if (status == kStatusOk && line.end == ScanEnd::Usage) {
    print_usage(messages_file(state), program_name);
    return kStatusOk;
  }
  if (status == kStatusOk && line.end == ScanEnd::Version) {
    print_version(messages_file(state));
    return kStatusOk;
  }
  if (status == kStatusOk) status = open_what_is_read(state, line, dictionary);
  if (status == kStatusOk && line.run_mode == RunMode::Usage) {
    // Without a mode the usage text shows, once a dictionary named is known to open.
    if (dictionary != nullptr) std::fclose(dictionary);
    print_usage(messages_file(state), program_name);
    return kStatusOk;
  }
  if (status == kStatusOk) status = load_dictionary(state, line, dictionary);
  if (status == kStatusOk) status = open_output(state, line, output, word_list_file);
  if (status == kStatusOk) status = run_mode(state, line, clock_seconds, word_list_file);
  if (status == kStatusOk) status = commit_output(state, line, output);
  return status;
}

// A failed run removes the output it had begun; what went to standard output, or into an output
// written in place, stays, and its buffered bytes are handed on before leaving. A stream closed
// already (its close failed) is gone, and fflush(nullptr) would flush them all.
void leave_after_failure(RunState& state, OutputFile& output, FILE* word_list_file) {
  FILE* open_file = output_file(state.output);
  FILE* data_file = open_file != stdout ? open_file : nullptr;
  if (discard_output_file(output, data_file != nullptr ? data_file : word_list_file)) {
    if (data_file != nullptr) state.output.sink_context = nullptr;
    return;
  }
  if (word_list_file != nullptr) std::fclose(word_list_file);
  if (open_file != nullptr) {
    flush_output(state.output);
    std::fflush(open_file);
  }
}

}  // namespace

void print_messages_to(RunState& state, FILE* messages) {
  state.message = print_message;
  state.message_context = messages;
}

int encode_mode(RunState& state, FILE* dictionary, bool text_mode, uint32_t clock_seconds) {
  int status = load_for_encoding(state, dictionary, text_mode);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_encoder(state, clock_seconds);
}

int decode_mode(RunState& state, FILE* dictionary, bool text_mode) {
  int status = load_for_decoding(state, dictionary, text_mode);
  if (status != kStatusOk) return status;
  state.dictionary_loaded = true;
  return run_decoder(state);
}

int run_verbit(RunState& state, int argc, const char* const* argv, uint32_t clock_seconds) {
  const char* program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "verbit";
  CommandLine line = read_command_line(argc, argv);
  take_settings(state, line);
  OutputFile output;
  FILE* word_list_file = nullptr;
  int status;
  // The standard library reports exhausted memory by throwing; it is caught once, here. A vector
  // asked for more elements than any size_t can count says so with length_error.
  try {
    status = carry_out(state, line, program_name, clock_seconds, output, word_list_file);
  } catch (const std::bad_alloc&) {
    status = report_memory_failure(state);
  } catch (const std::length_error&) {
    status = report_memory_failure(state);
  }
  if (status != kStatusOk) {
    leave_after_failure(state, output, word_list_file);
    std::fputs(state.failure.c_str(), messages_file(state));
  }
  return status;
}
