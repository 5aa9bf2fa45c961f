// The slot hash and the index from a word's text to its first index.
#include "dictionary/word_index.h"

#include <gtest/gtest.h>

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
  enter_word(state.index, copy_word(state, word), state.word_count++);
}

}  // namespace

TEST(FindWord, FirstIndexOfAWordOrMinusOne) {
  RunState state;
  create_word_index(state.index);
  for (const char* w : {"the", "cat", "", "the", "dog"}) enter(state, w);
  EXPECT_EQ(find_word(state.index, "the"), 0);
  EXPECT_EQ(find_word(state.index, "The"), -1);
  EXPECT_EQ(find_word(state.index, "cat"), 1);
  EXPECT_EQ(find_word(state.index, ""), 2);
  EXPECT_EQ(find_word(state.index, "dog"), 4);
  EXPECT_EQ(find_word(state.index, "cow"), -1);
  EXPECT_EQ(find_word(state.index, "th"), -1);
  EXPECT_EQ(find_word(state.index, std::string_view("cat\0", 4)), -1);  // stored words hold no zero byte
  EXPECT_EQ(find_word(state.index, std::string(5000, 'c')), -1);
  EXPECT_EQ(count_equal_entries(state.index, "the"), 2);
  EXPECT_EQ(count_equal_entries(state.index, "dog"), 1);
}

TEST(FindWord, OnAnIndexNeverBuilt) {
  WordIndex index;
  EXPECT_EQ(find_word(index, "any"), -1);
}

TEST(WordIndex, BucketsGrowBy25AndKeepEntriesInOrder) {
  RunState state;
  create_word_index(state.index);
  // Words of one bucket: collect 60 texts that hash to the bucket of "a".
  int bucket = word_hash("a");
  std::vector<std::string> same;
  for (int i = 0; same.size() < 60; ++i) {
    std::string w = "w" + std::to_string(i);
    if (word_hash(w) == bucket) same.push_back(w);
  }
  for (size_t i = 0; i < same.size(); ++i) {
    enter(state, same[i]);
    const IndexBucket& b = state.index.slots[static_cast<size_t>(bucket)];
    int32_t expected_capacity = i < 25 ? 25 : i < 50 ? 50 : 75;
    EXPECT_EQ(b.capacity, expected_capacity) << i;
  }
  const IndexBucket& b = state.index.slots[static_cast<size_t>(bucket)];
  EXPECT_EQ(b.count, 60);
  for (size_t i = 0; i < same.size(); ++i) {
    EXPECT_EQ(b.entries[i].index, static_cast<int32_t>(i));
    EXPECT_EQ(find_word(state.index, same[i]), static_cast<int32_t>(i));
  }
  // Other slots stay empty.
  EXPECT_EQ(state.index.slots[static_cast<size_t>((bucket + 1) % kIndexSlots)].capacity, 0);
}

TEST(WordIndex, ManyWordsAllFound) {
  RunState state;
  create_word_index(state.index);
  for (int i = 0; i < 50000; ++i) enter(state, "word" + std::to_string(i));
  for (int i = 0; i < 50000; i += 7) ASSERT_EQ(find_word(state.index, "word" + std::to_string(i)), i);
  EXPECT_EQ(find_word(state.index, "word50000"), -1);
}

// A table for more words than half a size_t can hold cannot be had: the doubling used to wrap to
// 0 on a 32-bit machine and loop for ever.
TEST(CreateWordIndex, ATableNoSizeCanHoldIsAMemoryFailure) {
  WordIndex index;
  EXPECT_THROW(create_word_index(index, SIZE_MAX / 2, false), std::bad_alloc);
  EXPECT_THROW(create_word_index(index, SIZE_MAX / 8, false), std::bad_alloc);
}
