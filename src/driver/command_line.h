// Reading the command line: options and file names, left to right, into one plan of the run.
// Reading opens nothing, so the plan can be checked on its own; the driver then carries it out.
#pragma once

#include <cstdint>

#include "common/run_state.h"

enum class ScanEnd { Complete, Usage, MissingArgument, TooManyNames };

struct CommandLine {
  RunMode run_mode = RunMode::Usage;
  bool text_mode = false;
  int verbose = 0;
  int32_t line_length = 65;
  const char* dictionary_name;
  const char* word_list_name = nullptr;
  // File names met before the scan ended, in the order they were met: input, then output.
  const char* input_name = nullptr;
  const char* output_name = nullptr;
  ScanEnd end = ScanEnd::Complete;
  char missing_letter = 0;  // the folded option letter whose value is missing
};

CommandLine read_command_line(int argc, const char* const* argv, const char* default_dictionary);

// The -L value: decimal as atoi reads it, a number beyond 32 bits saturating, then kept to 1..4096.
int32_t line_length_from(const char* text);
