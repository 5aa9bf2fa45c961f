// A named output that appears only when the run succeeds: a regular file is written as a new file
// beside it and renamed over its name at the end; whatever renaming cannot replace (several hard
// links, a device, a FIFO, a file in a folder that takes no new file) is written in place. The
// old file stays as it was on any failure of a run that could write beside it.
#pragma once

#include <cstdio>
#include <string>

#include "driver/file_system.h"

struct DriverRun;

struct OutputFile {
  const char* name = nullptr;  // as the user gave it
  OutputTarget target;
  std::string temp_name;  // the new file while it is written; empty when written in place
};

// Opens the output for writing; the message names it as "output file" or "output dictionary file".
int open_output_file(DriverRun& run, OutputFile& output, const char* name, const char* what, FILE*& file);
// After the file was closed without a failure: puts the new file in place of the old.
int commit_output_file(DriverRun& run, OutputFile& output, const char* what);
// On a failure: closes the file if it is still open and removes the new file, so that the old one
// stays as it was; false when the output was written in place, so what was written stays.
bool discard_output_file(OutputFile& output, FILE* still_open);
