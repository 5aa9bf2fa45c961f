// The full loader: indices, repeats in prose, the verbose checks and their order, and agreement
// with the fast loader.
#include "dictionary/dictionary_builder.h"

#include <gtest/gtest.h>

#include "dictionary/word_index.h"
#include "dictionary/word_list.h"
#include "support/test_support.h"

namespace {

// Builds from a string held as a file. The caller of build_dictionary closes the file, and
// verbosity is set twice, in the state and as an argument, so the two always agree here.
int build(RunState& state, const std::string& text, bool verbose, bool list, bool text_mode) {
  state.verbose = verbose ? 1 : 0;
  FILE* file = memory_file(text);
  int status = build_dictionary(state, file, verbose, list, text_mode);
  std::fclose(file);
  return status;
}

// Copies each entry by its length into strings of its own, so lists from two states can be
// compared.
std::vector<std::string> list_of(const RunState& state) {
  std::vector<std::string> words;
  for (const WordEntry& w : state.dictionary->word_list.entries) words.emplace_back(w.text, w.length);
  return words;
}

}  // namespace

TEST(BuildDictionary, TextModeDropsRepeatsAndKeepsIndicesWithoutGaps) {
  TestRun state_run;
  RunState& state = state_run.state;
  ASSERT_EQ(build(state, "the cat saw the dog; The cat ran.\n", false, true, true), kStatusOk);
  // The second "the" and the second "cat" take no index, so dog gets 3, The gets 4 and ran gets 5.
  // Words that differ in case are different words.
  EXPECT_EQ(list_of(state), (std::vector<std::string>{"the", "cat", "saw", "dog", "The", "ran"}));
  EXPECT_EQ(state.dictionary->word_count, 6);
  EXPECT_EQ(find_word(state.dictionary->index, "dog"), 3);
  EXPECT_EQ(find_word(state.dictionary->index, "The"), 4);
}

TEST(BuildDictionary, LineModeKeepsRepeatsUnderTheirOwnIndex) {
  TestRun state_run;
  RunState& state = state_run.state;
  ASSERT_EQ(build(state, "a\nb\na\n", false, true, false), kStatusOk);
  // The second a counts and keeps index 2, yet a lookup gives the first, 0. Dropping it would
  // shift the index of every word behind it.
  EXPECT_EQ(state.dictionary->word_count, 3);
  EXPECT_EQ(find_word(state.dictionary->index, "a"), 0);
}

TEST(BuildDictionary, AgreesWithTheFastLoader) {
  // Awkward lines first: an empty one, leading spaces, a space inside, trailing white space with a
  // carriage return, and a repeated zebra. "last" has no line end, so the first generated word
  // joins it as lasty0.
  std::string text = "zebra\n\n  lead\nMr. Smith\ntrail \t\r\nzebra\nlast";
  for (int i = 0; i < 30000; ++i) text += (i % 3 ? "x" : "y") + std::to_string(i) + "\n";
  TestRun fast_run;
  RunState& fast = fast_run.state;
  TestRun full_run;
  RunState& full = full_run.state;
  FILE* file = memory_file(text);
  ASSERT_EQ(load_word_list(fast, file), kStatusOk);
  std::fclose(file);
  // The fast loader leaves the width to this separate call, while build_dictionary works it out
  // itself.
  compute_bits_per_word(fast);
  ASSERT_EQ(build(full, text, false, true, false), kStatusOk);
  EXPECT_EQ(list_of(fast), list_of(full));
  EXPECT_EQ(fast.dictionary->word_count, full.dictionary->word_count);
  EXPECT_EQ(fast.bits_per_word, full.bits_per_word);
  // Without the list the count and the width come out the same.
  TestRun decode_run;
  RunState& decode = decode_run.state;
  // With the list argument false no entries are stored, but repeats and empty lines must still
  // count, or the width would differ.
  ASSERT_EQ(build(decode, text, false, false, false), kStatusOk);
  EXPECT_EQ(decode.dictionary->word_count, full.dictionary->word_count);
  EXPECT_EQ(decode.bits_per_word, full.bits_per_word);
  EXPECT_TRUE(decode.dictionary->word_list.entries.empty());
}

