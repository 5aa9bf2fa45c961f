// verbit: turns any file of bytes into a cover text of dictionary words, and back.
// main only hands the command line and the clock to the driver and returns its status.
#include <ctime>

#include "common/platform.h"
#include "driver/run_modes.h"

int main(int argc, char** argv) {
  use_binary_standard_streams();
  RunState state;
  return run_verbit(state, argc, argv, static_cast<uint32_t>(std::time(nullptr)));
}
