// What the encoder and the decoder objects share: a run on a shared dictionary, fed by its caller,
// writing to a callback or into pending output, keeping its first failure, and knowing when it is
// inside one of its own calls (so that a callback calling back in is refused).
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
  verbit_write_fn write = nullptr;
  void* write_context = nullptr;
  verbit_error error;    // code VERBIT_OK while none
  bool finished = false;
  bool in_call = false;  // a call on the object is under way (its callbacks may be running)
};

// Takes the options, the names and the output of a new run.
void set_up_run(LibraryRun& run, const verbit_options& options, verbit_write_fn write,
                void* write_context);
// Makes the run as new, on the same dictionary, options and output, keeping its blocks.
void restart_run(LibraryRun& run);
// Starts a feed or a finish: VERBIT_OK, and the run marked as in a call; else the code of the run's
// failure, which a call after finish or from inside a callback becomes.
verbit_status begin_call(LibraryRun& run);
// Ends it: the call's own status, or that of a failure kept while it ran (a callback's misuse).
verbit_status end_call(LibraryRun& run, verbit_status status);
// VERBIT_OK outside a call; inside one (from a callback), fails the run with the usage failure.
verbit_status refuse_inside_call(LibraryRun& run);
// Keeps the failure (the first one) and returns its code.
verbit_status keep_failure(LibraryRun& run, verbit_error error);
verbit_status keep_failure(LibraryRun& run, verbit_status code);
// The message of memory that ran out in the middle of a run.
verbit_status fail_for_memory(LibraryRun& run);
// The write failure of the run's output, with its errno.
verbit_status fail_for_write(LibraryRun& run);
