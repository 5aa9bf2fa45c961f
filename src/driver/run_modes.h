// The driver that carries out one run, as one line of steps: read the command line, check the
// plan, open what is read, load the dictionary, run into a new output, then commit it (or remove it).
#pragma once

#include <cstdint>

#include "driver/driver_run.h"

// The whole run; returns the exit status, 0 or 2. The clock's seconds pick the decoy word.
// Warnings, statistics, the usage text and the failure message go to run.messages (standard error
// unless set otherwise before).
int run_verbit(DriverRun& run, int argc, const char* const* argv, uint32_t clock_seconds);
