// The settings a caller hands in: copied (as far as the caller's struct_size reaches) over the
// defaults and checked once, then put into the RunState of a load or a run.
#pragma once

#include <string>

#include "common/run_state.h"
#include "verbit.h"

inline constexpr int32_t kLongestLine = 4096;
inline constexpr int kMostThreads = 256;

// Every field at its default.
verbit_options default_options();
// The caller's options over the defaults (NULL gives the defaults) into read; an empty text when
// their size is one this library knows, else the usage failure's message.
std::string read_options(const verbit_options* options, verbit_options& read);
// An empty text when the options suit a run, else the usage failure's message.
std::string check_options(const verbit_options& options);
// Verbosity and the message callback, for a load or a run.
void take_message_settings(RunState& state, const verbit_options& options);
