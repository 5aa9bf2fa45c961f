// The slot hash and the index from a word's text to its first index.
#include "dictionary/word_index.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include "dictionary/word_list.h"

TEST(WordHash, WorkedValues) {
  struct Case {
    std::string word;
    uint16_t value;
    int bucket;
  } cases[] = {{"", 0x3757, 209}, {"a", 0xEA87, 219}, {"the", 0x46CF, 181}, {"The", 0xC6CF, 48}, {"\xE9", 0x150F, 406}};
  for (const Case& c : cases) {
    EXPECT_EQ(word_hash_value(c.word), c.value) << c.word;
    EXPECT_EQ(word_hash(c.word), c.bucket) << c.word;
  }
}

namespace {

void enter(RunState& state, const std::string& word) {
  enter_word(state.dictionary->index, copy_word(state, word), state.dictionary->word_count++);
}

}  // namespace

TEST(FindWord, FirstIndexOfAWordOrMinusOne) {
  TestRun state_run;
  RunState& state = state_run.state;
  create_word_index(state.dictionary->index);
  for (const char* w : {"the", "cat", "", "the", "dog"}) enter(state, w);
  EXPECT_EQ(find_word(state.dictionary->index, "the"), 0);
  EXPECT_EQ(find_word(state.dictionary->index, "The"), -1);
  EXPECT_EQ(find_word(state.dictionary->index, "cat"), 1);
  EXPECT_EQ(find_word(state.dictionary->index, ""), 2);
  EXPECT_EQ(find_word(state.dictionary->index, "dog"), 4);
  EXPECT_EQ(find_word(state.dictionary->index, "cow"), -1);
  EXPECT_EQ(find_word(state.dictionary->index, "th"), -1);
  EXPECT_EQ(find_word(state.dictionary->index, std::string_view("cat\0", 4)), -1);  // stored words hold no zero byte
  EXPECT_EQ(find_word(state.dictionary->index, std::string(5000, 'c')), -1);
  EXPECT_EQ(count_equal_entries(state.dictionary->index, "the"), 2);
  EXPECT_EQ(count_equal_entries(state.dictionary->index, "dog"), 1);
}

TEST(FindWord, OnAnIndexNeverBuilt) {
  WordIndex index;
  EXPECT_EQ(find_word(index, "any"), -1);
}

TEST(WordIndex, BucketsGrowBy25AndKeepEntriesInOrder) {
  TestRun state_run;
  RunState& state = state_run.state;
  create_word_index(state.dictionary->index);
  // Words of one bucket: collect 60 texts that hash to the bucket of "a".
  int bucket = word_hash("a");
  std::vector<std::string> same;
  for (int i = 0; same.size() < 60; ++i) {
    std::string w = "w" + std::to_string(i);
    if (word_hash(w) == bucket) same.push_back(w);
  }
  for (size_t i = 0; i < same.size(); ++i) {
    enter(state, same[i]);
    const IndexBucket& b = state.dictionary->index.slots[static_cast<size_t>(bucket)];
    int32_t expected_capacity = i < 25 ? 25 : i < 50 ? 50 : 75;
    EXPECT_EQ(b.capacity, expected_capacity) << i;
  }
  const IndexBucket& b = state.dictionary->index.slots[static_cast<size_t>(bucket)];
  EXPECT_EQ(b.count, 60);
  for (size_t i = 0; i < same.size(); ++i) {
    EXPECT_EQ(b.entries[i].index, static_cast<int32_t>(i));
    EXPECT_EQ(find_word(state.dictionary->index, same[i]), static_cast<int32_t>(i));
  }
  // Other slots stay empty.
  EXPECT_EQ(state.dictionary->index.slots[static_cast<size_t>((bucket + 1) % kIndexSlots)].capacity, 0);
}

TEST(WordIndex, ManyWordsAllFound) {
  TestRun state_run;
  RunState& state = state_run.state;
  create_word_index(state.dictionary->index);
  for (int i = 0; i < 50000; ++i) enter(state, "word" + std::to_string(i));
  for (int i = 0; i < 50000; i += 7) ASSERT_EQ(find_word(state.dictionary->index, "word" + std::to_string(i)), i);
  EXPECT_EQ(find_word(state.dictionary->index, "word50000"), -1);
}

// A table for more words than half a size_t can hold cannot be had: the doubling used to wrap to
// 0 on a 32-bit machine and loop for ever.
TEST(CreateWordIndex, ATableNoSizeCanHoldIsAMemoryFailure) {
  WordIndex index;
  EXPECT_THROW(create_word_index(index, SIZE_MAX / 2, false), std::bad_alloc);
  EXPECT_THROW(create_word_index(index, SIZE_MAX / 8, false), std::bad_alloc);
}

