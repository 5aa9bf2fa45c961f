// The one record of a command-line run: its settings, what it reads and writes, the library's
// objects it holds, and the one failure message the driver prints at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/output_file.h"
#include "driver/parts.h"
#include "verbit.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 2;

struct DriverRun {
  // Settings from the command line.
  int verbose = 0;
  int32_t line_length = 65;
  int checked = 0;                        // -C or --checks: write the checked format
  int threads = 0;                        // decoding: --threads; 0: one a core, up to eight
  const char* dictionary_name = nullptr;  // -F or -T's file; nullptr: verbit's own list, built in
  FILE* messages = stderr;                // warnings, statistics and the failure message
  unsigned closed_standard_streams = 0;   // bit d: descriptor d was closed when verbit started
  std::string failure;                    // the first failure's message, printed at the end

  // What the run reads.
  FILE* input = stdin;
  const char* input_name = "-";
  FILE* dictionary_file = nullptr;  // open from the check of names until the load has read it

  // What it writes: the data output (standard output unless a name is given) or -W's list.
  FILE* output = stdout;  // nullptr once closed
  const char* output_name = "-";
  OutputFile output_file;
  FILE* word_list_file = nullptr;

  // The library's side; freed when the run ends.
  verbit_dictionary* dictionary = nullptr;
  verbit_encoder* encoder = nullptr;
  verbit_decoder* decoder = nullptr;

  // A message in parts: the files and runs of every part.
  PartFiles parts;
};

// Keeps the first failure's message and returns kExitFailure.
int fail(DriverRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with the message of a failure the library reports.
int fail_with(DriverRun& run, const verbit_error* error);

// A name as messages show it on a terminal, escaped as the library escapes names.
std::string escaped_name(std::string_view name);
// The reason of a failed read or write, from its errno.
const char* system_reason(int error);
// "input file NAME" or "standard input", and "output file NAME" or "standard output".
std::string input_label(const DriverRun& run);
std::string output_label(const DriverRun& run);
bool is_standard_name(const char* name);
