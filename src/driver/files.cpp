// Files are opened in the platform's plain modes; on this platform they pass bytes unchanged.
// "-" as the input or output name keeps the standard stream.
#include "driver/files.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "common/messages.h"

namespace {

bool is_standard(const char* name) { return std::strcmp(name, "-") == 0; }

bool same_regular_file(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opening the output empties it, so it must be neither the input nor the dictionary.
int check_output_target(RunState& state, const char* name) {
  struct stat target;
  if (stat(name, &target) != 0) return kStatusOk;
  struct stat other;
  if (fstat(fileno(state.input.file), &other) == 0 && same_regular_file(target, other))
    return fail(state, "Output file %s is the same file as %s.\n", name, input_label(state.input).c_str());
  if (stat(state.dictionary_name, &other) == 0 && same_regular_file(target, other))
    return fail(state, "Output file %s is the same file as word list file %s.\n", name, state.dictionary_name);
  return kStatusOk;
}

}  // namespace

int open_input(RunState& state, const char* name) {
  state.input.name = name;
  if (is_standard(name)) return kStatusOk;
  state.input.file = std::fopen(name, "r");
  if (state.input.file == nullptr) return fail(state, "Cannot open input file %s\n", name);
  return kStatusOk;
}

int open_output(RunState& state, const char* name) {
  if (is_standard(name)) return kStatusOk;
  int status = check_output_target(state, name);
  if (status != kStatusOk) return status;
  FILE* file = std::fopen(name, "w");
  if (file == nullptr) return fail(state, "Cannot open output file %s\n", name);
  state.output.file = file;
  state.output.name = name;
  return kStatusOk;
}

int open_dictionary(RunState& state, FILE*& dictionary) {
  dictionary = std::fopen(state.dictionary_name, "r");
  if (dictionary == nullptr) return fail(state, "Cannot open word list file %s\n", state.dictionary_name);
  return kStatusOk;
}
