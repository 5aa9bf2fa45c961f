// The data streams over stdio files, for the programs that run verbit's core on open files (the
// command line and the tests): a source and a sink whose context is the FILE.
#pragma once

#include <cstdio>

#include "common/streams.h"

// The input reads the file (standard input until set otherwise).
void read_from_file(InputStream& in, FILE* file);
FILE* input_file(const InputStream& in);
// The output's full blocks go to the file.
void write_to_file(OutputStream& out, FILE* file);
FILE* output_file(const OutputStream& out);
// Flushes the output and closes its file (standard output included), then forgets it; false on
// any failure, and false for an output closed already.
bool close_output_file(OutputStream& out);
