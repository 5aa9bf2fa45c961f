// Dictionaries as -W writes them out: words taken from prose, word-list lines, and the warnings
// that -V gives for words that would damage a cover text.
#include <gtest/gtest.h>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

// ---------------------------------------------------------------------------------------------
// Words taken from prose (-T): letters, with digits and inner apostrophes; repeats dropped.

struct ProseCase {
  // Becomes the last part of the test's name through the lambda at the end of the instantiation,
  // so it must be unique in the suite and made of ASCII letters, digits or underscores.
  const char* name;
  // Written to the input file byte for byte, so a case decides itself whether the last line ends
  // in a line feed and whether the bytes are Latin-1 or UTF-8.
  std::string prose;
  // The full vocabulary expected, in order of first appearance; a word listed twice here could not
  // match, since repeats are dropped.
  std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case would be printed as a dump of the object's raw bytes.
void PrintTo(const ProseCase& c, std::ostream* os) { *os << c.name; }

class ProseWords : public ::testing::TestWithParam<ProseCase> {};

TEST_P(ProseWords, AreWrittenOnePerLineInOrderOfFirstAppearance) {
  const ProseCase& c = GetParam();
  Scratch scratch;
  scratch.write("prose", c.prose);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-T", "prose", "-W", "list"});
  EXPECT_EQ(result.status, 0);
  // Without -V a run that only writes a list is silent on both streams; the vocabulary goes to the
  // named file alone.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // Comparing the whole file checks the spelling, the order, the dropped repeats and the absence
  // of extra words in one step.
  EXPECT_EQ(scratch.read("list"), e2e::word_list_text(c.words));
}

// Digits count only after a letter: "abc123" stays whole, "123abc" loses its digits, and
// "4o'clock" becomes a repeat of "o'clock". The read limit follows from the padding: 4090 spaces
// leave room for 6 letters, so "abcdefghij" splits into "abcdef" and "ghij"; after 4093 spaces
// "abc" fills the read, and "12de" starts afresh and gives "de". Literals such as "\xDF" "e" are
// split because a hex escape would otherwise take the following letter e as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProseWords,
    ::testing::Values(
        ProseCase{"Contraction", "don't\n", {"don't"}},
        ProseCase{"SeveralApostrophes", "rock'n'roll\n", {"rock'n'roll"}},
        ProseCase{"TrailingApostrophe", "dogs'\n", {"dogs"}},
        ProseCase{"LeadingApostrophe", "'tis\n", {"tis"}},
        ProseCase{"TwoApostrophesInARow", "can''t\n", {"can", "t"}},
        ProseCase{"DigitsInside", "abc123\n", {"abc123"}},
        ProseCase{"DigitsFirst", "123abc\n", {"abc"}},
        ProseCase{"Hyphen", "x-ray\n", {"x", "ray"}},
        ProseCase{"Abbreviation", "e.g.\n", {"e", "g"}},
        ProseCase{"Latin1Diaeresis", "na\xEFve\n", {"na\xEFve"}},
        ProseCase{"Latin1SharpS", "Stra\xDF" "e\n", {"Stra\xDF" "e"}},
        // A file in UTF-8 is read a character at a time; with a stray Latin-1 byte, byte by byte,
        // and then 0xC3 is a letter and 0xA9 is not, so the word ends there.
        ProseCase{"Utf8EAcute", "caf\xC3\xA9s\n", {"caf\xC3\xA9s"}},
        ProseCase{"Utf8BesideLatin1", "caf\xC3\xA9s na\xEFve\n", {"caf\xC3", "s", "na\xEFve"}},
        // Latin-1 and UTF-8 lines in one file: read byte by byte, as they always were.
        ProseCase{"MixedLines", "\xAB Il est all\xE9 \xBB, dit l'\xE9l\xE8ve.\nDie Stra\xC3\x9F" "e f\xC3\xBChrt.\nna\xEFve\n",
                  {"Il", "est", "all\xE9", "dit", "l'\xE9l\xE8ve", "Die", "Stra\xC3", "e", "f\xC3", "hrt", "na\xEFve"}},
        ProseCase{"NonLettersOfLatin1", "a\xD7" "b\xF7" "c\xA0" "d\x80" "e\xBF" "f\n", {"a", "b", "c", "d", "e", "f"}},
        ProseCase{"CaseIsKept", "The the THE the The\n", {"The", "the", "THE"}},
        ProseCase{"RepeatsDropped", "b a b c a\n", {"b", "a", "c"}},
        ProseCase{"RepeatAfterDigits", "o'clock 4o'clock\n", {"o'clock"}},
        ProseCase{"LinesInOrder", "first line\nsecond line first\n", {"first", "line", "second"}},
        ProseCase{"LineWithoutLetters", "12 34 -- !!\n\n  \nword\n", {"word"}},
        ProseCase{"LastLineWithoutLineFeed", "one\nlast", {"one", "last"}},
        ProseCase{"WhiteSpaceAndCarriageReturns", "one\ttwo\r\nthree\r\n", {"one", "two", "three"}},
        ProseCase{"Punctuation", "\"Well,\" (she said) [twice]; {then}: stop!\n", {"Well", "she", "said", "twice", "then", "stop"}},
        // A line is read 4096 bytes at a time: a word across that limit comes out in two parts,
        // and digits or apostrophes at the start of the second part are skipped.
        ProseCase{"WordAcrossTheReadLimit", std::string(4090, ' ') + "abcdefghij\n", {"abcdef", "ghij"}},
        ProseCase{"DigitsAcrossTheReadLimit", std::string(4093, ' ') + "abc12de\n", {"abc", "de"}}),
    [](const ::testing::TestParamInfo<ProseCase>& info) { return std::string(info.param.name); });

