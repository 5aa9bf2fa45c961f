// The driver's output as the file system reports it: a close that fails is a failed run, and a
// file is known by its volume and its number on that volume together.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "driver/driver_run.h"
#include "driver/file_system.h"
#include "driver/run_modes.h"
#include "support/test_support.h"

namespace {

// An output that takes every byte and then fails to close, as NFS or a quota may at close.
struct FailingClose {
  std::string written;
};

FILE* output_whose_close_fails(FailingClose& sink) {
  cookie_io_functions_t functions = {};
  functions.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
    static_cast<FailingClose*>(cookie)->written.append(bytes, size);
    return static_cast<ssize_t>(size);
  };
  functions.close = [](void*) {
    errno = EIO;
    return -1;
  };
  return fopencookie(&sink, "w", functions);
}

TEST(OutputClose, AFailedCloseFailsTheRun) {
  std::string dir = make_temp_dir();
  write_file(dir + "/data", "Some data.\n");
  for (const char* mode : {"-E", "-D"}) {
    std::string input = dir + "/data";
    if (std::string(mode) == "-D") {
      ProcessResult made = run_verbit({"-E", input, dir + "/cover"});
      ASSERT_EQ(made.status, 0) << made.err;
      input = dir + "/cover";
    }
    FailingClose sink;
    DriverRun run;
    run.output = output_whose_close_fails(sink);
    ASSERT_NE(run.output, nullptr);
    run.messages = std::tmpfile();
    const char* argv[] = {"verbit", mode, input.c_str()};
    EXPECT_EQ(run_verbit(run, 3, argv, 0), kExitFailure) << mode;
    EXPECT_EQ(run.failure, "Cannot write standard output: Input/output error\n") << mode;
    EXPECT_FALSE(sink.written.empty()) << mode;
    std::fclose(run.messages);
  }
  remove_tree(dir);
}

FileIdentity regular_file(uint64_t volume, uint64_t number) {
  FileIdentity identity;
  identity.known = true;
  identity.regular = true;
  identity.volume = volume;
  identity.file_low = number;
  return identity;
}

// Two fresh volumes number their first files alike: only volume and number together name a file.
TEST(FileIdentity, NeedsTheVolumeAndTheNumberToAgree) {
  struct Case {
    FileIdentity a, b;
    bool same;
  };
  FileIdentity unknown = regular_file(7, 2);
  unknown.known = false;
  FileIdentity pipe = regular_file(7, 2);
  pipe.regular = false;
  for (const Case& c : {Case{regular_file(7, 2), regular_file(7, 2), true},
                        Case{regular_file(7, 2), regular_file(8, 2), false},
                        Case{regular_file(7, 2), regular_file(7, 3), false},
                        Case{regular_file(7, 2), unknown, false},
                        Case{regular_file(7, 2), pipe, false}}) {
    EXPECT_EQ(same_regular_file(c.a, c.b), c.same) << c.a.volume << ":" << c.a.file_low << " " << c.b.volume << ":"
                                                   << c.b.file_low;
    EXPECT_EQ(same_regular_file(c.b, c.a), c.same);
  }
  EXPECT_TRUE(same_file(pipe, regular_file(7, 2)));
  EXPECT_FALSE(same_file(regular_file(7, 2), regular_file(8, 2)));
}

}  // namespace
