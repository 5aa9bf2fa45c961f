// The hot loop's one-pass count of words and line feeds, against a count a byte at a time.
#include "cover/word_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cover/delimiters.h"

namespace {

struct Counts {
  int64_t words = 0;
  int64_t line_feeds = 0;
};

Counts bytewise(const std::vector<unsigned char>& text, size_t from, size_t to) {
  Counts counts;
  bool in_word = false;
  for (size_t i = from; i < to; ++i) {
    bool word = kCoverByteClass[text[i]] == CoverByte::Word;
    if (word && !in_word) counts.words++;
    if (text[i] == '\n') counts.line_feeds++;
    in_word = word;
  }
  return counts;
}

// The count in one pass where the machine has it, else the test has nothing to compare.
bool one_pass(const std::vector<unsigned char>& text, size_t from, size_t to, Counts& counts) {
  return count_words_and_line_feeds(text.data(), from, to, counts.words, counts.line_feeds);
}

}  // namespace

// Every byte value at every place of a 64-byte window of word bytes, so that each compare is seen
// to class each byte as the table does, with a line feed beside it.
TEST(WordRun, OnePassCountClassesEveryByteAsTheTableDoes) {
  for (int byte = 0; byte < 256; ++byte)
    for (size_t place = 0; place < 64; ++place) {
      std::vector<unsigned char> text(128 + 64, 'a');
      text[place] = static_cast<unsigned char>(byte);
      text[64 + place] = '\n';
      Counts counts;
      if (!one_pass(text, 0, 128, counts)) GTEST_SKIP() << "no wide compares on this machine";
      Counts expected = bytewise(text, 0, 128);
      ASSERT_EQ(counts.words, expected.words) << byte << " at " << place;
      ASSERT_EQ(counts.line_feeds, expected.line_feeds) << byte << " at " << place;
    }
}

// Random texts counted from and to every kind of place: inside a window, at its edges, on a word.
TEST(WordRun, OnePassCountAgreesOnRandomTexts) {
  std::vector<unsigned char> kinds = {'a', 'Z', 0x80, 0xE9, '\'', ' ', '\n', '.', ',', '\r', 0};
  uint32_t x = 28;
  for (int round = 0; round < 40; ++round) {
    std::vector<unsigned char> text(700 + 64);
    for (size_t i = 0; i < 700; ++i) {
      x = x * 1103515245u + 12345u;
      text[i] = kinds[(x >> 16) % kinds.size()];
    }
    for (size_t from : {0u, 1u, 63u, 64u, 65u, 130u})
      for (size_t to : {from, from + 1, size_t{127}, size_t{128}, size_t{129}, size_t{699}, size_t{700}}) {
        if (to < from) continue;
        Counts counts;
        if (!one_pass(text, from, to, counts)) GTEST_SKIP() << "no wide compares on this machine";
        Counts expected = bytewise(text, from, to);
        ASSERT_EQ(counts.words, expected.words) << from << " to " << to;
        ASSERT_EQ(counts.line_feeds, expected.line_feeds) << from << " to " << to;
      }
  }
}
