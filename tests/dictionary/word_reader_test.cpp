// The word reader in text mode: which bytes make a word of prose, and where words break.
#include "dictionary/word_reader.h"

#include <gtest/gtest.h>

#include "dictionary/dictionary_file.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> words_of(const std::string& text, bool text_mode = true) {
  RunState state;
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
      {"caf\xC3\xA9s\n", {"caf\xC3", "s"}},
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

TEST(LineModeWords, FollowTheWordListLineRule) {
  EXPECT_EQ(words_of("one\n\nt.wo\n three \n", false), (Words{"one", "", " three"}));
}
