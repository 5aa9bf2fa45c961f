// Encoding with threads gives what one thread gives, byte for byte: the text, the exit status and
// every message, for every list and line length, at the driver's block edges and on failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;
using e2e::threads_run_here;

// The driver hands an encoder with n threads n * 512 KiB at a time; two threads' block is 1 MiB.
// The first MiB of a run is encoded by one thread, so the threads start with the second block.
constexpr size_t kTwoThreadBlock = 1024 * 1024;

struct Inputs {
  Scratch scratch;
  e2e::DictionaryFile nine_bits = e2e::make_dictionary(e2e::DictionaryKind::PowerOfTwo, scratch);
  e2e::DictionaryFile prose = e2e::make_dictionary(e2e::DictionaryKind::Prose, scratch);
  std::string data = random_bytes(2 * kTwoThreadBlock + 1, 31);
};

Inputs& inputs() {
  static Inputs shared;
  return shared;
}

struct EncodeCase {
  const char* name;
  size_t size;  // of the shared data's first bytes
  std::function<std::vector<std::string>()> options;
};

std::vector<EncodeCase> encode_cases() {
  auto none = [] { return std::vector<std::string>{}; };
  return {
      {"Empty", 0, none},
      {"OneByte", 1, none},
      {"BlockSizedLessOne", 2 * kTwoThreadBlock - 1, none},
      {"BlockSized", 2 * kTwoThreadBlock, none},
      {"BlockSizedAndOne", 2 * kTwoThreadBlock + 1, none},
      {"Verbose", kTwoThreadBlock + 300 * 1000, [] { return std::vector<std::string>{"-V"}; }},
      {"LongLines", kTwoThreadBlock + 600 * 1000, [] { return std::vector<std::string>{"-L", "4096"}; }},
      {"LinesOfOneWord", kTwoThreadBlock + 600 * 1000, [] { return std::vector<std::string>{"-L", "1"}; }},
      {"NineBitFrames", kTwoThreadBlock + 600 * 1000,
       [] { return std::vector<std::string>{inputs().nine_bits.option, inputs().nine_bits.path}; }},
      {"ProseList", kTwoThreadBlock + 600 * 1000,
       [] { return std::vector<std::string>{inputs().prose.option, inputs().prose.path}; }},
      // The checked format is written by one thread, whatever --threads says.
      {"CheckedFormat", kTwoThreadBlock + 300 * 1000, [] { return std::vector<std::string>{"-C"}; }},
  };
}

void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }

std::string first_word(const std::string& text) { return text.substr(0, text.find_first_of(" \n")); }

class EncoderThreads : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncoderThreads, GiveTheBytesStatusAndMessagesOfOneThread) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  const EncodeCase& c = GetParam();
  const std::string data = inputs().data.substr(0, c.size);
  auto encode = [&](int threads) {
    std::vector<std::string> arguments = {"-E", "--threads=" + std::to_string(threads)};
    std::vector<std::string> options = c.options();
    arguments.insert(arguments.end(), options.begin(), options.end());
    return run_verbit(arguments, data);
  };
  for (int threads : {2, 3, 8}) {
    // The decoy comes from the clock's second: a pair of runs that a second's turn parts is run again.
    ProcessResult one, many;
    for (int attempt = 0; attempt < 3; ++attempt) {
      one = encode(1);
      many = encode(threads);
      if (first_word(one.out) == first_word(many.out)) break;
    }
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(many.status, one.status) << threads << " threads";
    EXPECT_EQ(many.err, one.err) << threads << " threads";
    EXPECT_TRUE(many.out == one.out) << threads << " threads: " << many.out.size() << " bytes, one thread " << one.out.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderThreads, testing::ValuesIn(encode_cases()),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Failures: an output that takes nothing, an input that cannot be read.
TEST(EncoderThreadsFailures, SayWhatOneThreadSays) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  Inputs& shared = inputs();
  const std::string data = shared.scratch.write("data", shared.data);
  const std::vector<std::string> commands = {
      e2e::verbit_command() + " -E {threads} " + e2e::quoted(data) + " > /dev/full",
      e2e::verbit_command() + " -E {threads} " + e2e::quoted(shared.scratch.dir()) + " -",
  };
  for (const std::string& command : commands) {
    auto run = [&](const std::string& threads) {
      std::string line = command;
      line.replace(line.find("{threads}"), 9, threads);
      return run_shell(line);
    };
    ProcessResult one = run("-J1");
    EXPECT_EQ(one.status, 2) << command;
    EXPECT_NE(one.err, "") << command;
    for (const char* threads : {"-J2", "--threads=8"}) {
      ProcessResult many = run(threads);
      EXPECT_EQ(many.status, one.status) << threads << ": " << command;
      EXPECT_EQ(many.err, one.err) << threads << ": " << command;
      EXPECT_TRUE(many.out == one.out) << threads << ": " << command;
    }
  }
}

}  // namespace
