// The driver that carries out one run, as one line of steps: read the command line, check the
// plan, open what is read, load the dictionary, run into a new output, then commit it (or remove it).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/run_state.h"

// Warnings, statistics, the usage text and the failure message go to this file (standard error
// unless set otherwise before run_verbit).
void print_messages_to(RunState& state, FILE* messages);

// The whole run; returns the exit status, 0 or 2. The clock's seconds pick the decoy word.
int run_verbit(RunState& state, int argc, const char* const* argv, uint32_t clock_seconds);

// Loading a dictionary file for a mode and running the mode, as one step each (the fuzz targets
// call these): the dictionary file is closed as soon as it is read.
int encode_mode(RunState& state, FILE* dictionary, bool text_mode, uint32_t clock_seconds);
int decode_mode(RunState& state, FILE* dictionary, bool text_mode);
