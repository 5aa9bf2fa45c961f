// The page's way into verbit: one run of the program's own driver on the in-memory file system,
// with the clock's seconds handed in by the caller and the messages kept in a file for it to show.
#include <cstdint>
#include <cstdio>

#include "driver/run_modes.h"

extern "C" int verbit_web_run(int argc, char** argv, uint32_t clock_seconds, const char* messages_name) {
  DriverRun run;
  FILE* messages = std::fopen(messages_name, "w");
  if (messages != nullptr) run.messages = messages;
  int status = run_verbit(run, argc, argv, clock_seconds);
  std::fflush(nullptr);
  if (messages != nullptr) std::fclose(messages);
  return status;
}
