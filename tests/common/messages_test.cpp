// Words shown in messages: control bytes escaped, every other byte as it is, long words cut.
#include "common/messages.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(PrintableWord, EscapesControlBytesOnly) {
  EXPECT_EQ(printable_word("plain"), "plain");
  EXPECT_EQ(printable_word(std::string("a\x1B[31mb", 7)), "a\\x1B[31mb");
  EXPECT_EQ(printable_word(std::string("\0\t\r\x7F", 4)), "\\x00\\x09\\x0D\\x7F");
  EXPECT_EQ(printable_word("na\xEFve \xC3\xA9 ~"), "na\xEFve \xC3\xA9 ~");
}

TEST(PrintableWord, EscapesEightBitControls) {
  struct Case {
    std::string word;
    std::string shown;
  } cases[] = {
      {"\x9B" "31mred", "\\x9B31mred"},                       // an 8-bit CSI
      {"\x80\x9F\xA0\xFF", "\\x80\\x9F\xA0\xFF"},             // Latin-1: only 0x80 to 0x9F
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                     // U+009B in UTF-8
      {"\xC2\x9F", "\\xC2\\x9F"},                              // U+009F, the last C1 control
      {"\xC2\x80\xC2\xA0", "\\xC2\\x80\\u00A0"},             // U+0080 escaped, U+00A0 shown as an escape
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},  // "Łódź": its 0x81 is inside a character
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xE2\x82", "\xE2\\x82"},                             // a cut character: its bytes alone
      {"\xC0\x9B", "\xC0\\x9B"},                             // an overlong form is not a character
      {"\xED\xA0\x80", "\xED\xA0\\x80"},                      // nor is a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(printable_word(c.word), c.shown) << c.shown;
}

TEST(PrintableWord, ShowsInvisibleAndLookAlikeCharactersAsEscapes) {
  struct Case {
    std::string word;
    std::string shown;
  } cases[] = {
      {"a\xC2\xA0" "b", "a\\u00A0b"},                      // no-break space
      {"extre\xCC\x82mes", "extre\\u0302mes"},             // a combining circumflex
      {"\xE2\x80\xAE" "cba", "\\u202Ecba"},                // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAC\xE2\x81\xA6\xE2\x81\xA9", "\\u202A\\u202C\\u2066\\u2069"},
      {"a\xE2\x80\x8B" "b\xE2\x80\x8D" "c\xE2\x81\xA0", "a\\u200Bb\\u200Dc\\u2060"},  // zero-width characters
      {"\xEF\xBB\xBF" "word", "\\uFEFFword"},              // a byte-order mark
      {"soft\xC2\xAD" "hyphen", "soft\\u00ADhyphen"},
      {"\xE3\x80\x80\xE2\x80\xA8", "\\u3000\\u2028"},      // ideographic space, line separator
      {"\xF3\xA0\x80\x81", "\\U000E0001"},                 // a language tag
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\xAA \xE6\x97\xA5", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\xAA \xE6\x97\xA5"},
      {"l\xE2\x80\x99une", "l\xE2\x80\x99une"},           // a curly apostrophe is seen
      {"\xA0", "\xA0"},                                     // a Latin-1 byte stays
  };
  for (const Case& c : cases) EXPECT_EQ(printable_word(c.word), c.shown) << c.shown;
}

TEST(PrintableWord, LongWordsShowTheirFirstBytes) {
  EXPECT_EQ(printable_word(std::string(256, 'a')), std::string(256, 'a'));
  EXPECT_EQ(printable_word(std::string(257, 'a')), std::string(256, 'a') + "...");
  // Never a character cut in two.
  EXPECT_EQ(printable_word(std::string(254, 'a') + "\xE2\x82\xAC" + "z"), std::string(254, 'a') + "...");
  EXPECT_EQ(printable_word(std::string(253, 'a') + "\xE2\x82\xAC" + "z"), std::string(253, 'a') + "\xE2\x82\xAC...");
  std::string escaped;
  for (int i = 0; i < 256; ++i) escaped += "\\x80";
  EXPECT_EQ(printable_word(std::string(300, '\x80')), escaped + "...");
}

TEST(Fail, AMessageThatCannotBeFormattedKeepsItsFormat) {
  // In the C locale a character past U+00FF has no multibyte form, so formatting it fails, as a
  // text longer than INT_MAX bytes would.
  TestRun state_run;
  RunState& state = state_run.state;
  EXPECT_EQ(fail(state, "Cannot show %ls.\n", L"\u0100"), kStatusFailure);
  EXPECT_EQ(state.failure, "Cannot show %ls.\n");
}

TEST(Fail, KeepsTheFirstMessage) {
  TestRun state_run;
  RunState& state = state_run.state;
  EXPECT_EQ(fail(state, "first %d\n", 1), kStatusFailure);
  fail(state, "second\n");
  EXPECT_EQ(state.failure, "first 1\n");
}
