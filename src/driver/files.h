// Opening what a run reads (the input and the dictionary) and checking, before anything is
// written, that no output the run names is a file it must read or a standard stream that was closed.
#pragma once

#include "driver/driver_run.h"

int open_input(DriverRun& run, const char* name);
// The dictionary file named by -F or -T; not called for the built-in list.
int open_dictionary(DriverRun& run);
// Before the input opens (opening a FIFO waits for its other side): the input and the output must
// not be the same FIFO, whose reader would wait for the writer for ever.
int check_same_fifo(DriverRun& run, const char* input, const char* output);
// A named output (what: "output file" or "output dictionary file") must be neither the input nor
// the dictionary, and no name may reach a standard descriptor that was closed when verbit started.
int check_output_name(DriverRun& run, const char* name, const char* what);
// For a run that reads its input and writes standard output: standard output must be neither the
// input nor the dictionary, and a dictionary must not be the very pipe the input comes through.
int check_standard_streams(DriverRun& run);
