// The line count that sizes the tables: the fast count agrees with the one a byte at a time.
#include "dictionary/dictionary_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_support.h"

TEST(CountLines, FastPathAgreesWithTheBytewiseCount) {
  uint32_t x = 99;
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100}, size_t{4099}}) {
    std::string text(size, 'a');
    for (char& c : text) {
      x = x * 1103515245u + 12345u;
      c = "\n\n.\x8A\xFFz"[(x >> 16) % 6];
    }
    DictionaryReader reader;
    reader.text = allocate_large_block(size + 32);
    std::memcpy(reader.text.get(), text.data(), size);
    reader.size = size;
    EXPECT_EQ(count_lines(reader), count_lines_bytewise(text.data(), size)) << size;
  }
}

// A file this machine's sizes cannot hold with the zero and slack behind it is the word list's
// memory failure, never a short block (on a 32-bit machine a list just under 4 GiB wrapped).
TEST(ReadDictionaryFile, AFileTooLargeForThisMachineIsAMemoryFailure) {
  if (sizeof(size_t) > 4) GTEST_SKIP() << "only a 32-bit machine cannot count such a file";
  std::string dir = make_temp_dir();
  std::string path = dir + "/sparse";
  FILE* made = std::fopen(path.c_str(), "wb");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(fseeko(made, static_cast<off_t>(0xFFFFFFF0u), SEEK_SET), 0);
  std::fputc('\n', made);
  std::fclose(made);
  TestRun state_run;
  RunState& state = state_run.state;
  state.dictionary_name = "sparse";
  FILE* dictionary = std::fopen(path.c_str(), "rb");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(read_dictionary_file(state, dictionary), kStatusFailure);
  EXPECT_EQ(state.failure, "Cannot allocate memory for word list file sparse.\n");
  std::fclose(dictionary);
  remove_tree(dir);
}
