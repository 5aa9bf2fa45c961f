// A named output that appears only when the run succeeds: a regular file is written as a new file
// beside it and renamed over its name at the end; whatever renaming cannot replace (several hard
// links, a device, a FIFO) is written in place, and a name for one of verbit's own descriptors
// writes through it. An output the user could not write with > is refused, and so is one whose
// folder takes no new file: the old file stays as it was on any failure of a run that could
// write beside it.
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
// Flushes and closes the file; a new file beside the old one is first written through to the disk.
// 0 or the errno of the first failure; the FILE is gone either way.
int close_output_file(OutputFile& output, FILE* file);
// After the file was closed without a failure: puts the new file in place of the old.
int commit_output_file(DriverRun& run, OutputFile& output, const char* what);
// On a failure: closes the file if it is still open and removes the new file, so that the old one
// stays as it was; false when the output was written in place, so what was written stays.
bool discard_output_file(OutputFile& output, FILE* still_open);
