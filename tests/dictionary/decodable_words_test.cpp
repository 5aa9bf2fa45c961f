// The encoder's refusal of word lists whose cover texts could not be decoded: empty words, words
// holding a delimiter wherever it stands, and words that stand twice, however far apart.
#include "dictionary/decodable_words.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>
#include <vector>

#include "cover/delimiters.h"
#include "dictionary/word_list.h"

namespace {

struct Checked {
  int status;
  std::string failure;
};

// Puts the words straight into the list without a loader, so a test can hand the check words that
// hold line ends or nothing at all. The list name is set because the messages quote it.
Checked check(const std::vector<std::string>& words) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.dictionary_name = "list";
  for (const std::string& word : words) state.dictionary->word_list.entries.push_back(copy_word(state, word));
  int status = check_decodable_words(state);
  return Checked{status, state.failure};
}

std::vector<std::string> distinct_words(size_t count) {
  std::vector<std::string> words;
  // 1000003 is prime, so the numbers differ for every count up to it, and they do not simply rise:
  // index 1 gives w7919, index 127 gives w5710.
  for (size_t i = 0; i < count; ++i) words.push_back("w" + std::to_string(i * 7919 % 1000003));
  return words;
}

}  // namespace

TEST(CheckDecodableWords, FindsADelimiterWhereverItStands) {
  for (char delimiter : kDelimiterSet) {
    // Lengths up to 40 with the delimiter at every place cover words shorter and longer than
    // sixteen and thirty-two bytes, including the first and last byte.
    for (size_t length = 1; length <= 40; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string word(length, 'q');
        word[at] = delimiter;
        Checked c = check({"apple", word, "zebra"});
        ASSERT_EQ(c.status, kStatusFailure) << static_cast<int>(delimiter) << " at " << at << " of " << length;
        // The bad word is second of three, and lines are counted from 1.
        EXPECT_NE(c.failure.find("with a delimiter character at line 2:"), std::string::npos) << c.failure;
      }
    }
  }
}

TEST(CheckDecodableWords, TakesEveryOtherByte) {
  std::string others;
  // Byte zero is left out by starting at 1; the rest are chosen by the class table, not by a list
  // written here.
  for (int byte = 1; byte < 256; ++byte)
    if (kCoverByteClass[static_cast<size_t>(byte)] == CoverByte::Word) others += static_cast<char>(byte);
  std::vector<std::string> words;
  // Pieces of 1 to 23 bytes, cut shorter near the end. Each starts at a different byte and others
  // holds no byte twice, so no two pieces are equal and the check for repeats stays quiet.
  for (size_t at = 0; at + 1 < others.size(); ++at) words.push_back(others.substr(at, 1 + at % 23));
  words.push_back(others);
  words.push_back("don't");
  words.push_back("x-ray");
  Checked c = check(words);
  EXPECT_EQ(c.status, kStatusOk) << c.failure;
}

TEST(CheckDecodableWords, NamesTheFirstOffendingWord) {
  std::vector<std::string> words = distinct_words(50000);
  EXPECT_EQ(check(words).status, kStatusOk);
  struct Case {
    size_t at;
    std::string word;
    std::string failure;
  } cases[] = {
      {0, "", "Word list file list has an empty word at line 1: cover texts made with it cannot be decoded.\n"},
      {49999, words[3], "Word list file list has the word \"" + words[3] +
                            "\" twice, at line 4 and at line 50000: cover texts made with it cannot be decoded.\n"},
      {41, std::string(30, 'x') + "\r",
       "Word list file list has the word \"" + std::string(30, 'x') +
           "\\x0D\" with a delimiter character at line 42: cover texts made with it cannot be decoded.\n"},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that every case has exactly one fault.
    std::vector<std::string> changed = words;
    changed[c.at] = c.word;
    Checked result = check(changed);
    EXPECT_EQ(result.status, kStatusFailure) << c.at;
    EXPECT_EQ(result.failure, c.failure);
  }
  // Words longer than sixteen bytes are compared whole.
  std::vector<std::string> long_words = {std::string(40, 'a') + "b", std::string(40, 'a') + "c", std::string(40, 'a') + "b"};
  // The first and third words are equal; the second differs from them only in its last byte, the
  // forty-first.
  EXPECT_EQ(check(long_words).status, kStatusFailure);
}
