// The encoder's output as a reader sees it: a stored cover text, the decoy word, empty input, the
// layout rules on many dictionaries, and the statistics of -V.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

// Gives e2e::read_layout the dictionary as a set; a word listed twice would collapse into one
// entry.
std::set<std::string> set_of(const std::vector<std::string>& words) { return {words.begin(), words.end()}; }

// Printed only when an expectation fails, so the message lists what the reader objected to and not
// just that it did.
std::string problems_of(const e2e::Layout& layout) { return ::testing::PrintToString(layout.problems); }

// ---------------------------------------------------------------------------------------------
// The layout reader itself: it must see each kind of fault, or the tests below prove nothing.

struct LayoutFault {
  const char* name;
  // A whole cover text: the decoy first, the count word last, the data words between them.
  std::string text;
  std::string problem;  // a part of a problem expected; "" for a text without fault
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be shown as the raw bytes of the struct. The other PrintTo
// functions below serve the same end.
void PrintTo(const LayoutFault& c, std::ostream* os) { *os << c.name; }

class LayoutReader : public ::testing::TestWithParam<LayoutFault> {};

// A text without fault must give an empty problem list. A faulty one must give at least one
// problem that contains the expected words; further problems are tolerated, since one fault may
// upset more than one rule.
TEST_P(LayoutReader, FindsTheFault) {
  const LayoutFault& c = GetParam();
  e2e::Layout layout = e2e::read_layout(c.text);
  if (c.problem.empty()) {
    EXPECT_TRUE(layout.problems.empty()) << problems_of(layout);
  } else {
    bool seen = false;
    // A substring match, so the cases need not repeat positions or words that the reader puts into
    // its messages.
    for (const std::string& problem : layout.problems) seen = seen || problem.find(c.problem) != std::string::npos;
    EXPECT_TRUE(seen) << problems_of(layout);
  }
}

// Each text breaks one rule, except the first. In LineBreaksDisagree "d" left a first line of 9
// columns, where it would have ended at column 11, so the length is at most 10; yet on the second
// line "i" ends at column 11. No length satisfies both. The name of a case becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutReader,
    ::testing::Values(
        LayoutFault{"WellFormed", "Apple banana.  Cherry, date\nelder!\n\nFig grape.\n", ""},
        LayoutFault{"CommaBeforeCapital", "Apple banana, Cherry grape.\n", "a comma before the capital"},
        LayoutFault{"SentenceMarkBeforeSmallLetter", "Apple banana.  cherry grape.\n", "a sentence mark before"},
        LayoutFault{"PunctuationBeforeCountWord", "Apple banana, grape.\n", "punctuation before the count word"},
        LayoutFault{"DecoyNotCapitalised", "apple banana grape.\n", "is not capitalised"},
        LayoutFault{"TwoSpacesWithoutMark", "Apple banana  cherry grape.\n", "two spaces without a sentence mark"},
        LayoutFault{"OneSpaceAfterMark", "Apple banana. Cherry grape.\n", "a sentence mark without its space"},
        LayoutFault{"NoClosingFullStop", "Apple banana grape\n", "does not end with"},
        LayoutFault{"SpaceBeforeParagraph", "Apple banana. \n\nCherry grape.\n", "a space before the paragraph break"},
        LayoutFault{"ParagraphWithoutMark", "Apple banana\n\nCherry grape.\n", "a paragraph break without a sentence mark"},
        LayoutFault{"TwoEmptyLines", "Apple banana.\n\n\nCherry grape.\n", "does not stand between"},
        LayoutFault{"OtherCharacter", "Apple banana; cherry grape.\n", "the character"},
        LayoutFault{"LineBreaksDisagree", "Apple b c\nd e f g h i grape.\n", "no line length agrees"}),
    [](const ::testing::TestParamInfo<LayoutFault>& info) { return std::string(info.param.name); });