TEST(VerboseChecks, MessagesInTheirOrder) {
  CapturedState captured;
  std::string text = "ok\nok\nok\nice cream\ntab\there\nback`tick\nsemi;colon\n\n\ncr\rx\n";
  ASSERT_EQ(build(captured.state, text, true, true, false), kStatusOk);
  // A repeat is reported once for each equal word before it: the second ok gives one message and
  // the third gives two, three in all. For a single word, delimiters come before white space. The
  // two empty lines count as words, which makes ten, and ten words give 3 bits because 8 fits and
  // 16 does not.
  EXPECT_EQ(captured.messages(),
            "Disaster!!  Word ok duplicated in dictionary.\n"
            "Disaster!!  Word ok duplicated in dictionary.\n"
            "Disaster!!  Word ok duplicated in dictionary.\n"
            "Disaster!!  Word \"ice cream\" contains delimiter character \" \".\n"
            "Disaster!!  Word \"ice cream\" contains white space character 0x20.\n"
            "Disaster!!  Word \"tab\\x09here\" contains white space character 0x9.\n"
            "Disaster!!  Word \"back`tick\" contains delimiter character \"`\".\n"
            "Disaster!!  Word \"back`tick\" contains delimiter character \"`\".\n"
            "Disaster!!  Word \"semi;colon\" contains delimiter character \";\".\n"
            "Disaster!!  Word  duplicated in dictionary.\n"
            "Disaster!!  Word \"cr\\x0Dx\" contains delimiter character \"\\x0D\".\n"
            "Disaster!!  Word \"cr\\x0Dx\" contains white space character 0xD.\n"
            "10 words in dictionary: 3 bits per word\n");
}

TEST(VerboseChecks, RepeatMessagesComeBeforeTheOthersForOneWord) {
  CapturedState captured;
  // No list is kept here, and the repeat is still found. The first "a b" gets only the messages on
  // its bytes; the second gets the repeat message ahead of the same two.
  ASSERT_EQ(build(captured.state, "a b\na b\n", true, false, false), kStatusOk);
  EXPECT_EQ(captured.messages(),
            "Disaster!!  Word \"a b\" contains delimiter character \" \".\n"
            "Disaster!!  Word \"a b\" contains white space character 0x20.\n"
            "Disaster!!  Word a b duplicated in dictionary.\n"
            "Disaster!!  Word \"a b\" contains delimiter character \" \".\n"
            "Disaster!!  Word \"a b\" contains white space character 0x20.\n"
            "2 words in dictionary: 1 bits per word\n");
}

TEST(VerboseChecks, ControlBytesInWordsAreShownEscaped) {
  CapturedState captured;
  // The escape byte is neither a delimiter nor white space, so only the bracket behind it raises a
  // message. The byte must still come out as \x1B in both kinds of message, quoted or not.
  ASSERT_EQ(build(captured.state, "x\x1B[2Jy\nx\x1B[2Jy\n", true, false, false), kStatusOk);
  EXPECT_EQ(captured.messages(),
            "Disaster!!  Word \"x\\x1B[2Jy\" contains delimiter character \"[\".\n"
            "Disaster!!  Word x\\x1B[2Jy duplicated in dictionary.\n"
            "Disaster!!  Word \"x\\x1B[2Jy\" contains delimiter character \"[\".\n"
            "2 words in dictionary: 1 bits per word\n");
}

TEST(VerboseChecks, ProseNeverRaisesAWarning) {
  CapturedState captured;
  // Text mode cuts at the punctuation and spaces and drops the second say and again before any
  // check sees them. Ten words are left: It's, a, dog's, life, or, so, they, say, it, again.
  ASSERT_EQ(build(captured.state, "It's a dog's life (or so) they say; say it again, again!\n", true, true, true),
            kStatusOk);
  EXPECT_EQ(captured.messages(), "10 words in dictionary: 3 bits per word\n");
}
