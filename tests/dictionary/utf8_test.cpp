// UTF-8 as prose and words are read: which bytes make one well-formed character, and the frozen
// Unicode classes of letters and capitals.
#include "dictionary/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "dictionary/unicode_tables.h"

namespace {

size_t sequence_of(const std::string& bytes, char32_t& code) {
  return utf8_sequence(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), code);
}

bool is_text(const std::string& bytes) {
  return is_utf8_text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(Utf8Sequence, WellFormedOnly) {
  struct Case {
    std::string bytes;
    size_t length;
    char32_t code;
  } cases[] = {
      {"\xC3\xA9", 2, 0xE9},        {"\xC2\x80", 2, 0x80},         {"\xDF\xBF", 2, 0x7FF},
      {"\xE2\x80\x94", 3, 0x2014},  {"\xEF\xBF\xBF", 3, 0xFFFF},   {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"a", 0, 0},                  {"\xA9", 0, 0},                {"\xC3", 0, 0},  // cut short
      {"\xC3" "a", 0, 0},           {"\xC0\x80", 0, 0},            {"\xC1\xBF", 0, 0},  // overlong
      {"\xE0\x9F\xBF", 0, 0},       {"\xF0\x8F\xBF\xBF", 0, 0},    // overlong
      {"\xED\xA0\x80", 0, 0},       {"\xF4\x90\x80\x80", 0, 0},    // surrogate, above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},   {"\xFF", 0, 0},                {"\xE2\x80", 0, 0},
  };
  for (const Case& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(sequence_of(c.bytes, code), c.length) << testing::PrintToString(c.bytes);
    if (c.length > 0) {
      EXPECT_EQ(code, c.code) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Utf8Sequence, EncodingAndReadingAgreeForEveryCodePoint) {
  unsigned char bytes[4];
  for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
    if (code == 0xD800) code = 0xE000;
    size_t length = utf8_encode(code, bytes);
    char32_t read = 0;
    ASSERT_EQ(utf8_sequence(bytes, length, read), length) << static_cast<uint32_t>(code);
    ASSERT_EQ(read, code);
  }
  EXPECT_EQ(utf8_encode('a', bytes), 1u);
}

// Text is UTF-8 when it holds a multi-byte character and no byte above 0x7F outside one.
TEST(Utf8Text, HoldsCharactersAndNothingStray) {
  EXPECT_TRUE(is_text("Die Stra\xC3\x9F" "e f\xC3\xBChrt \xC3\xBC" "ber die Br\xC3\xBC" "cke.\n"));
  EXPECT_TRUE(is_text(std::string(40, 'a') + "\xE2\x80\x94"));
  EXPECT_FALSE(is_text("plain ASCII\n"));
  EXPECT_FALSE(is_text(""));
  EXPECT_FALSE(is_text("na\xEFve caf\xE9\n"));
  EXPECT_FALSE(is_text("caf\xC3\xA9 na\xEFve\n"));  // one stray Latin-1 byte
  EXPECT_FALSE(is_text(std::string(40, 'a') + "\xC3"));  // nothing whole
  EXPECT_TRUE(is_text("\xC3\xA9t\xC3\xA9 \xE2\x80"));          // cut off in its last character
  EXPECT_FALSE(is_text("\xC3\xA9t\xC3\xA9 \xE2\x80 "));         // cut in the middle
  EXPECT_FALSE(is_text("\xC3\xA9t\xC3\xA9 \xA9"));
  // Ending in a sequence of full length that is no character (a surrogate, a code above U+10FFFF)
  // is not a cut: the file is Latin-1.
  EXPECT_FALSE(is_text("Le caf\xC3\xA9 est pr\xC3\xAAt.\n\xED\xA0\x80"));
  EXPECT_FALSE(is_text("Le caf\xC3\xA9 est pr\xC3\xAAt.\n\xF4\x90\x80\x80"));
}

TEST(UnicodeClasses, LettersAndCapitals) {
  for (char32_t letter : {U'a', U'Z', U'\u00E9', U'\u00DF', U'\u0141', U'\u017A', U'\u03BB', U'\u0416', U'\u05D0',
                          U'\u4E2D', U'\uAC00', U'\U00020000', U'\u01C5', U'\u00AA'})
    EXPECT_TRUE(is_unicode_letter(letter)) << static_cast<uint32_t>(letter);
  for (char32_t other : {U'0', U' ', U'\u00A0', U'\u00D7', U'\u00F7', U'\u2014', U'\u2019', U'\u20AC', U'\u0301',
                         U'\u0660', U'\U0001F600', U'\uD7FF', U'\U0010FFFF'})
    EXPECT_FALSE(is_unicode_letter(other)) << static_cast<uint32_t>(other);
  for (char32_t capital : {U'A', U'\u00C9', U'\u0141', U'\u0179', U'\u0391', U'\u0416', U'\u01C5', U'\u1E9E'})
    EXPECT_TRUE(is_unicode_capital(capital)) << static_cast<uint32_t>(capital);
  for (char32_t other : {U'a', U'\u00E9', U'\u00DF', U'\u0142', U'\u05D0', U'\u4E2D', U'\u02B0', U'\u2014'})
    EXPECT_FALSE(is_unicode_capital(other)) << static_cast<uint32_t>(other);
}

TEST(UnicodeClasses, CapitalOfACasedLetter) {
  struct Case {
    char32_t letter, capital;
  } cases[] = {{U'\u00E9', U'\u00C9'}, {U'\u00FF', U'\u0178'}, {U'\u0142', U'\u0141'}, {U'\u017A', U'\u0179'},
               {U'\u03BB', U'\u039B'}, {U'\u0436', U'\u0416'}, {U'\u01C6', U'\u01C5'}, {U'\u0131', U'I'},
               {U'\u00DF', U'\u00DF'}, {U'\u00C9', U'\u00C9'}, {U'\u4E2D', U'\u4E2D'}, {U'\u2014', U'\u2014'}};
  for (const Case& c : cases) EXPECT_EQ(unicode_capital(c.letter), c.capital) << static_cast<uint32_t>(c.letter);
}

// The tables are part of what a prose dictionary means: they never change.
TEST(UnicodeClasses, TablesAreFrozen) {
  size_t letters = 0;
  for (const CodeRange& range : kUnicodeLetters) letters += range.last - range.first + 1;
  EXPECT_EQ(letters, 136104u);
  size_t found = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) found += is_unicode_letter(code);
  EXPECT_EQ(found, 136104u);
  size_t capitals = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) capitals += is_unicode_capital(code);
  EXPECT_EQ(capitals, 1862u);
  size_t cased = 0;
  for (char32_t code = 0x80; code <= 0x10FFFF; ++code) cased += unicode_capital(code) != code;
  EXPECT_EQ(cased, 1378u);
}
