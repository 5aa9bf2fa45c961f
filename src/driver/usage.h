// The usage text, printed by -U, -? and --help and by a run without a mode option, and the version.
#pragma once

#include <cstdio>

void print_usage(FILE* stream, const char* program_name);
void print_version(FILE* stream);
