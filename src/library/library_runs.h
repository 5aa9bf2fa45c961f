// What the encoder and the decoder objects share: a run on a shared dictionary, fed by its caller,
// writing to a callback or into pending output, keeping its one failure.
#pragma once

#include <string>

#include "common/run_state.h"
#include "library/library_errors.h"
#include "verbit.h"

struct LibraryRun {
  RunState state;
  verbit_options options;
  std::string input_name;
  std::string output_name;
  verbit_error error;    // code VERBIT_OK while none
  bool finished = false;
};

// Takes the options, the names and the output of a new run.
void set_up_run(LibraryRun& run, const verbit_options& options, verbit_write_fn write,
                void* write_context);
// VERBIT_OK when the run may take another call; else the usage failure (after finish) or the
// failure it ended with.
verbit_status check_callable(LibraryRun& run);
// Keeps the failure (the first one) and returns its code.
verbit_status keep_failure(LibraryRun& run, verbit_error error);
verbit_status keep_failure(LibraryRun& run, verbit_status code);
// The message of memory that ran out in the middle of a run.
verbit_status fail_for_memory(LibraryRun& run);
// The write failure of the run's output, with its errno.
verbit_status fail_for_write(LibraryRun& run);
