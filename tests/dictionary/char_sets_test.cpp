// The letter sets over Latin-1 and the capitalisation of a decoy's first letter.
#include "dictionary/char_sets.h"

#include <gtest/gtest.h>

TEST(CharSets, MembershipOverAllByteValues) {
  for (int c = 0; c < 256; ++c) {
    bool upper = (c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE);
    bool lower = (c >= 0x61 && c <= 0x7A) || (c >= 0xDF && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
    unsigned char b = static_cast<unsigned char>(c);
    EXPECT_EQ(in_set(kUpperSet, b), upper) << c;
    EXPECT_EQ(in_set(kLowerSet, b), lower) << c;
    EXPECT_EQ(in_set(kLetterSet, b), upper || lower) << c;
  }
}

TEST(CharSets, TableLayoutPutsByteZeroInTheTopBit) {
  EXPECT_EQ(kUpperSet[0x41 / 8], 0x7F);  // 0x40 is '@', 0x41..0x47 are A..G
  EXPECT_EQ(kLowerSet[0xF0 / 8], 0xFE);  // 0xF7 is the division sign
}

TEST(Capitalise, LowercaseLettersOnly) {
  struct Case {
    unsigned char in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'7', '7'}, {'\'', '\''}, {0xE9, 0xC9}, {0xE0, 0xC0},
               {0xF6, 0xD6}, {0xF8, 0xD8}, {0xFE, 0xDE}, {0xDF, 0xDF}, {0xFF, 0xFF}, {0xF7, 0xF7}, {0xC9, 0xC9},
               {0xA9, 0xA9}};
  for (const Case& c : cases) EXPECT_EQ(capitalise(c.in), c.out) << int(c.in);
}

TEST(AsciiClasses, WhiteSpaceIsTheSixStandardBytes) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(is_ascii_space(static_cast<unsigned char>(c)), c == 0x20 || (c >= 0x09 && c <= 0x0D)) << c;
  EXPECT_FALSE(is_ascii_space(0xA0));
}
