// Files are opened in binary mode, so that they pass bytes unchanged on every system.
// "-" as the input or output name keeps the standard stream.
#include "driver/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/file_streams.h"
#include "common/messages.h"
#include "common/platform.h"

namespace {

bool is_standard(const char* name) { return std::strcmp(name, "-") == 0; }

// /dev/stdout and its like would reach the null device that stands in for a closed stream, and
// the data would be lost with status 0.
bool reaches_closed_stream(const RunState& state, const char* name) {
  int descriptor = descriptor_named(name);
  return descriptor >= 0 && descriptor <= 2 && (state.closed_standard_streams & (1u << descriptor)) != 0;
}

int refuse_closed_stream(RunState& state, const char* what, const char* name) {
  return fail(state, "Cannot open %s %s: %s\n", what, printable_name(name).c_str(), reason_text(EBADF));
}

}  // namespace

int open_input(RunState& state, const char* name) {
  state.input.name = name;
  if (is_standard(name)) return kStatusOk;
  if (reaches_closed_stream(state, name)) return refuse_closed_stream(state, "input file", name);
  FILE* file = std::fopen(name, "rb");
  if (file != nullptr) read_from_file(state.input, file);
  if (file == nullptr) return fail(state, "Cannot open input file %s\n", printable_name(name).c_str());
  return kStatusOk;
}

int open_dictionary(RunState& state, FILE*& dictionary) {
  if (reaches_closed_stream(state, state.dictionary_name))
    return refuse_closed_stream(state, "word list file", state.dictionary_name);
  dictionary = std::fopen(state.dictionary_name, "rb");
  if (dictionary == nullptr)
    return fail(state, "Cannot open word list file %s\n", printable_name(state.dictionary_name).c_str());
  return kStatusOk;
}

int check_output_name(RunState& state, const char* name, const char* what) {
  if (is_standard(name) && std::strcmp(what, "output file") == 0) return kStatusOk;
  if (reaches_closed_stream(state, name)) return refuse_closed_stream(state, what, name);
  std::string shown = printable_name(name);
  FileIdentity target = identify_path(name);
  bool data_output = std::strcmp(what, "output file") == 0;
  if (data_output && same_regular_file(target, identify_stream(input_file(state.input))))
    return fail(state, "Output file %s is the same file as %s.\n", shown.c_str(), input_label(state.input).c_str());
  if (!state.builtin_dictionary && same_regular_file(target, identify_path(state.dictionary_name))) {
    const char* kind = data_output ? "Output file" : "Output dictionary file";
    return fail(state, "%s %s is the same file as word list file %s.\n", kind, shown.c_str(),
                printable_name(state.dictionary_name).c_str());
  }
  return kStatusOk;
}

int check_standard_streams(RunState& state) {
  if (output_file(state.output) == stdout) {
    // Appending to the input would feed the cover text back in for ever; to the dictionary, change
    // it after it was read.
    FileIdentity target = identify_stream(stdout);
    if (same_regular_file(target, identify_stream(input_file(state.input))))
      return fail(state, "Standard output is the same file as %s.\n", input_label(state.input).c_str());
    if (!state.builtin_dictionary && same_regular_file(target, identify_path(state.dictionary_name)))
      return fail(state, "Standard output is the same file as word list file %s.\n",
                  printable_name(state.dictionary_name).c_str());
  }
  // Reading the dictionary from standard input's own pipe would use up the data as words.
  if (!state.builtin_dictionary && input_file(state.input) == stdin &&
      same_stream(identify_path(state.dictionary_name), identify_stream(stdin)))
    return fail(state, "Word list file %s is the same stream as standard input.\n",
                printable_name(state.dictionary_name).c_str());
  return kStatusOk;
}
