// The run modes and the driver that carries out one run: read the command line, open the files,
// open the dictionary, run one mode, close the output, and print the one failure message if any.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/run_state.h"

// The whole run; returns the exit status, 0 or 2. The clock's seconds pick the decoy word.
int run_verbit(RunState& state, int argc, const char* const* argv, uint32_t clock_seconds);

int encode_mode(RunState& state, FILE* dictionary, bool text_mode, uint32_t clock_seconds);
int decode_mode(RunState& state, FILE* dictionary, bool text_mode);
int write_dictionary_mode(RunState& state, FILE* dictionary, bool text_mode, const char* word_list_name);
