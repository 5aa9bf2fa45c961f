// The page's way into verbit: one run of the program's own driver on the in-memory file system,
// with the clock's seconds handed in by the caller and the messages kept in a file for it to show.
#include <cstdint>
#include <cstdio>

#include "driver/run_modes.h"

extern "C" int verbit_web_run(int argc, char** argv, uint32_t clock_seconds, const char* messages_name) {
  Dictionary dictionary;
  RunState state;
  state.dictionary = &dictionary;
  FILE* messages = std::fopen(messages_name, "w");
  if (messages != nullptr) print_messages_to(state, messages);
  int status = run_verbit(state, argc, argv, clock_seconds);
  std::fflush(nullptr);
  if (messages != nullptr) std::fclose(messages);
  return status;
}
