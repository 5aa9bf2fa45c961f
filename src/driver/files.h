// Opening the files a command line names: the input, the output, and the dictionary.
// An output is never opened (and so emptied) when it is the very file the run must read.
#pragma once

#include "common/run_state.h"

int open_input(RunState& state, const char* name);
int open_output(RunState& state, const char* name);
int open_dictionary(RunState& state, FILE*& dictionary);
