// The word reader in text mode: which bytes make a word of prose, and where words break.
#include "dictionary/word_reader.h"

#include <gtest/gtest.h>

#include "dictionary/dictionary_file.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> words_of(const std::string& text, bool text_mode = true) {
  TestRun state_run;
  RunState& state = state_run.state;
  FILE* file = memory_file(text);
  EXPECT_EQ(read_dictionary_file(state, file), kStatusOk);
  std::fclose(file);
  std::vector<std::string> words;
  DictionaryWord word;
  while (next_dictionary_word(state, text_mode, word)) words.emplace_back(word.text);
  // Once exhausted the reader stays exhausted.
  EXPECT_FALSE(next_dictionary_word(state, text_mode, word));
  return words;
}

using Words = std::vector<std::string>;

}  // namespace

TEST(TextModeWords, Cases) {
  struct Case {
    std::string text;
    Words words;
  } cases[] = {
      {"don't\n", {"don't"}},
      {"rock'n'roll\n", {"rock'n'roll"}},
      {"dogs'\n", {"dogs"}},
      {"'tis\n", {"tis"}},
      {"rock''n\n", {"rock", "n"}},
      {"abc123\n", {"abc123"}},
      {"123abc\n", {"abc"}},
      {"x-ray\n", {"x", "ray"}},
      {"e.g.\n", {"e", "g"}},
      {"na\xEFve Stra\xDF" "e\n", {"na\xEFve", "Stra\xDF" "e"}},
      {"a\xD7" "b c\xF7" "d e\xA0" "f g\x80h i\xBFj\n", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      // A file in UTF-8 is read a character at a time; one stray byte makes it Latin-1 throughout.
      {"caf\xC3\xA9s\n", {"caf\xC3\xA9s"}},
      {"caf\xC3\xA9s na\xEFve\n", {"caf\xC3", "s", "na\xEFve"}},
      {"The the\n", {"The", "the"}},
      {"123 456 ...\nword\n", {"word"}},
      {"last word", {"last", "word"}},
      {"one two\nthree\n", {"one", "two", "three"}},
      {std::string("ab\0cd ef\ngh\n", 12), {"ab", "gh"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.text), c.words) << c.text;
}

TEST(TextModeWords, AWordAcrossThe4096ByteReadComesOutInTwoParts) {
  std::string text = std::string(4093, ' ') + "abc12def\n";
  EXPECT_EQ(words_of(text), (Words{"abc", "def"}));  // "12" starts the second read and is skipped
}

// Letters by Unicode; any other character ends the word and is consumed whole. Digits and the
// apostrophe keep their rule.
TEST(TextModeWords, Utf8Files) {
  struct Case {
    std::string text;
    Words words;
  } cases[] = {
      {"Die Stra\xC3\x9F" "e f\xC3\xBChrt \xC3\xBC" "ber die Br\xC3\xBC" "cke.\n",
       {"Die", "Stra\xC3\x9F" "e", "f\xC3\xBChrt", "\xC3\xBC" "ber", "die", "Br\xC3\xBC" "cke"}},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA i Krak\xC3\xB3w\n", {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "i", "Krak\xC3\xB3w"}},
      {"a\xE2\x80\x94" "b\xE2\x80\x94\xE2\x80\x94" "c\n", {"a", "b", "c"}},  // em dashes
      {"don\xE2\x80\x99t l'\xC3\xA9t\xC3\xA9 x'\xE2\x80\x94\n", {"don", "t", "l'\xC3\xA9t\xC3\xA9", "x"}},
      {"\xC3\xA9t\xC3\xA9" "2024 2\xC3\xA9t\xC3\xA9\n", {"\xC3\xA9t\xC3\xA9" "2024", "\xC3\xA9t\xC3\xA9"}},
      {"a\xC2\xA0" "b \xC2\xAB" "c\xC2\xBB d\xC3\x97" "e\n", {"a", "b", "c", "d", "e"}},  // no-break space, guillemets, times
      {"\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 \xE6\xBC\xA2\xE5\xAD\x97\xF0\x9F\x98\x80\xF0\xA0\x80\x80\n",
       {"\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", "\xE6\xBC\xA2\xE5\xAD\x97", "\xF0\xA0\x80\x80"}},
      {"e\xCC\x81t\xC3\xA9\n", {"e", "t\xC3\xA9"}},  // a combining mark is no letter
      // The whole file is judged: a Latin-1 line beside it keeps the other lines Latin-1 too,
      // though "\xC2\xA7" alone would spell UTF-8.
      {"U.S.C. \xC2\xA7 101\ncaf\xE9\n", {"U", "S", "C", "\xC2", "caf\xE9"}},
      {"na\xEFve\ncaf\xC3\xA9\n", {"na\xEFve", "caf\xC3"}},
      // A Latin-1 file whose only bytes above 0x7F happen to spell UTF-8 is read as UTF-8: here
      // e-acute, no-break space and guillemet are the letter U+983B.
      {"all\xE9\xA0\xBB\n", {"all\xE9\xA0\xBB"}},
      // A file cut off inside its last character is still UTF-8; the piece is no letter.
      {"\xC3\xA9t\xC3\xA9 ab\xC3", {"\xC3\xA9t\xC3\xA9", "ab"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.text), c.words) << c.text;
}

// A long line is read in parts; when a part ends inside a character, the pieces of that
// character are no letters.
TEST(TextModeWords, AUtf8CharacterAcrossThe4096ByteRead) {
  std::string text = std::string(4093, ' ') + "ab\xC3\xA9" "cd \xC3\xA9t\xC3\xA9\n";
  EXPECT_EQ(words_of(text), (Words{"ab", "cd", "\xC3\xA9t\xC3\xA9"}));
  std::string latin1 = std::string(4093, ' ') + "ab\xC3\xA9" "cd na\xEFve\n";
  EXPECT_EQ(words_of(latin1), (Words{"ab\xC3", "cd", "na\xEFve"}));  // "\xA9" starts the second read
}

TEST(LineModeWords, FollowTheWordListLineRule) {
  EXPECT_EQ(words_of("one\n\nt.wo\n three \n", false), (Words{"one", "", " three"}));
}