// Shares the name of the fixture above without a clash: the parameterised tests are registered as
// Cases/LayoutReader, this one as plain LayoutReader.
TEST(LayoutReader, BoundsTheLineLengthByTheBreaks) {
  // "elder" left the first line: 27 characters and 5 reach 30; "date" ends at column 27.
  e2e::Layout layout = e2e::read_layout("Apple banana.  Cherry, date\nelder!\n\nFig grape.\n");
  // The length cannot be smaller, or "date" would have moved to the next line.
  EXPECT_EQ(layout.lowest_line_length, 27);
  // With a length of 33 "elder" would have stayed: 27 columns, a space and 5 letters end at column
  // 33.
  EXPECT_EQ(layout.highest_line_length, 32);
  EXPECT_EQ(layout.decoy, "Apple");
  EXPECT_EQ(layout.count_word, "grape");
  // Seven words stand in the text; the decoy and the count word carry no data and are left out.
  EXPECT_EQ(layout.data_words, 5u);
  // The mark after "banana" and the one after "elder"; the full stop that closes the text is not
  // counted.
  EXPECT_EQ(layout.sentence_marks, 2u);
  EXPECT_EQ(layout.commas, 1u);
  EXPECT_EQ(layout.paragraphs, 2u);
}

// ---------------------------------------------------------------------------------------------
// A stored cover text. Its words all have five letters, so the decoy, which the clock picks,
// never moves a line break; the stored text has the decoy masked.

const std::string kGoldenData = std::string("Attack at dawn, by the old mill. Bring the maps!\n") +
                                std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16) +
                                "\xFF\xFE\x7F\x80";

// Compares with the stored text first, then checks the same output by the layout rules and by
// decoding it, so a renewed stored file that breaks the rules still fails.
TEST(EncoderOutput, MatchesTheStoredCoverText) {
  Scratch scratch;
  // 48 words give 5 bits per word, the frame size that the count of 111 below rests on. Other
  // arguments here would also make the stored text stale.
  std::vector<std::string> words = e2e::equal_length_words(48, 5, 4);
  scratch.write("dict", e2e::word_list_text(words));
  scratch.write("data", kGoldenData);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-L", "30", "-F", "dict", "data"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string stored = read_file(std::string(VERBIT_TEST_DATA) + "/e2e/golden_cover.txt");
  // Ends the test here if the stored text came back empty, instead of reporting a long mismatch on
  // the next line.
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(e2e::mask_decoy(result.out), stored);

  // 69 bytes are 552 bits: 111 frames of 5 bits, the last holding 2, then the count word.
  e2e::Layout layout = e2e::read_layout(result.out, set_of(words));
  EXPECT_TRUE(layout.problems.empty()) << problems_of(layout);
  EXPECT_EQ(layout.data_words, 111u);
  // Laying the words out again at length 30 must give the same bytes, which checks marks and
  // breaks without the stored file.
  EXPECT_EQ(result.out, e2e::lay_out(e2e::cover_words(result.out), 30));
  // The breaks allow a range of lengths, not one; the length asked for must lie within it.
  EXPECT_LE(layout.lowest_line_length, 30);
  EXPECT_GE(layout.highest_line_length, 30);
  scratch.write("cover", result.out);
  // Decodes the text with its real decoy, not the masked one. The data holds a zero byte and bytes
  // above 0x7F, so this also shows that they survive the round trip.
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "dict", "cover"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, kGoldenData);
}

// Equal word lengths keep the line breaks in place whatever decoy is picked, so the two outputs
// can be compared byte for byte once the decoy is masked.
TEST(EncoderOutput, TwoRunsDifferOnlyInTheDecoyWhichTheClockPicks) {
  Scratch scratch;
  std::vector<std::string> words = e2e::equal_length_words(1000, 6, 7);
  scratch.write("dict", e2e::word_list_text(words));
  scratch.write("data", random_bytes(5000, 17));
  // Read before the first run and again after the second: the second in which either run asked the
  // clock must lie between the two, ends included.
  long before = static_cast<long>(std::time(nullptr));
  ProcessResult first = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "dict", "data"});
  ProcessResult second = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "dict", "data"});
  long after = static_cast<long>(std::time(nullptr));
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(e2e::mask_decoy(first.out), e2e::mask_decoy(second.out));
  // The decoy is the word whose index is the clock's seconds modulo the number of words.
  for (const ProcessResult* run : {&first, &second}) {
    std::string decoy = e2e::read_layout(run->out).decoy;
    bool from_clock = false;
    // If before is 1700000567 and after is 1700000568, words 567 and 568 are both accepted. Trying
    // each second keeps the test steady when a run crosses from one second to the next.
    for (long t = before; t <= after; ++t) {
      // The 1000 must equal the number of words made for the dictionary above, or the index no
      // longer matches the encoder's.
      std::string word = words[static_cast<size_t>(t % 1000)];
      // The decoy opens the text and is shown with a capital, so the dictionary word gets the same
      // change before the comparison: 'a' is 97 and 'A' is 65.
      if (word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
      from_clock = from_clock || word == decoy;
    }
    EXPECT_TRUE(from_clock) << decoy;
  }
}

