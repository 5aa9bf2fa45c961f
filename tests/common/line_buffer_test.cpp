// Line reads of at most 4096 bytes, ending after a line feed, with the text cut at a zero byte.
#include "common/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> reads_of(const std::string& text) {
  std::vector<std::string> reads;
  size_t position = 0;
  LineRead line;
  LineScanner scanner;
  while (next_line_read(text.data(), text.size(), position, line, scanner))
    reads.push_back(text.substr(line.begin, line.text_end - line.begin));
  return reads;
}

}  // namespace

TEST(SpecialBits, FastPathAgreesWithTheBytewiseOne) {
  // Bytes on both sides of 0x80, so that a signed or unsigned char makes no difference.
  const char kinds[] = {'\n', '\0', '.', 'a', ' ', '\x80', '\xFF', '\x8A', '\xAE', '\x2E'};
  uint32_t x = 12345;
  std::string text(64 * 40 + 7, 'a');
  for (char& c : text) {
    x = x * 1103515245u + 12345u;
    c = kinds[(x >> 16) % sizeof kinds];
  }
  for (size_t at = 0; at + 64 <= text.size(); at += 7)
    ASSERT_EQ(special_bits(text.data() + at, 64), special_bits_bytewise(text.data() + at, 64)) << at;
  EXPECT_EQ(special_bits_bytewise("a.\nb", 4), 0b0110u);
  EXPECT_EQ(special_bits(std::string(64, '.').data(), 64), UINT64_MAX);
}

TEST(NextLineRead, Cases) {
  using Reads = std::vector<std::string>;
  EXPECT_EQ(reads_of(""), Reads{});
  EXPECT_EQ(reads_of("a\nb"), (Reads{"a\n", "b"}));
  EXPECT_EQ(reads_of("\n\n"), (Reads{"\n", "\n"}));
  EXPECT_EQ(reads_of(std::string("ab\0cd\nef", 8)), (Reads{"ab", "ef"}));
  std::string long_line = std::string(5000, 'x') + "\n";
  EXPECT_EQ(reads_of(long_line), (Reads{std::string(4096, 'x'), std::string(904, 'x') + "\n"}));
  EXPECT_EQ(reads_of(std::string(4096, 'y') + "\n"), (Reads{std::string(4096, 'y'), "\n"}));
  // Specials at every distance from the 64-byte windows the search works in.
  for (size_t at = 0; at < 200; ++at) {
    std::string text(200, 'a');
    text[at] = '\n';
    EXPECT_EQ(reads_of(text), at + 1 < text.size() ? (Reads{text.substr(0, at + 1), text.substr(at + 1)})
                                                   : (Reads{text}));
    text[at] = '\0';
    EXPECT_EQ(reads_of(text), Reads{text.substr(0, at)});
  }
}

// A full stop marks its read wherever it stands: in the 64-byte windows the search takes whole, and
// in the short window at the end of the text.
TEST(NextLineRead, FullStopAtEveryPlace) {
  for (size_t at = 0; at < 200; ++at) {
    std::string text(200, 'a');
    for (size_t feed = 9; feed < text.size(); feed += 10) text[feed] = '\n';
    if (text[at] == '\n') continue;
    text[at] = '.';
    size_t position = 0;
    LineRead line;
    LineScanner scanner;
    while (next_line_read(text.data(), text.size(), position, line, scanner)) {
      bool holds = line.begin <= at && at < line.text_end;
      EXPECT_EQ(line.full_stop, holds) << "full stop at " << at << ", read from " << line.begin;
    }
  }
}

