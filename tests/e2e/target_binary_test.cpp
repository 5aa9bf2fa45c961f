// The verbit these tests run is built for the machine the tests were built for: in a cross build
// it is the target's program, started through the emulator, and never a host build by mistake.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_helpers.h"

namespace {

int expected_elf_machine() {
#if defined(__x86_64__)
  return 62;
#elif defined(__i386__)
  return 3;
#elif defined(__aarch64__)
  return 183;
#elif defined(__arm__)
  return 40;
#elif defined(__s390x__)
  return 22;
#else
  return -1;
#endif
}

bool big_endian_machine() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return true;
#else
  return false;
#endif
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(TargetBinary, IsBuiltForTheMachineOfTheTests) {
  const std::string binary = read_file(VERBIT_BINARY);
  ASSERT_GE(binary.size(), 64u);
  if (ends_with(VERBIT_BINARY, ".exe")) {
    // A Windows x86-64 program: its PE header names the machine 0x8664.
    ASSERT_EQ(binary.substr(0, 2), "MZ");
    size_t pe = static_cast<unsigned char>(binary[0x3C]) | static_cast<size_t>(static_cast<unsigned char>(binary[0x3D])) << 8;
    ASSERT_LT(pe + 6, binary.size());
    EXPECT_EQ(binary.substr(pe, 4), std::string("PE\0\0", 4));
    EXPECT_EQ(static_cast<unsigned char>(binary[pe + 4]) | static_cast<unsigned char>(binary[pe + 5]) << 8, 0x8664);
    EXPECT_FALSE(verbit_runner().empty()) << "verbit.exe needs a runner such as wine64";
    return;
  }
  ASSERT_EQ(binary.substr(0, 4), "\x7F" "ELF");
  EXPECT_EQ(binary[4], sizeof(void*) == 8 ? 2 : 1) << "ELF class";
  EXPECT_EQ(binary[5], big_endian_machine() ? 2 : 1) << "ELF byte order";
  unsigned char low = static_cast<unsigned char>(binary[big_endian_machine() ? 19 : 18]);
  unsigned char high = static_cast<unsigned char>(binary[big_endian_machine() ? 18 : 19]);
  EXPECT_EQ(low | high << 8, expected_elf_machine()) << "ELF machine";
  ProcessResult run = run_verbit({"-U"});
  EXPECT_EQ(run.status, 0) << run.err;
}