// ---------------------------------------------------------------------------------------------
// The decoy's first byte: lowercase letters, ASCII and Latin-1, become capitals; nothing else
// changes.

struct DecoyCase {
  const char* name;
  // The byte as it stands in the dictionary; unsigned, so that Latin-1 values such as 0xE0 stay
  // positive.
  unsigned char first;
  // The byte expected at the start of the cover text.
  unsigned char shown;
};

void PrintTo(const DecoyCase& c, std::ostream* os) { *os << c.name; }

class DecoyWord : public ::testing::TestWithParam<DecoyCase> {};

// The clock decides which word becomes the decoy, so the test makes the choice harmless: both
// words start with the byte under test, and either may open the output.
TEST_P(DecoyWord, HasItsFirstByteCapitalised) {
  const DecoyCase& c = GetParam();
  Scratch scratch;
  std::string first(1, static_cast<char>(c.first));
  // Two words, as the encoder refuses a smaller dictionary, with different endings, as it refuses
  // a repeated word.
  scratch.write("dict", e2e::word_list_text({first + "ab", first + "cd"}));
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "dict"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string shown(1, static_cast<char>(c.shown));
  // rfind with position 0 matches only at the start of the output. The space after the word makes
  // sure that the whole decoy is there, with nothing changed after its first byte.
  EXPECT_TRUE(result.out.rfind(shown + "ab ", 0) == 0 || result.out.rfind(shown + "cd ", 0) == 0) << result.out;
}

// A small Latin-1 letter lies 0x20 above its capital: 0xE9 becomes 0xC9. Three bytes guard the
// edges of that rule: 0xDF and 0xFF have no capital in Latin-1, and 0xF7 is the division sign,
// which would turn into the multiplication sign 0xD7.
INSTANTIATE_TEST_SUITE_P(Cases, DecoyWord,
                         ::testing::Values(DecoyCase{"AsciiSmall", 'q', 'Q'}, DecoyCase{"AsciiCapital", 'Q', 'Q'},
                                           DecoyCase{"Digit", '7', '7'}, DecoyCase{"Apostrophe", '\'', '\''},
                                           DecoyCase{"LatinSmallAGrave", 0xE0, 0xC0},
                                           DecoyCase{"LatinSmallEAcute", 0xE9, 0xC9},
                                           DecoyCase{"LatinSmallODiaeresis", 0xF6, 0xD6},
                                           DecoyCase{"LatinSmallOSlash", 0xF8, 0xD8},
                                           DecoyCase{"LatinSmallThorn", 0xFE, 0xDE},
                                           DecoyCase{"SharpS", 0xDF, 0xDF}, DecoyCase{"YDiaeresis", 0xFF, 0xFF},
                                           DecoyCase{"DivisionSign", 0xF7, 0xF7},
                                           DecoyCase{"LatinCapitalEAcute", 0xC9, 0xC9},
                                           DecoyCase{"Copyright", 0xA9, 0xA9}),
                         [](const ::testing::TestParamInfo<DecoyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Empty input: the decoy and the count word, on one line when they fit.

struct EmptyInputCase {
  const char* name;
  // Kept as text because it goes straight onto the command line after -L.
  std::string line_length;
  size_t lines;
};

void PrintTo(const EmptyInputCase& c, std::ostream* os) { *os << c.name; }

class EmptyInput : public ::testing::TestWithParam<EmptyInputCase> {};

TEST_P(EmptyInput, GivesDecoyAndCountWordAndDecodesToNothing) {
  const EmptyInputCase& c = GetParam();
  Scratch scratch;
  std::vector<std::string> words = e2e::equal_length_words(48, 5, 4);
  scratch.write("dict", e2e::word_list_text(words));
  scratch.write("empty", "");
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-L", c.line_length, "-F", "dict", "empty"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  e2e::Layout layout = e2e::read_layout(result.out, set_of(words));
  EXPECT_TRUE(layout.problems.empty()) << problems_of(layout);
  EXPECT_EQ(layout.data_words, 0u);
  EXPECT_EQ(layout.lines.size(), c.lines) << result.out;
  EXPECT_EQ(result.out.size(), 13u);  // two words of five letters, a space or a line feed, ".\n"
  // Hands the cover text over on standard input, so no file is written for it.
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "dict"}, result.out);
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(back.out, "");
}

