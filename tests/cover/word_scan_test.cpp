// The search for a word's end, sixteen bytes at a time, against its byte-at-a-time twin.
#include "cover/word_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A text of `length` bytes drawn from `kinds`, its zero behind it and slack behind that.
std::vector<unsigned char> random_text(uint32_t& x, size_t length, const std::vector<unsigned char>& kinds) {
  std::vector<unsigned char> text(length + 1 + 64, 0);
  for (size_t i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    text[i] = kinds[(x >> 16) % kinds.size()];
  }
  return text;
}

}  // namespace

TEST(WordScan, StopBitsAgreeWithTheBytewiseOnesForEveryByte) {
  // Each byte value alone among word bytes, at every place of the sixteen.
  for (int byte = 0; byte < 256; ++byte)
    for (int place = 0; place < 16; ++place) {
      unsigned char window[16];
      for (unsigned char& c : window) c = 'a';
      window[place] = static_cast<unsigned char>(byte);
      ASSERT_EQ(word_stop_bits(window), word_stop_bits_bytewise(window)) << byte << " at " << place;
      bool stops = byte == 0 || byte == '\n' || byte == '\r';
      for (char d : kDelimiterSet) stops = stops || byte == static_cast<unsigned char>(d);
      ASSERT_EQ(word_stop_bits(window), stops ? uint32_t{1} << place : 0u) << byte;
    }
}

TEST(WordScan, WordEndAgreesWithTheBytewiseOneOnRandomTexts) {
  std::vector<unsigned char> delimiters_and_words = {'a', 'Z', '\'', '-', 0x80, 0xC2, 0xA0, 0xFF, 0x2E, 0xAE, '@', '\\', '|', '~', 0x7F, '\t'};
  for (char d : kDelimiterSet) delimiters_and_words.push_back(static_cast<unsigned char>(d));
  std::vector<unsigned char> mostly_words = {'a', 'b', 0x80, 0xE9, 0xFF, '\'', 'q', 'r', 'x', ' '};
  uint32_t x = 2026;
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 200u, 1000u})
    for (const auto* kinds : {&delimiters_and_words, &mostly_words})
      for (int round = 0; round < 50; ++round) {
        std::vector<unsigned char> text = random_text(x, length, *kinds);
        for (size_t at = 0; at <= length; ++at) ASSERT_EQ(word_end(text.data(), at), word_end_bytewise(text.data(), at));
      }
}

TEST(WordScan, AWordThatRunsToTheBlockEndStopsAtItsZero) {
  for (size_t length : {1u, 15u, 16u, 17u, 32u, 64u, 65u, 4096u}) {
    std::vector<unsigned char> text(length + 1 + 64, 0xEE);  // slack that looks like word bytes
    for (size_t i = 0; i < length; ++i) text[i] = 0x80 + i % 100;
    text[length] = 0;
    EXPECT_EQ(word_end(text.data(), 0), length);
    EXPECT_EQ(word_end_bytewise(text.data(), 0), length);
  }
}