// The prose has six words, of which the second "pepper" and the second "Salt" are dropped before
// the -V checks could report them as duplicates. "Salt" and "salt" differ in case and both stay,
// which makes four.
TEST(ProseWords, VerboseChecksStaySilent) {
  Scratch scratch;
  scratch.write("prose", "Salt, pepper; salt and pepper. Salt!\n");
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-V", "-T", "prose", "-W", "list"});
  EXPECT_EQ(result.status, 0);
  // Four words give 1 bit, not 2: the widths expected in these tests fit the largest power of two
  // strictly below the word count, with 1 as the minimum. So 3 and 4 words give 1 bit, 26000 give
  // 14 (16384 is below, 32768 above).
  EXPECT_EQ(result.err, "4 words in dictionary: 1 bits per word\n");
  EXPECT_EQ(scratch.read("list"), e2e::word_list_text({"Salt", "pepper", "salt", "and"}));
}

// A larger run of the same rule. It relies on prose_from using every word of the vocabulary and
// bringing each in for the first time in vocabulary order; a change to that helper would break the
// comparison, not the program.
TEST(ProseWords, GeneratedProseGivesItsVocabulary) {
  Scratch scratch;
  std::vector<std::string> vocabulary = e2e::generated_words(5000, 103);
  scratch.write("prose", e2e::prose_from(vocabulary, 104));
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-T", "prose", "-W", "list"});
  EXPECT_EQ(result.status, 0) << result.err;
  // EXPECT_TRUE on a comparison, instead of EXPECT_EQ, keeps a failure from printing two lists of
  // 5000 words.
  EXPECT_TRUE(scratch.read("list") == e2e::word_list_text(vocabulary));
}

// ---------------------------------------------------------------------------------------------
// Word-list lines as -W writes them back: a line with a full stop gives no word, trailing white
// space goes, everything else stays.

