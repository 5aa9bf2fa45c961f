// verbit: turns any file of bytes into a cover text of dictionary words, and back.
// main makes sure the standard descriptors are open, hands the command line and the clock to the
// driver and returns its status.
#include <ctime>

#include "driver/file_system.h"
#include "driver/run_modes.h"

int main(int argc, char** argv) {
  DriverRun run;
  run.closed_standard_streams = open_closed_standard_streams();
  use_binary_standard_streams();
  return run_verbit(run, argc, argv, static_cast<uint32_t>(std::time(nullptr)));
}
