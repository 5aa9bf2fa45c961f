// Large inputs: counters past 32 bits, a long stream through a pipe, and stored hashes of large
// encodings that guard the output against changes made for speed.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

std::string system_list_growth() {
  std::string messages;
  for (long capacity = 27000; capacity <= 105000; capacity += 1000)
    messages += "Word list growing to " + std::to_string(capacity) + " entries.\n";
  return messages;
}

TEST(LargeData, CountersReachPastThirtyTwoBits) {
  ASSERT_TRUE(file_exists(e2e::kSystemWords)) << "install the wamerican package";
  // 2^28 + 1 bytes are 2^31 + 8 bits: one more byte than a signed 32-bit bit count can hold.
  ProcessResult result = run_shell("head -c 268435457 /dev/zero | " + e2e::verbit_command() + " -V -E -F " +
                                   e2e::kSystemWords + " > /dev/null");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, system_list_growth() +
                            "104334 words in dictionary: 16 bits per word\n"
                            "8 bits of data in last 16 bit frame.\n"
                            "Output: 2147483656 bits, 268435457 bytes.\n");
}

TEST(LargeData, StreamsSixtyFourMiBThroughAPipe) {
  ASSERT_TRUE(file_exists(e2e::kSystemWords)) << "install the wamerican package";
  Scratch scratch;
  scratch.write("data", random_bytes(64u << 20, 2718));
  const std::string words = std::string(" -F ") + e2e::kSystemWords;
  ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + e2e::verbit_command() + " -E" + words +
                                   " < data | " + e2e::verbit_command() + " -D" + words + " > copy && cmp data copy");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
}

// The encodings of fixed data with fixed dictionaries, hashed. A change of any word, mark, space
// or line break changes the hash: when one of these fails, the cover text has changed and texts
// written before no longer decode, unless the change is meant and the hash renewed.
struct GuardCase {
  const char* name;
  bool system_list;        // else 8192 words of six letters, 12 bits per word
  bool words_only;         // hash the words after the decoy, one per line, instead of the text
  std::string line_length;
  std::string sha256;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class StoredOutput : public ::testing::TestWithParam<GuardCase> {};

TEST_P(StoredOutput, IsUnchangedAndDecodesBack) {
  const GuardCase& c = GetParam();
  Scratch scratch;
  std::string dictionary = c.system_list ? std::string(e2e::kSystemWords)
                                         : scratch.write("words", e2e::word_list_text(e2e::equal_length_words(8192, 6, 7)));
  const std::string data = random_bytes(1u << 20, 1984);
  scratch.write("data", data);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-L", c.line_length, "-F", dictionary, "data", "cover"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string cover = scratch.read("cover");
  std::vector<std::string> dictionary_words =
      c.system_list ? e2e::system_words() : e2e::equal_length_words(8192, 6, 7);
  e2e::Layout layout = e2e::read_layout(cover, {dictionary_words.begin(), dictionary_words.end()});
  EXPECT_TRUE(layout.problems.empty()) << ::testing::PrintToString(layout.problems);
  long line_length = std::stol(c.line_length);
  EXPECT_LE(layout.lowest_line_length, line_length);
  EXPECT_GE(layout.highest_line_length, line_length);
  EXPECT_TRUE(cover == e2e::lay_out(e2e::cover_words(cover), line_length));
  std::string hashed;
  if (c.words_only) {
    std::vector<std::string> words = e2e::cover_words(cover);
    words.erase(words.begin());
    hashed = e2e::word_list_text(words);
  } else {
    hashed = e2e::mask_decoy(cover);
  }
  scratch.write("hashed", hashed);
  EXPECT_EQ(e2e::sha256_of_file(scratch.path("hashed")), c.sha256);
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", dictionary, "cover"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_TRUE(back.out == data) << back.out.size() << " bytes decoded";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredOutput,
    ::testing::Values(GuardCase{"SixLetterWords", false, false, "65",
                                "79f25ee5f5048ce7e14a40522eb35beef960887b1a0388d36384f3d72eb57d9c"},
                      GuardCase{"SixLetterWordsShortLines", false, false, "20",
                                "8c7d0eeab942083e914068a9b0128eb7bfb3c7ae35c843ef8787666581c5e98e"},
                      GuardCase{"SystemListWords", true, true, "65",
                                "10c858f846ee1bbd41f15ae5ea0d65f021dcbf7f50cc7530175321e6b3f7a340"}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

}  // namespace
