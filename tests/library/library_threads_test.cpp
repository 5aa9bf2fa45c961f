// One dictionary shared by runs in several threads: each thread's texts and bytes are those of a
// run alone, and the repairs' tables, made on first need, are made once even when two threads
// need them at the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "library/library_dictionary.h"
#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::Result;
using library_test::decode_whole;
using library_test::encode_whole;
using library_test::options_with;
using library_test::Cutting;
using library_test::decode_in_pieces;

namespace {

// Loads word lists of made-up words, encodes random bytes to cover text and decodes them back,
// then compares the results of concurrent runs with those of a single thread. Two kinds of
// concurrency are covered: several caller threads sharing one dictionary, and one decoder told to
// use several threads itself. Texts are damaged by upper-casing, no-break spaces, a foreign word
// or truncation, to reach the repair and failure paths. Each dictionary must outlive its runs, so
// it is freed only after the threads are joined.
constexpr int64_t kClock = 1234567;

// Only the bytes a to z move; digits, spaces and line ends stay, so word boundaries survive and
// "word2944" becomes "WORD2944".
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each space becomes the two bytes C2 A0, which is U+00A0 in UTF-8. Line ends are left alone.
std::string with_no_break_spaces(const std::string& text) {
  std::string changed;
  for (char c : text) changed += c == ' ' ? std::string("\xC2\xA0") : std::string(1, c);
  return changed;
}

// Flags of 0 load the list for both encoding and decoding. The caller owns the result and frees
// it.
verbit_dictionary* load_list(const std::string& words) {
  verbit_dictionary* dictionary = nullptr;
  EXPECT_EQ(verbit_dictionary_load_memory(words.data(), words.size(), "list.txt", 0, nullptr, &dictionary, nullptr),
            VERBIT_OK);
  return dictionary;
}

// The words must be distinct, because a list with a repeated word is refused for encoding. 100003
// is prime and does not divide 7919, so the numbers repeat only after 100003 words; i = 13 gives
// 102947 % 100003, hence "word2944".
std::string lower_words(int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back("word" + std::to_string(i * 7919 % 100003));
  return lines_of(words);
}

// qemu-user for i386 (Debian 12's) never returns from a second thread's start: the tests would
// hang there, so threads are tested on every other target.
bool threads_run_here() { return std::string(VERBIT_RUNNER).find("qemu-i386") == std::string::npos; }

}  // namespace

TEST(LibraryThreads, SharedDictionaryGivesEachThreadItsOwnRun) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  verbit_dictionary* dictionary = load_list(lower_words(5000));
  const int kThreads = 4;
  std::vector<std::string> data, expected(kThreads);
  // Size, seed and clock all differ by thread, so state leaking from one run into another would
  // show up in the comparison.
  for (int t = 0; t < kThreads; ++t) data.push_back(random_bytes(200000 + 1000 * static_cast<size_t>(t), 40 + t));
  // The expected texts are made before any thread starts, so they come from runs alone.
  for (int t = 0; t < kThreads; ++t) expected[static_cast<size_t>(t)] = encode_whole(dictionary, options_with(kClock + t), data[static_cast<size_t>(t)]).bytes;
  std::vector<Result> texts(kThreads), backs(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it. Each thread writes only its own
  // elements of vectors already at full size, so no lock is needed.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      size_t i = static_cast<size_t>(t);
      start.arrive_and_wait();
      for (int round = 0; round < 3; ++round) {
        texts[i] = encode_whole(dictionary, options_with(kClock + t), data[i]);
        backs[i] = decode_whole(dictionary, options_with(kClock + t), texts[i].bytes);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(texts[i].bytes, expected[i]) << i;
    EXPECT_EQ(backs[i].status, VERBIT_OK) << backs[i].message;
    EXPECT_EQ(backs[i].bytes, data[i]) << i;
  }
  verbit_dictionary_free(dictionary);
}

// Both threads need the survey and the folded words at once, from a dictionary that has neither.
TEST(LibraryThreads, RepairsNeededInTwoThreadsAtOnce) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  // The tables stay once made, so a dictionary gives one chance at the race; each attempt loads a
  // new one.
  for (int attempt = 0; attempt < 20; ++attempt) {
    verbit_dictionary* dictionary = load_list(lower_words(3000));
    std::string data = random_bytes(3000, 77 + attempt);
    std::string text = encode_whole(dictionary, options_with(kClock), data).bytes;
    // Both texts are upper-cased, so both threads need the folded words.
    std::string damaged[2] = {upper_ascii(text), with_no_break_spaces(upper_ascii(text))};
    Result backs[2];
    std::latch start(2);
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
      threads[t] = std::thread([&, t] {
        start.arrive_and_wait();
        backs[t] = decode_whole(dictionary, options_with(kClock), damaged[t]);
      });
    for (std::thread& thread : threads) thread.join();
    for (const Result& back : backs) {
      ASSERT_EQ(back.status, VERBIT_OK) << back.message;
      EXPECT_EQ(back.bytes, data);
    }
    verbit_dictionary_free(dictionary);
  }
}

