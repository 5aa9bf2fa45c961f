// Options travel as a struct that later versions extend at its end: only the fields the caller's
// struct_size covers are read, the rest keep their defaults.
#include "library/library_options.h"

#include <cstring>

extern "C" void verbit_options_init(verbit_options* options) {
  if (options == nullptr) return;
  std::memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
  options->line_length = 65;
  options->clock_seconds = -1;
  options->repairs = 1;
  options->keep_partial = 0;
  options->verbose = 0;
  options->threads = 1;
}

verbit_options read_options(const verbit_options* options) {
  verbit_options read;
  verbit_options_init(&read);
  if (options == nullptr) return read;
  size_t size = options->struct_size < sizeof read ? options->struct_size : sizeof read;
  if (size > sizeof read.struct_size) std::memcpy(&read, options, size);
  read.struct_size = sizeof read;
  return read;
}

std::string check_options(const verbit_options& options) {
  if (options.threads < 0 || options.threads > kMostThreads)
    return "The number of threads needs a number from 0 to " + std::to_string(kMostThreads) + ", not \"" +
           std::to_string(options.threads) + "\".\n";
  if (options.line_length < 1 || options.line_length > kLongestLine)
    return "The line length needs a number from 1 to " + std::to_string(kLongestLine) + ", not \"" +
           std::to_string(options.line_length) + "\".\n";
  return "";
}

void take_message_settings(RunState& state, const verbit_options& options) {
  state.verbose = options.verbose != 0 ? 1 : 0;
  state.message = options.message;
  state.message_context = options.message_context;
}
