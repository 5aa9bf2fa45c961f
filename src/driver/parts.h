// A message in several parts on the command line: encoding writes N data and R recovery parts to
// files numbered from the output's name; joining reads every file name as a part, side by side.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/output_file.h"
#include "verbit.h"

struct DriverRun;
struct CommandLine;

struct PartFiles {
  // Encoding: one encoder, name, output and file per part.
  std::vector<std::string> output_names;
  std::vector<OutputFile> outputs;
  std::vector<FILE*> files;
  std::vector<verbit_encoder*> encoders;
  // Joining: the inputs, and the joiner that reads them.
  std::vector<const char*> input_names;
  std::vector<FILE*> inputs;
  verbit_parts* joiner = nullptr;
};

bool writes_parts(const CommandLine& line);  // -E --parts=N+R
bool joins_parts(const CommandLine& line);   // -D --parts
// The refusals of a command line that asks for parts in a way that cannot be carried out.
int check_parts_plan(DriverRun& run, const CommandLine& line);
// out.txt and 2 give out.2.txt; a name without an extension gets ".2" added.
std::string part_file_name(const std::string& base, int part);

// Joining: opens every input; the output must be none of them.
int open_part_inputs(DriverRun& run, const CommandLine& line, const char* output);
// Encoding: every part's output name must be neither the input nor the dictionary.
int check_part_names(DriverRun& run, const CommandLine& line);
// The encoders of every part, or the joiner, on the loaded dictionary.
int make_part_runs(DriverRun& run, const CommandLine& line, const verbit_options& options, verbit_write_fn write);
int open_part_outputs(DriverRun& run);
int feed_part_encoders(DriverRun& run, const char* bytes, size_t size);
int finish_part_encoders(DriverRun& run);
// Closes and syncs every part, then puts them all in place.
int close_part_outputs(DriverRun& run);
int commit_part_outputs(DriverRun& run);
// On a failure: removes every new part file.
void discard_part_outputs(DriverRun& run);
// Joining: reads the inputs in turn, a block each, into the joiner, then ends them.
int pass_part_inputs(DriverRun& run, size_t block_size);
void release_parts(DriverRun& run);
