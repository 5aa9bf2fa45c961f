// Files are opened in binary mode, so that they pass bytes unchanged on every system.
// "-" as the input or output name keeps the standard stream.
#include "driver/files.h"

#include <cstring>
#include <string>

#include "common/messages.h"
#include "common/platform.h"

namespace {

bool is_standard(const char* name) { return std::strcmp(name, "-") == 0; }

// Opening the output empties it, so it must be neither the input nor the dictionary.
int check_output_target(RunState& state, const char* name) {
  FileIdentity target = identify_path(name);
  if (same_regular_file(target, identify_stream(state.input.file)))
    return fail(state, "Output file %s is the same file as %s.\n", name, input_label(state.input).c_str());
  if (same_regular_file(target, identify_path(state.dictionary_name)))
    return fail(state, "Output file %s is the same file as word list file %s.\n", name, state.dictionary_name);
  return kStatusOk;
}

}  // namespace

int open_input(RunState& state, const char* name) {
  state.input.name = name;
  if (is_standard(name)) return kStatusOk;
  state.input.file = std::fopen(name, "rb");
  if (state.input.file == nullptr) return fail(state, "Cannot open input file %s\n", name);
  return kStatusOk;
}

int open_output(RunState& state, const char* name) {
  if (is_standard(name)) return kStatusOk;
  int status = check_output_target(state, name);
  if (status != kStatusOk) return status;
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return fail(state, "Cannot open output file %s\n", name);
  state.output.file = file;
  state.output.name = name;
  return kStatusOk;
}

int check_standard_streams(RunState& state) {
  if (state.output.file == stdout) {
    // Appending to the input would feed the cover text back in for ever; to the dictionary, change
    // it after it was read.
    FileIdentity target = identify_stream(stdout);
    if (same_regular_file(target, identify_stream(state.input.file)))
      return fail(state, "Standard output is the same file as %s.\n", input_label(state.input).c_str());
    if (same_regular_file(target, identify_path(state.dictionary_name)))
      return fail(state, "Standard output is the same file as word list file %s.\n", state.dictionary_name);
  }
  // Reading the dictionary from standard input's own pipe would use up the data as words.
  if (state.input.file == stdin && same_stream(identify_path(state.dictionary_name), identify_stream(stdin)))
    return fail(state, "Word list file %s is the same stream as standard input.\n", state.dictionary_name);
  return kStatusOk;
}

int open_dictionary(RunState& state, FILE*& dictionary) {
  dictionary = std::fopen(state.dictionary_name, "rb");
  if (dictionary == nullptr) return fail(state, "Cannot open word list file %s\n", state.dictionary_name);
  return kStatusOk;
}