// The eight-byte compare: equal exactly when the stored text and the word hold the same bytes,
// for every pair of lengths, with anything behind the word's end.
TEST(SamePaddedText, EqualOnlyForTheSameBytes) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t stored = 0; stored <= 19; ++stored) {
    std::string text = letters.substr(0, stored) + std::string(1, '\0') + std::string(16, 'q');
    for (size_t length = 1; length <= 19; ++length) {
      for (char behind : {'\0', 'q', letters[length % 26]}) {
        std::string block = letters.substr(0, length) + std::string(kStreamSlack, behind);
        EXPECT_EQ(same_padded_text(text.c_str(), std::string_view(block.data(), length)), stored == length)
            << stored << " stored, " << length << " given";
      }
      std::string other = letters.substr(0, length) + std::string(kStreamSlack, 'q');
      other[length - 1] = 'Z';
      EXPECT_FALSE(same_padded_text(text.c_str(), std::string_view(other.data(), length))) << length;
    }
  }
}

// The eight-byte compare of words in an input block gives what the plain lookup gives, whatever
// the lengths: words that are prefixes of stored ones and the other way round, and words that
// differ in their last byte, with the bytes behind the word anything at all.
TEST(FindWord, PaddedWordsAsThePlainLookup) {
  TestRun state_run;
  RunState& state = state_run.state;
  create_word_index(state.dictionary->index);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t length = 1; length <= 20; ++length) enter(state, letters.substr(0, length));
  for (size_t length = 1; length <= 24; ++length) {
    for (char last : {'\0', 'z', '\xC3'}) {
      std::string word = letters.substr(0, length);
      if (last != '\0') word.back() = last;
      for (char behind : {'\0', 'x', letters[length % 26]}) {
        std::string block = word + std::string(kStreamSlack, behind);
        std::string_view in_block(block.data(), word.size());
        WordProbe probe = probe_word(state.dictionary->index, in_block);
        EXPECT_EQ(find_probed_padded_word(state.dictionary->index, in_block, probe), find_word(state.dictionary->index, word))
            << word << " behind it " << static_cast<int>(behind);
      }
    }
  }
}

TEST(WordIndex, LineCompareAgreesWithItsBytewiseTwin) {
  // Lines of the built-in list's shape, with 16 zero bytes behind the last; words with slack.
  uint32_t x = 77;
  const char kinds[] = {'a', 'b', '\x80', '\xFF', '\'', 'a', 'a', 'b'};
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int line = 0; line < 3; ++line) {
      x = x * 1103515245u + 12345u;
      size_t length = 1 + (x >> 16) % 20;
      for (size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        text += kinds[(x >> 16) % sizeof kinds];
      }
      text += '\n';
    }
    text += std::string(16, '\0');
    x = x * 1103515245u + 12345u;
    size_t start = (x >> 16) % 8 == 0 ? 0 : text.find('\n') + 1;
    std::string word = text.substr(start, text.find('\n', start) - start);
    x = x * 1103515245u + 12345u;
    if ((x >> 16) % 3 == 0) word[(x >> 8) % word.size()] ^= 1;
    if ((x >> 16) % 5 == 1) word.pop_back();
    if ((x >> 16) % 7 == 2) word += 'a';
    std::string padded = word + std::string(8, '\xAB');
    std::string_view view(padded.data(), word.size());
    EXPECT_EQ(same_line_padded_text(text.data() + start, view), same_line_text(text.data() + start, view)) << word;
    EXPECT_EQ(same_line_text(text.data() + start, view), text.compare(start, word.size() + 1, word + '\n') == 0);
  }
}

TEST(WordCheck, PaddedCheckAgreesWithThePlainOneWhateverFollowsTheWord) {
  // The padded check reads past the word's end and masks what it read: the bytes behind the word
  // (zeros, a delimiter, more letters) must not change it, at any length around the piece edges.
  uint32_t seed = 17;
  for (size_t n = 0; n <= 41; ++n) {
    std::string word = random_bytes(n, seed++);
    for (char behind : {'\0', ' ', 'x', '\xff'}) {
      std::string padded = word + std::string(24, behind);
      EXPECT_EQ(padded_word_check(padded.data(), n), word_check(word)) << "length " << n;
    }
  }
  // A word's last byte counts, even where it stands alone in its piece.
  EXPECT_NE(word_check("abcdefgh" "i"), word_check("abcdefgh" "j"));
  EXPECT_NE(word_check("abcdefghabcdefgh" "a"), word_check("abcdefghabcdefgh" "b"));
}