struct LineCase {
  const char* name;
  std::string file;
  // The complete list file expected, with a line feed after each word even where the input's last
  // line has none.
  std::string written;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WordListLines : public ::testing::TestWithParam<LineCase> {};

// Runs without -V, so repeated and empty words pass through with no warning; the same kinds of
// word are reported in the VerboseCheck cases.
TEST_P(WordListLines, AreWrittenBackByTheLineRule) {
  const LineCase& c = GetParam();
  Scratch scratch;
  scratch.write("dict", c.file);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-F", "dict", "-W", "list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // PrintToString shows line feeds and other control bytes as escapes, so a difference in white
  // space can be seen in the failure message.
  EXPECT_TRUE(scratch.read("list") == c.written) << ::testing::PrintToString(scratch.read("list"));
}

// Only trailing white space goes: "  two spaces \t\r" keeps its two leading spaces. A line of
// exactly 4096 bytes uses up one read, so its line feed is read alone and gives an extra empty
// word, hence two line feeds in the result. A line of 5000 bytes becomes two words, of 4096 and
// 904 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordListLines,
    ::testing::Values(
        LineCase{"Plain", "alpha\nbeta\n", "alpha\nbeta\n"},
        LineCase{"FullStopDropsTheLine", "alpha\nMr. Smith\n3.14\nbeta\n.\n", "alpha\nbeta\n"},
        LineCase{"TrailingWhiteSpaceGoes", "  two spaces \t\r\nword\r\n", "  two spaces\nword\n"},
        LineCase{"BlankLinesGiveEmptyWords", "a\n\n \t\nb\n", "a\n\n\nb\n"},
        LineCase{"LastLineWithoutLineFeed", "a\nlast", "a\nlast\n"},
        LineCase{"RepeatsKept", "a\nb\na\n", "a\nb\na\n"},
        LineCase{"LineOfTheReadLimit", std::string(4096, 'x') + "\n", std::string(4096, 'x') + "\n\n"},
        LineCase{"LineBeyondTheReadLimit", std::string(5000, 'y') + "\n",
                 std::string(4096, 'y') + "\n" + std::string(904, 'y') + "\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Writing a list succeeds even with a dictionary of no words or one word. The first run has no -V
// and so prints no count; the second shows that a single word is still given the minimum of 1 bit.
TEST(WordListLines, TooFewWordsAreStillWritten) {
  Scratch scratch;
  scratch.write("none", "");
  scratch.write("one", "lonely\n");
  ProcessResult none = e2e::run_verbit_in(scratch.dir(), {"-F", "none", "-W", "list0"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "");
  // Tells a list file that was created empty from one that was not created, which the comparison
  // of contents alone might not do.
  ASSERT_TRUE(scratch.exists("list0"));
  EXPECT_EQ(scratch.read("list0"), "");
  ProcessResult one = e2e::run_verbit_in(scratch.dir(), {"-V", "-F", "one", "-W", "list1"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "1 words in dictionary: 1 bits per word\n");
  EXPECT_EQ(scratch.read("list1"), "lonely\n");
}

// ---------------------------------------------------------------------------------------------
// -V on a word list: every word that would damage a cover text is reported, in a fixed order,
// and the load goes on.

struct CheckCase {
  const char* name;
  std::string file;
  // All of standard error in the order printed, with the word count as the last line because it
  // comes after loading.
  std::string messages;
  bool after_many_words = false;  // the file follows 26000 distinct words, made when the test runs
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The words the line rule gives, written back one per line.
std::string written_back(const std::string& file) {
  // This restates the line rule apart from the program, so both must agree. It leaves out the
  // split at 4096 bytes, so a case checked with it needs shorter lines.
  std::string written;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    // A last line without a line feed runs to the end of the file.
    size_t stop = end == std::string::npos ? file.size() : end;
    std::string line = file.substr(at, stop - at);
    // Moved on before the full stop test, because the continue there would otherwise repeat the
    // same line forever. After a final line feed this equals the file size and the loop ends, so
    // no extra empty word appears.
    at = stop + 1;
    if (line.find('.') != std::string::npos) continue;
    while (!line.empty() && (line.back() == ' ' || (line.back() >= '\t' && line.back() <= '\r'))) line.pop_back();
    // A line that was blank or became empty still adds its line feed: it counts as an empty word.
    written += line + "\n";
  }
  return written;
}

// 26000 words just fill the list: loading them brings no growing message, and the next word makes
// it grow to 27000. With another count here the cases that expect growth would fail. The arguments
// 26000 and 55 are also tied to first_of_many_words, which must yield the first word of this list.
std::string many_words() { return e2e::word_list_text(e2e::generated_words(26000, 55)); }

// The first of those words, found without making all of them.
std::string first_of_many_words() { return e2e::generated_words(1, 55)[0]; }

class VerboseCheck : public ::testing::TestWithParam<CheckCase> {};

// The messages are warnings only: the status stays 0, and the reported words are still written to
// the list.
TEST_P(VerboseCheck, ReportsEveryProblemInOrder) {
  const CheckCase& c = GetParam();
  Scratch scratch;
  // The generated words go first so that the case's own line is word 26001, the one that triggers
  // growth. Building them here keeps that work out of test registration, where the case values are
  // made.
  const std::string file = c.after_many_words ? many_words() + c.file : c.file;
  scratch.write("dict", file);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-V", "-F", "dict", "-W", "list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.messages);
  EXPECT_TRUE(scratch.read("list") == written_back(file));
}

// For each word the duplicates come first, then delimiters in the order of the set, then white
// space in byte order. A repeat is reported once for each earlier copy, so three "apple" give 0 +
// 1 + 2 = 3 messages. A delimiter is reported once per entry in the set, not per occurrence: two
// spaces give one such message but two for white space, and the backtick, which the set holds
// twice, gives two. A tab is white space but no delimiter.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerboseCheck,
    ::testing::Values(
        CheckCase{"Clean", "alpha\nbeta\ngamma\n", "3 words in dictionary: 1 bits per word\n"},
        CheckCase{"Repeats", "apple\nbanana\napple\napple\n",
                  "Disaster!!  Word apple duplicated in dictionary.\n"
                  "Disaster!!  Word apple duplicated in dictionary.\n"
                  "Disaster!!  Word apple duplicated in dictionary.\n"
                  "4 words in dictionary: 1 bits per word\n"},
        CheckCase{"Comma", "salt,pepper\nsugar\n",
                  "Disaster!!  Word \"salt,pepper\" contains delimiter character \",\".\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"BacktickTwiceAroundSemicolon", "x`y;z\nplain\n",
                  "Disaster!!  Word \"x`y;z\" contains delimiter character \"`\".\n"
                  "Disaster!!  Word \"x`y;z\" contains delimiter character \";\".\n"
                  "Disaster!!  Word \"x`y;z\" contains delimiter character \"`\".\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"EveryDelimiterInTheSetsOrder", "}{][)(,:;`\"!?z\nplain\n",
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"?\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"!\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"\"\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"`\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \";\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \":\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \",\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"(\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \")\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"`\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"[\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"]\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"{\".\n"
                  "Disaster!!  Word \"}{][)(,:;`\"!?z\" contains delimiter character \"}\".\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"SpaceInside", "ice cream\nfudge\n",
                  "Disaster!!  Word \"ice cream\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"ice cream\" contains white space character 0x20.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"LeadingSpaces", "  lead\nx\n",
                  "Disaster!!  Word \"  lead\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"  lead\" contains white space character 0x20.\n"
                  "Disaster!!  Word \"  lead\" contains white space character 0x20.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        // Control bytes are shown as \xHH inside the quoted word; the hex of the message stays.
        CheckCase{"TabInside", "ice\tcream\nfudge\n",
                  "Disaster!!  Word \"ice\\x09cream\" contains white space character 0x9.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"CarriageReturnInside", "a\rb\nc\n",
                  "Disaster!!  Word \"a\\x0Db\" contains delimiter character \"\\x0D\".\n"
                  "Disaster!!  Word \"a\\x0Db\" contains white space character 0xD.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"OtherWhiteSpaceInByteOrder", "a\x0C" "b\x0B" "c\nd\n",
                  "Disaster!!  Word \"a\\x0Cb\\x0Bc\" contains white space character 0xC.\n"
                  "Disaster!!  Word \"a\\x0Cb\\x0Bc\" contains white space character 0xB.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"EscapeAndDelete", "ab\x1B[0m\x7F\nok\n",
                  "Disaster!!  Word \"ab\\x1B[0m\\x7F\" contains delimiter character \"[\".\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"Latin1ShownAsItIs", "caf\xE9 noir\nlait\n",
                  "Disaster!!  Word \"caf\xE9 noir\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"caf\xE9 noir\" contains white space character 0x20.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"RepeatThenDelimiterThenWhiteSpace", "a b\na b\n",
                  "Disaster!!  Word \"a b\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"a b\" contains white space character 0x20.\n"
                  "Disaster!!  Word a b duplicated in dictionary.\n"
                  "Disaster!!  Word \"a b\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"a b\" contains white space character 0x20.\n"
                  "2 words in dictionary: 1 bits per word\n"},
        CheckCase{"EmptyWords", "\n\nword\n\n",
                  "Disaster!!  Word  duplicated in dictionary.\n"
                  "Disaster!!  Word  duplicated in dictionary.\n"
                  "Disaster!!  Word  duplicated in dictionary.\n"
                  "4 words in dictionary: 1 bits per word\n"},
        CheckCase{"ListGrowsAfterTheWordsMessages", "a b\n",
                  "Disaster!!  Word \"a b\" contains delimiter character \" \".\n"
                  "Disaster!!  Word \"a b\" contains white space character 0x20.\n"
                  "Word list growing to 27000 entries.\n"
                  "26001 words in dictionary: 14 bits per word\n",
                  true},
        CheckCase{"ListGrowsAfterARepeat", first_of_many_words() + "\n",
                  "Disaster!!  Word " + first_of_many_words() + " duplicated in dictionary.\n" +
                      "Word list growing to 27000 entries.\n"
                      "26001 words in dictionary: 14 bits per word\n",
                  true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(VerboseCheck, SystemWordListIsClean) {
  // Stops at once with a hint when the list is not installed, since the run below would fail for a
  // less obvious reason.
  ASSERT_TRUE(file_exists(e2e::kSystemWords)) << "install the wamerican package";
  Scratch scratch;
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-V", "-F", e2e::kSystemWords, "-W", "list"});
  EXPECT_EQ(result.status, 0);
  std::string expected;
  // Growth goes in steps of 1000 from 26000, and the 104334 words need a capacity of 105000, so 79
  // messages are expected. The count is fixed here, so a system list with a different number of
  // words fails this test.
  for (long capacity = 27000; capacity <= 105000; capacity += 1000)
    expected += "Word list growing to " + std::to_string(capacity) + " entries.\n";
  expected += "104334 words in dictionary: 16 bits per word\n";
  EXPECT_EQ(result.err, expected);
  // Equality with the source file also shows that no line of it has a full stop or trailing white
  // space, since the line rule would have changed the copy.
  EXPECT_TRUE(scratch.read("list") == read_file(e2e::kSystemWords));
}

}  // namespace
