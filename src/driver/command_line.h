// Reading the command line: options and file names, left to right, into one plan of the run.
// Reading opens nothing, so the plan can be checked on its own; the driver then carries it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the run does; Usage when no mode option was given.
enum class RunMode { Usage = 0, Encode = 1, Decode = -1, WriteDictionary = 2 };

// Complete: the plan is whole. Usage, Help and Version: -U or -?, -h or --help, or --version ended
// the scan where it stood. Refused: the scan stopped at an argument it cannot read for certain;
// refusal says why.
enum class ScanEnd { Complete, Usage, Help, Version, Refused };

struct CommandLine {
  RunMode run_mode = RunMode::Usage;
  bool text_mode = false;
  int verbose = 0;
  int32_t line_length = 65;
  int checked = 0;  // -C or --checks: the checked format's strength (1 light, 2, 3 heavy); 0: plain
  int32_t threads = 0;  // -J: the decoder's threads; 0: one a core, up to eight
  const char* dictionary_name = nullptr;  // nullptr: verbit's own word list, built in
  const char* word_list_name = nullptr;
  // File names met before the scan ended, in the order they were met: input, then output.
  const char* input_name = nullptr;
  const char* output_name = nullptr;
  // --parts=N+R: encode into N data parts and R recovery parts; --parts alone: every file name is
  // an input, a part of one message to join, and --output names the output.
  int parts_data = 0;
  int parts_recovery = 0;
  bool join_parts = false;
  const char* output_option = nullptr;
  std::vector<const char*> file_names;  // every file name, in order
  ScanEnd end = ScanEnd::Complete;
  std::string refusal;  // the message of a refused command line, line end included
};

// Options follow the usual Unix rules: flags may be grouped (-DV), a value may stand in the same
// argument (-L40, -Fwords) or in the next one (-L 40), "--" ends the options, and every option has
// a long form (--decode, --file=words, --file words, -file=words). Options and file names may be
// mixed.
CommandLine read_command_line(int argc, const char* const* argv);

// The -L value: decimal digits only, from 1 to 4096; -1 for anything else.
int32_t line_length_from(const char* text);
// The -J value: decimal digits only, from 1 to 256; -1 for anything else.
int threads_from(const char* text);