// Two words of five letters and a space end at column 11, so length 11 keeps them on one line and
// length 10 sends the count word to the next; the closing full stop does not count. At length 1
// even the decoy is too long, yet it is still written, alone on its line.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyInput,
                         ::testing::Values(EmptyInputCase{"DefaultLength", "65", 1}, EmptyInputCase{"JustFits", "11", 1},
                                           EmptyInputCase{"ReachesTheLength", "10", 2},
                                           EmptyInputCase{"LengthOne", "1", 2}),
                         [](const ::testing::TestParamInfo<EmptyInputCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The layout rules hold on every kind of dictionary, including words longer than a line.

// Word lists are made when a test runs, not when the program starts: every test runs in a
// process of its own.
using WordsMaker = std::vector<std::string> (*)();

struct LayoutCase {
  const char* name;
  WordsMaker words;  // nullptr: the system word list
  // True: the words are hidden in prose and read with -T. False: one word per line, read with -F.
  bool text_mode;
  long line_length;
  size_t data_size;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> words_up_to_forty_letters() {
  std::vector<std::string> words = e2e::generated_words(300, 23);
  // Every third word grows by 10 to 40 copies of one letter: word 30 gains 10 + 30 = 40 times 'e'.
  // The other words keep their length, so long and short words mix in one text.
  for (size_t i = 0; i < words.size(); i += 3) words[i] += std::string(10 + i % 31, static_cast<char>('a' + i % 26));
  return words;
}

std::vector<std::string> latin1_capital_words() {
  // Half of the words start with a Latin-1 capital, which counts as a capital for sentences.
  std::vector<std::string> words = e2e::equal_length_words(200, 4, 0);
  // The remainder runs from 0 to 22, so the byte runs from 0xC0 to 0xD6 and stops short of 0xD7,
  // the multiplication sign, which is no letter. The changed words have five bytes and the others
  // four, so the two halves cannot collide.
  for (size_t i = 0; i < words.size(); i += 2) words[i] = static_cast<char>(0xC0 + i % 23) + words[i];
  return words;
}

class EncoderLayout : public ::testing::TestWithParam<LayoutCase> {};

// Reads the output back in three ways: the reader's rules, a second layout of the same words, and
// the decoder. The word count is worked out from the dictionary size alone.
TEST_P(EncoderLayout, FollowsTheRulesAndDecodesBack) {
  const LayoutCase& c = GetParam();
  Scratch scratch;
  std::vector<std::string> words = c.words == nullptr ? e2e::system_words() : c.words();
  ASSERT_FALSE(words.empty());
  // The system list is used where it lies; a list made by the case is first written to the scratch
  // folder.
  std::string dictionary = c.words == nullptr ? e2e::kSystemWords
                                              : scratch.write("dict", c.text_mode ? e2e::prose_from(words, 5)
                                                                                  : e2e::word_list_text(words));
  const std::string option = c.text_mode ? "-T" : "-F";
  scratch.write("data", random_bytes(c.data_size, 29));
  ProcessResult result =
      e2e::run_verbit_in(scratch.dir(), {"-E", "-L", std::to_string(c.line_length), option, dictionary, "data"});
  ASSERT_EQ(result.status, 0) << result.err;
  e2e::Layout layout = e2e::read_layout(result.out, set_of(words));
  EXPECT_TRUE(layout.problems.empty()) << problems_of(layout);
  EXPECT_LE(layout.lowest_line_length, c.line_length);
  EXPECT_GE(layout.highest_line_length, c.line_length);
  // This and the next two lines make sure that the text has marks, commas and paragraphs at all;
  // otherwise the rules about them would hold for want of anything to check.
  EXPECT_GT(layout.sentence_marks, 0u);
  EXPECT_GT(layout.commas, 0u);
  EXPECT_GT(layout.paragraphs, 1u);
  size_t bits = e2e::bits_per_word_for(static_cast<long>(words.size()));
  // Rounds up, as a last frame that is only partly filled still takes a word: 10000 bytes in
  // frames of 11 bits are 80000 / 11, so 7273 words.
  EXPECT_EQ(layout.data_words, (c.data_size * 8 + bits - 1) / bits);
  // Every mark, paragraph and line break is the one the style stream gives for these words.
  EXPECT_TRUE(result.out == e2e::lay_out(e2e::cover_words(result.out), c.line_length));
  scratch.write("cover", result.out);
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", option, dictionary, "cover"});
  EXPECT_EQ(back.status, 0) << back.err;
  // Compared inside EXPECT_TRUE, so that a failure does not print thousands of random bytes.
  EXPECT_TRUE(back.out == scratch.read("data"));
}

// The lambdas capture nothing, which lets them convert to the plain function pointer WordsMaker;
// one with a capture would not compile.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderLayout,
    ::testing::Values(LayoutCase{"GeneratedList", [] { return e2e::generated_words(26000, 11); }, false, 65, 20000},
                      LayoutCase{"SystemList", nullptr, false, 65, 20000},
                      LayoutCase{"SystemListShortLines", nullptr, false, 12, 5000},
                      LayoutCase{"WordsLongerThanTheLine", words_up_to_forty_letters, false, 20, 3000},
                      LayoutCase{"LatinCapitals", latin1_capital_words, false, 50, 3000},
                      LayoutCase{"Prose", [] { return e2e::generated_words(3000, 13); }, true, 72, 10000}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(EncoderLayout, WordsLongerThanTheLineStandAlone) {
  Scratch scratch;
  std::vector<std::string> words = words_up_to_forty_letters();
  scratch.write("dict", e2e::word_list_text(words));
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-L", "20", "-F", "dict"}, random_bytes(3000, 31));
  ASSERT_EQ(result.status, 0) << result.err;
  e2e::Layout layout = e2e::read_layout(result.out);
  size_t long_lines = 0;
  for (const std::vector<std::string>& line : layout.lines) {
    for (const std::string& word : line) {
      // At length 20 such a word fills the line by itself: after even one letter and a space it
      // would end at column 22, and nothing can follow it either. Only a line with a second word
      // is a failure.
      if (word.size() >= 20 && line.size() > 1) {
        ADD_FAILURE() << "a word of " << word.size() << " letters shares its line";
      }
      // Counted so that the test cannot pass on a text in which no long word turned up.
      if (word.size() >= 20) ++long_lines;
    }
  }
  EXPECT_GT(long_lines, 0u);
}

// ---------------------------------------------------------------------------------------------
// -V: the dictionary summary, the last frame and the amount of data, on standard error.

struct VerboseCase {
  const char* name;
  WordsMaker words;
  bool text_mode;
  size_t data_size;
  // The whole of standard error, compared exactly, so the order of the messages counts too.
  std::string messages;
};

void PrintTo(const VerboseCase& c, std::ostream* os) { *os << c.name; }

class EncoderVerbose : public ::testing::TestWithParam<VerboseCase> {};

TEST_P(EncoderVerbose, ReportsTheDictionaryTheLastFrameAndTheOutput) {
  const VerboseCase& c = GetParam();
  Scratch scratch;
  std::vector<std::string> words = c.words();
  scratch.write("dict", c.text_mode ? e2e::prose_from(words, 3) : e2e::word_list_text(words));
  scratch.write("data", random_bytes(c.data_size, 37));
  ProcessResult result =
      e2e::run_verbit_in(scratch.dir(), {"-V", "-E", c.text_mode ? "-T" : "-F", "dict", "data", "cover"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The cover text goes to the named file, so standard output must stay empty even with -V.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.messages);
  // Without -V nothing is said.
  ProcessResult quiet = e2e::run_verbit_in(scratch.dir(), {"-E", c.text_mode ? "-T" : "-F", "dict", "data", "quiet"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // and the words after the decoy are the same.
  std::vector<std::string> quiet_words = e2e::cover_words(scratch.read("quiet"));
  std::vector<std::string> verbose_words = e2e::cover_words(scratch.read("cover"));
  // Both lists must hold a word before their first one is erased; erasing from an empty vector is
  // undefined.
  ASSERT_FALSE(quiet_words.empty());
  ASSERT_FALSE(verbose_words.empty());
  // The two runs may fall in different seconds and so pick different decoys; only the words after
  // it can be compared.
  quiet_words.erase(quiet_words.begin());
  verbose_words.erase(verbose_words.begin());
  EXPECT_EQ(quiet_words, verbose_words);
}

// The last frame holds what is left over: 8 bits in frames of 5 leave 3, and 8000 in frames of 11
// leave 3 after 727 full ones. When nothing is left over the frame counts as full, so 40 bits
// report 5 and not 0. PowerOfTwo pins an edge: 1024 words give 9 bits, not 10. In ListGrows 26001
// words make the list grow once, to 27000, which adds a message before the summary.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderVerbose,
    ::testing::Values(
        VerboseCase{"EmptyInput", [] { return e2e::equal_length_words(48, 5, 4); }, false, 0,
                    "48 words in dictionary: 5 bits per word\n"
                    "0 bits of data in last 5 bit frame.\n"
                    "Output: 0 bits, 0 bytes.\n"},
        VerboseCase{"OneByte", [] { return e2e::equal_length_words(48, 5, 4); }, false, 1,
                    "48 words in dictionary: 5 bits per word\n"
                    "3 bits of data in last 5 bit frame.\n"
                    "Output: 8 bits, 1 bytes.\n"},
        VerboseCase{"LastFrameFull", [] { return e2e::equal_length_words(48, 5, 4); }, false, 5,
                    "48 words in dictionary: 5 bits per word\n"
                    "5 bits of data in last 5 bit frame.\n"
                    "Output: 40 bits, 5 bytes.\n"},
        VerboseCase{"ThreeWords", [] { return std::vector<std::string>{"one", "two", "three"}; }, false, 2,
                    "3 words in dictionary: 1 bits per word\n"
                    "1 bits of data in last 1 bit frame.\n"
                    "Output: 16 bits, 2 bytes.\n"},
        VerboseCase{"PowerOfTwo", [] { return e2e::generated_words(1024, 19); }, false, 10,
                    "1024 words in dictionary: 9 bits per word\n"
                    "8 bits of data in last 9 bit frame.\n"
                    "Output: 80 bits, 10 bytes.\n"},
        VerboseCase{"ListGrows", [] { return e2e::generated_words(26001, 19); }, false, 3,
                    "Word list growing to 27000 entries.\n"
                    "26001 words in dictionary: 14 bits per word\n"
                    "10 bits of data in last 14 bit frame.\n"
                    "Output: 24 bits, 3 bytes.\n"},
        VerboseCase{"Prose", [] { return e2e::generated_words(3000, 13); }, true, 1000,
                    "3000 words in dictionary: 11 bits per word\n"
                    "3 bits of data in last 11 bit frame.\n"
                    "Output: 8000 bits, 1000 bytes.\n"}),
    [](const ::testing::TestParamInfo<VerboseCase>& info) { return std::string(info.param.name); });

}  // namespace
