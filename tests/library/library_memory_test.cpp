// Memory that runs out inside a C function comes back as VERBIT_ERROR_MEMORY with the command
// line's messages, never as an exception. Each case runs in a child process whose address space is
// limited a little above what it holds when it starts.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

namespace {

size_t address_space_in_use() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
  if (statm != nullptr) std::fclose(statm);
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs body in a child with room for `more` bytes beyond what it holds; body returns whether it
// saw what it should, and the child's status says so.
template <typename Body>
bool in_small_address_space(size_t more, Body body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = address_space_in_use() + more;
    setrlimit(RLIMIT_AS, &limit);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(LibraryMemory, RunningOutIsAnErrorWithTheCommandLinesMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  // An emulator (qemu-user, wine) needs address space of its own beyond what the test holds.
  if (!std::string(VERBIT_RUNNER).empty()) GTEST_SKIP() << "under an emulator";
  std::string data = random_bytes(size_t{48} << 20, 1);
  // Without a callback and without taking, the text waits in memory until there is none.
  EXPECT_TRUE(in_small_address_space(size_t{64} << 20, [&] {
    verbit_options options = library_test::options_with(5);
    options.input_name = "data.bin";
    verbit_encoder* encoder = nullptr;
    if (verbit_encoder_new(nullptr, &options, nullptr, nullptr, &encoder, nullptr) != VERBIT_OK) return false;
    verbit_status status = verbit_encoder_feed(encoder, data.data(), data.size());
    bool seen = status == VERBIT_ERROR_MEMORY &&
                std::strcmp(verbit_error_message(verbit_encoder_error(encoder)),
                            "Cannot allocate memory while reading input file data.bin.\n") == 0 &&
                verbit_encoder_feed(encoder, "x", 1) == VERBIT_ERROR_MEMORY;
    verbit_encoder_free(encoder);
    return seen;
  }));
  std::string words;
  for (int i = 0; words.size() < (size_t{40} << 20); ++i) words += "w" + std::to_string(i) + "\n";
  EXPECT_TRUE(in_small_address_space(size_t{24} << 20, [&] {
    verbit_dictionary* dictionary = nullptr;
    verbit_error* error = nullptr;
    verbit_status status =
        verbit_dictionary_load_memory(words.data(), words.size(), "big.txt", 0, nullptr, &dictionary, &error);
    bool seen = status == VERBIT_ERROR_MEMORY && dictionary == nullptr &&
                std::strcmp(verbit_error_message(error), "Cannot allocate memory for word list file big.txt.\n") == 0;
    verbit_error_free(error);
    return seen;
  }));
}
