// The line count that sizes the tables: the fast count agrees with the one a byte at a time.
#include "dictionary/dictionary_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
