// The letter sets over Latin-1, a word's first character, and the capitalisation of a decoy's
// first letter.
#include "dictionary/char_sets.h"

#include <gtest/gtest.h>

#include <string>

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

// A word's first character: a well-formed UTF-8 one by Unicode, anything else by Latin-1.
TEST(FirstCharacter, CapitalsAndCapitalising) {
  struct Case {
    std::string word;
    bool capital;
    std::string capitalised;
  } cases[] = {
      {"apple", false, "Apple"},
      {"Apple", true, "Apple"},
      {"", false, ""},
      {"7up", false, "7up"},
      {"\xE9t\xE9", false, "\xC9t\xE9"},                      // Latin-1
      {"\xC9t\xE9", true, "\xC9t\xE9"},
      {"\xDF", false, "\xDF"},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\x89t\xC3\xA9"},       // UTF-8 \u00E9 to \u00C9
      {"\xC3\x89lan", true, "\xC3\x89lan"},
      {"\xC3\xBF", false, "\xC5\xB8"},                        // \u00FF to \u0178, both two bytes
      {"\xC5\x82\xC3\xB3" "d\xC5\xBA", false, "\xC5\x81\xC3\xB3" "d\xC5\xBA"},  // \u0142 to \u0141
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", true, "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"\xC3\x9F" "e", false, "\xC3\x9F" "e"},                 // no capital of its own
      {"\xC4\xB1s", false, "\xC4\xB1s"},                      // dotless i: its capital I is one byte
      {"\xC9\x90" "b", false, "\xC9\x90" "b"},                 // \u0250: its capital \u2C6F is three bytes
      {"\xC7\x86", false, "\xC7\x85"},                        // dz with caron: titlecase
      {"\xC7\x85", true, "\xC7\x85"},
      {"\xE2\x80\x94", false, "\xE2\x80\x94"},
      {"\xC3" "a", true, "\xC3" "a"},                         // no sequence: Latin-1 \u00C3
      {"\xE9\xA0", false, "\xC9\xA0"},                        // a cut sequence is Latin-1 too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(begins_with_capital(c.word.data(), c.word.size()), c.capital) << testing::PrintToString(c.word);
    std::string word = c.word;
    capitalise_first(word.data(), word.size());
    EXPECT_EQ(word, c.capitalised) << testing::PrintToString(c.word);
  }
}

TEST(AsciiClasses, WhiteSpaceIsTheSixStandardBytes) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(is_ascii_space(static_cast<unsigned char>(c)), c == 0x20 || (c >= 0x09 && c <= 0x0D)) << c;
  EXPECT_FALSE(is_ascii_space(0xA0));
}
