// Opening the files a command line names: the input, the output, and the dictionary.
// An output is never opened (and so emptied) when it is the very file the run must read.
#pragma once

#include "common/run_state.h"

int open_input(RunState& state, const char* name);
int open_output(RunState& state, const char* name);
// For a run that reads its input and writes standard output: standard output must be neither the
// input nor the dictionary, and a dictionary must not be the very pipe the input comes through.
int check_standard_streams(RunState& state);
int open_dictionary(RunState& state, FILE*& dictionary);
