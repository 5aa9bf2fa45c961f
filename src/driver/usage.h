// The usage text, printed by -U and -? and by a run without a mode option.
#pragma once

#include <cstdio>

// The built-in default dictionary, fixed when verbit is built.
extern const char* const kDefaultDictionary;

void print_usage(FILE* stream, const char* program_name);
