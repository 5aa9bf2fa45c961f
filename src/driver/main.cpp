// verbit: turns any file of bytes into a cover text of dictionary words, and back.
// main makes sure the standard descriptors are open, hands the command line and the clock to the
// driver and returns its status.
#include <ctime>

#include "common/platform.h"
#include "driver/run_modes.h"

int main(int argc, char** argv) {
  Dictionary dictionary;
  RunState state;
  state.dictionary = &dictionary;
  state.closed_standard_streams = open_closed_standard_streams();
  use_binary_standard_streams();
  return run_verbit(state, argc, argv, static_cast<uint32_t>(std::time(nullptr)));
}