TEST(LibraryRepairs, ATextThatNeedsNoRepairMakesNoTable) {
  verbit_dictionary* dictionary = load_list(lower_words(3000));
  std::string data = random_bytes(5000, 3);
  Result back = decode_whole(dictionary, options_with(kClock), encode_whole(dictionary, options_with(kClock), data).bytes);
  EXPECT_EQ(back.bytes, data);
  // The flags are read from the dictionary's internals, since the decoded bytes alone cannot tell
  // whether a table was made.
  EXPECT_FALSE(dictionary->dictionary.repairs.surveyed);
  EXPECT_FALSE(dictionary->dictionary.repairs.folded);
  back = decode_whole(dictionary, options_with(kClock), upper_ascii(encode_whole(dictionary, options_with(kClock), data).bytes));
  EXPECT_EQ(back.bytes, data);
  EXPECT_TRUE(dictionary->dictionary.repairs.folded);
  verbit_dictionary_free(dictionary);
}

// A decoder with threads gives the run of one thread: the bytes (those handed to the callback
// before a failure too, kept or dropped), the failure, its message and the unknown word's facts.
TEST(LibraryThreads, DecoderThreadsGiveWhatOneThreadGives) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  verbit_dictionary* dictionary = load_list(lower_words(3000));
  verbit_options options = options_with(kClock);
  Result encoded = encode_whole(dictionary, options, random_bytes(900 * 1000, 77));
  ASSERT_EQ(encoded.status, VERBIT_OK);
  const std::string& text = encoded.bytes;
  // The offset just after a space is the start of a word, so "stranger" goes in whole, about 60%
  // of the way through. No list word matches it, as all are "word" and a number.
  size_t middle = text.find(' ', text.size() * 6 / 10) + 1;
  std::string damaged = text.substr(0, middle) + "stranger " + text.substr(middle);
  std::string cut = text.substr(0, text.size() / 2);
  for (const std::string* cover : std::vector<const std::string*>{&text, &damaged, &cut}) {
    for (int keep_partial : {0, 1}) {
      for (Cutting cutting : {Cutting{0, 1, false}, Cutting{700000, 1, false}, Cutting{-1, 3, true}}) {
        options.keep_partial = keep_partial;
        options.threads = 1;
        // The baseline is taken again for every cutting and keep_partial value, since both can
        // change which bytes are handed on before a failure.
        Result one = decode_in_pieces(dictionary, options, *cover, cutting);
        for (int threads : {0, 2, 5}) {
          options.threads = threads;
          Result many = decode_in_pieces(dictionary, options, *cover, cutting);
          std::string where = std::to_string(threads) + " threads, keep_partial " + std::to_string(keep_partial) +
                              ", pieces " + std::to_string(cutting.piece);
          EXPECT_EQ(many.status, one.status) << where;
          // Comparing inside EXPECT_TRUE keeps a mismatch from printing hundreds of kilobytes; the
          // sizes are shown instead.
          EXPECT_TRUE(many.bytes == one.bytes) << where << ": " << many.bytes.size() << " bytes, one thread " << one.bytes.size();
          EXPECT_EQ(many.message, one.message) << where;
          EXPECT_EQ(many.word, one.word) << where;
          EXPECT_EQ(many.line, one.line) << where;
          EXPECT_EQ(many.word_number, one.word_number) << where;
        }
        options.threads = 4;
        Result whole = decode_whole(dictionary, options, *cover);
        EXPECT_EQ(whole.status, one.status);
        EXPECT_EQ(whole.message, one.message);
      }
    }
  }
  verbit_dictionary_free(dictionary);
}

TEST(LibraryThreads, ThreadsOutsideTheRangeAreRefused) {
  // These are the nearest values outside the accepted range of 0 to 256.
  for (int threads : {-1, 257}) {
    verbit_options options;
    verbit_options_init(&options, sizeof options);
    EXPECT_EQ(options.threads, 1);
    options.threads = threads;
    verbit_decoder* decoder = nullptr;
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_decoder_new(nullptr, &options, nullptr, nullptr, &decoder, &error), VERBIT_ERROR_USAGE);
    EXPECT_STREQ(verbit_error_message(error),
                 ("The number of threads needs a number from 0 to 256, not \"" + std::to_string(threads) + "\".\n").c_str());
    verbit_error_free(error);
  }
}
