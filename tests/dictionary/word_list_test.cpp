// The word-list line rule, the list's growth, bits per word, and writing the list back out.
#include "dictionary/word_list.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "dictionary/dictionary_builder.h"
#include "dictionary/dictionary_file.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> load_words(const std::string& text, RunState& state) {
  FILE* file = memory_file(text);
  EXPECT_EQ(load_word_list(state, file), kStatusOk);
  std::fclose(file);
  std::vector<std::string> words;
  for (const WordEntry& w : state.dictionary->word_list.entries) words.emplace_back(w.text, w.length);
  return words;
}

std::vector<std::string> load_words(const std::string& text) {
  TestRun state_run;
  RunState& state = state_run.state;
  return load_words(text, state);
}

}  // namespace

TEST(WordListLineRule, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"plain lines", "apple\nbanana\n", {"apple", "banana"}},
      {"blank and white lines give the empty word", "a\n\n \t\nb\n", {"a", "", "", "b"}},
      {"a full stop anywhere drops the line", "Mr.\n3.14\nend.\nok\n", {"ok"}},
      {"leading white space stays, trailing goes", "  word \t\r\n", {"  word"}},
      {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without a line feed", "one\ntwo", {"one", "two"}},
      {"white space inside stays", "ice cream\n", {"ice cream"}},
      {"a zero byte ends the text of its line", std::string("ab\0.cd\nef\n", 10), {"ab", "ef"}},
      {"repeats keep their own index", "x\ny\nx\n", {"x", "y", "x"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(load_words(c.text), c.words) << c.name;
}

TEST(WordListLineRule, LongLinesAreReadIn4096ByteParts) {
  std::string exact(4096, 'a');
  EXPECT_EQ(load_words(exact + "\nz\n"), (std::vector<std::string>{exact, "", "z"}));
  std::string first(4096, 'b'), rest(904, 'c');
  EXPECT_EQ(load_words(first + rest + "\n"), (std::vector<std::string>{first, rest}));
  // Each part is tested for a full stop on its own.
  EXPECT_EQ(load_words(first + "c.c\n"), (std::vector<std::string>{first}));
  // The part boundary strips its own trailing white space.
  std::string spaced = std::string(4094, 'd') + "  ";
  EXPECT_EQ(load_words(spaced + "e \n"), (std::vector<std::string>{std::string(4094, 'd'), "e"}));
}

TEST(WordList, GrowsBy1000PastTheFirst26000AndSaysSoInVerbose) {
  std::string text;
  for (int i = 0; i < 27001; ++i) text += "w" + std::to_string(i) + "\n";
  CapturedState captured;
  captured.state.verbose = 1;
  FILE* file = memory_file(text);
  ASSERT_EQ(build_dictionary(captured.state, file, true, true, false), kStatusOk);
  std::fclose(file);
  EXPECT_EQ(captured.state.dictionary->word_list.capacity, 28000);
  EXPECT_EQ(captured.messages(),
            "Word list growing to 27000 entries.\n"
            "Word list growing to 28000 entries.\n"
            "27001 words in dictionary: 14 bits per word\n");
}

TEST(WordList, FastLoaderIsSilentAndKeepsEveryWord) {
  std::string text;
  for (int i = 0; i < 26001; ++i) text += "w" + std::to_string(i % 100) + "\n";
  TestRun state_run;
  RunState& state = state_run.state;
  std::vector<std::string> words = load_words(text, state);
  EXPECT_EQ(state.dictionary->word_count, 26001);
  EXPECT_EQ(words[26000], "w0");
  EXPECT_EQ(state.dictionary->word_list.capacity, 27000);
}

TEST(ComputeBitsPerWord, Table) {
  struct Case {
    int32_t words, bits;
  } cases[] = {{0, 1},     {1, 1},      {2, 1},      {4, 1},      {5, 2},      {8, 2},      {9, 3},
               {16, 3},    {17, 4},     {32, 4},     {1000, 9},   {1024, 9},   {1025, 10},  {16384, 13},
               {16385, 14}, {26000, 14}, {32768, 14}, {32769, 15}, {65536, 15}, {65537, 16}, {104334, 16},
               {INT32_MAX, 30}};
  for (const Case& c : cases) {
    TestRun state_run;
    RunState& state = state_run.state;
    state.dictionary->word_count = c.words;
    compute_bits_per_word(state);
    EXPECT_EQ(state.bits_per_word, c.bits) << c.words;
  }
}

TEST(ComputeBitsPerWord, VerboseSummary) {
  CapturedState captured;
  captured.state.verbose = 1;
  captured.state.dictionary->word_count = 25000;
  compute_bits_per_word(captured.state);
  EXPECT_EQ(captured.messages(), "25000 words in dictionary: 14 bits per word\n");
}

namespace {

// Writes straight through to the file, so that a full device fails the write itself.
int write_through(void* context, const char* bytes, size_t size) {
  FILE* file = static_cast<FILE*>(context);
  if (std::fwrite(bytes, 1, size, file) != size || std::fflush(file) != 0) return errno;
  return 0;
}

int write_list_to(RunState& state, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  int status = write_word_list(state, write_through, file, path.c_str());
  std::fclose(file);
  return status;
}

}  // namespace

TEST(WriteWordList, WritesOneWordPerLineAndReadsBackTheSame) {
  std::string dir = make_temp_dir();
  TestRun state_run;
  RunState& state = state_run.state;
  std::vector<std::string> words = load_words("alpha\n\n  spaced\nbeta\nalpha\n", state);
  std::string path = dir + "/list.txt";
  ASSERT_EQ(write_list_to(state, path), kStatusOk);
  EXPECT_EQ(read_file(path), "alpha\n\n  spaced\nbeta\nalpha\n");
  EXPECT_EQ(load_words(read_file(path)), words);
  remove_tree(dir);
}

// The driver opens the file (and reports a failure to open it); writing it is reported here.
TEST(WriteWordList, FailuresAreReported) {
  TestRun full_run;
  RunState& full = full_run.state;
  load_words("a\nb\n", full);
  EXPECT_EQ(write_list_to(full, "/dev/full"), kStatusFailure);
  EXPECT_EQ(full.failure, "Cannot write output dictionary file /dev/full: No space left on device\n");
}

TEST(LoadWordList, ReadErrorIsAFailureNotTheEnd) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.dictionary_name = "/tmp";
  FILE* folder = std::fopen("/tmp", "r");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(load_word_list(state, folder), kStatusFailure);
  EXPECT_EQ(state.failure, "Cannot read word list file /tmp: Is a directory\n");
  std::fclose(folder);
}

// Messages name a word's file line, which the line rule's word number no longer gives after a
// dropped line or a line long enough for several reads.
TEST(WordListLineRule, FileLineOfEachWord) {
  TestRun state_run;
  RunState& state = state_run.state;
  std::string text = "a\nMr. X\nb\n" + std::string(5000, 'c') + "\nd\n" + std::string(4096, 'e') + "\n3.14\n..\nf\ng";
  std::vector<std::string> words = load_words(text, state);
  ASSERT_EQ(words.size(), 9u);
  std::vector<int64_t> lines;
  for (int64_t i = 0; i < 9; ++i) lines.push_back(word_line(state.dictionary->reader, i));
  // a, b, two reads of the c line, d, the e line and the empty read of its line feed, f, g.
  EXPECT_EQ(lines, (std::vector<int64_t>{1, 3, 4, 4, 5, 6, 6, 9, 10}));
  TestRun plain_run;
  RunState& plain = plain_run.state;
  load_words("x\ny\nz\n", plain);
  EXPECT_EQ(word_line(plain.dictionary->reader, 2), 3);
}

// Word indices are 32-bit: the word after the last index is refused, never counted past it.
TEST(WordList, RefusesMoreWordsThanIndicesHold) {
  for (bool builder : {false, true}) {
    TestRun state_run;
    RunState& state = state_run.state;
    state.dictionary_name = "huge";
    state.dictionary->word_count = kMostWords - 2;
    FILE* file = memory_file("a\nb\nc\nd\n");
    int status = builder ? build_dictionary(state, file, false, true, false) : load_word_list(state, file);
    std::fclose(file);
    EXPECT_EQ(status, kStatusFailure) << builder;
    EXPECT_EQ(state.dictionary->word_count, kMostWords) << builder;
    EXPECT_EQ(state.failure, "Word list file huge has too many words: at most 2147483647 can be used.\n");
  }
}

// Tables are sized from the lines without a full stop (and one more for a last line without its
// line feed), whatever the 16-byte steps the count takes.
TEST(WordList, SizingCountsLinesWithoutFullStops) {
  uint32_t seed = 5;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    size_t length = static_cast<size_t>(round) * 3;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      unsigned pick = (seed >> 16) % 8;
      text += pick == 0 ? '\n' : pick == 1 ? '.' : 'x';
    }
    size_t expected = 1;
    bool dotted = false;
    for (char c : text) {
      if (c == '.') dotted = true;
      if (c != '\n') continue;
      if (!dotted) ++expected;
      dotted = false;
    }
    TestRun state_run;
    RunState& state = state_run.state;
    FILE* file = memory_file(text);
    ASSERT_EQ(read_dictionary_file(state, file), kStatusOk);
    std::fclose(file);
    EXPECT_EQ(count_lines(state.dictionary->reader), expected) << text;
  }
}

// More lines than a vector of entries can hold (537 million on a 32-bit machine) are refused with
// the word list's memory failure rather than a length_error that nothing catches.
TEST(CreateWordList, MoreEntriesThanTheMachineCanHoldAreAMemoryFailure) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.dictionary_name = "huge";
  EXPECT_EQ(create_word_list(state, SIZE_MAX), kStatusFailure);
  EXPECT_EQ(state.failure, "Cannot allocate memory for word list file huge.\n");
}
