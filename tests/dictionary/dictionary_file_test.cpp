// The line count that sizes the tables: the fast count agrees with the one a byte at a time.
#include "dictionary/dictionary_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

TEST(CountLines, FastPathAgreesWithTheBytewiseCount) {
  uint32_t x = 99;
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100}, size_t{4099}}) {
    std::string text(size, 'a');
    for (char& c : text) {
      x = x * 1103515245u + 12345u;
      c = "\n\n\x8A\xFFz"[(x >> 16) % 5];
    }
    DictionaryReader reader;
    reader.text = allocate_large_block(size + 32);
    std::memcpy(reader.text.get(), text.data(), size);
    reader.size = size;
    EXPECT_EQ(count_lines(reader), 1 + count_line_feeds_bytewise(text.data(), size)) << size;
    EXPECT_EQ(count_line_feeds_bytewise(text.data(), size), static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  }
}
