// The usage text, printed by -U and -? (standard error), -h and --help (standard output) and by a run
// without a mode option, and the version.
#pragma once

#include <cstdio>

// How messages name verbit's own word list, built into the library, as the library's do.
inline constexpr const char* kBuiltinListName = "verbit's own word list (built in)";

void print_usage(FILE* stream, const char* program_name);
void print_version(FILE* stream);
