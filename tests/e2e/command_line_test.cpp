// The command line as a user meets it: every failure message with its status, option letters and
// their spellings, which of two options wins, "-" as a name, and the -L value.
#include <gtest/gtest.h>

#include <set>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

// ---------------------------------------------------------------------------------------------
// Failures of the command line: one message, status 2, and the files it leaves behind.

struct FailureCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> arguments;
  // Compared with the whole of standard error, final newline included, so a second message would
  // fail the case.
  std::string message;
  std::vector<std::string> created_empty = {};  // names opened for writing before the failure
  // The defaults let a case stop after its message; one that needs only this list puts an empty
  // one before it.
  std::vector<std::string> absent = {};         // names the run must not create
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CommandLineFailure : public ::testing::TestWithParam<FailureCase> {};

// Each case gets a fresh folder with a usable dictionary and input in it. A case fails only for
// the reason it names, and the files it leaves behind can be told from those put there beforehand.
TEST_P(CommandLineFailure, PrintsOneMessageAndEndsWithStatusTwo) {
  const FailureCase& c = GetParam();
  Scratch scratch;
  scratch.write("dict", e2e::word_list_text({"alpha", "beta", "gamma", "delta", "Omega"}));
  scratch.write("in", "some data\n");
  // Standard input holds a usable word list, so that "-" read as standard input would succeed.
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments, "alpha\nbeta\ngamma\n");
  EXPECT_EQ(result.status, 2);
  // A failing run must not have written part of a result before it stopped.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.message);
  for (const std::string& name : c.created_empty) {
    ASSERT_TRUE(scratch.exists(name)) << name;
    EXPECT_EQ(scratch.read(name), "") << name;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(scratch.exists(name)) << name;
  // The input is named in several failing command lines, some with an output beside it, and must
  // come through unchanged.
  EXPECT_EQ(scratch.read("in"), "some data\n");
}

// When a command line holds two faults, the message shows which is found first. A missing value is
// reported ahead of an input that cannot be opened, and a third file name ahead of a value missing
// after it. Letters attached to a short option are its value, so "-Length" "40" is refused for
// "ength" and the 40 is never reached. Messages use the option's standard spelling: "-l" is
// reported as -L and "-Write" as --write. The function at the end turns each case's name into its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFailure,
    ::testing::Values(
        FailureCase{"DictionaryValueMissing", {"-E", "-F", "dict", "-f"}, "Argument missing for -F flag.\n"},
        FailureCase{"LineLengthValueMissing", {"-E", "-F", "dict", "-L"}, "Argument missing for -L flag.\n"},
        FailureCase{"LowerCaseLineLengthValueMissing", {"-l"}, "Argument missing for -L flag.\n"},
        FailureCase{"TextValueMissing", {"-D", "-T"}, "Argument missing for -T flag.\n"},
        FailureCase{"WordListValueMissing", {"-F", "dict", "-Write"}, "Argument missing for --write flag.\n"},
        FailureCase{"LongValueMissing", {"-E", "--file"}, "Argument missing for --file flag.\n"},
        FailureCase{"GroupedValueMissing", {"-EF"}, "Argument missing for -F flag.\n"},
        // The command line is read to its end before any file is opened.
        FailureCase{"ValueMissingAfterFileNames",
                    {"-E", "-F", "dict", "in", "out", "-L"},
                    "Argument missing for -L flag.\n",
                    {},
                    {"out"}},
        FailureCase{"InputMissing",
                    {"-E", "-F", "dict", "no-such-input", "out"},
                    "Cannot open input file no-such-input: No such file or directory\n",
                    {},
                    {"out"}},
        FailureCase{"InputNameEmpty", {"-E", "-F", "dict", ""}, "Cannot open input file : No such file or directory\n"},
        FailureCase{"MissingValueBeforeMissingInput", {"-E", "no-such-input", "-F"}, "Argument missing for -F flag.\n"},
        FailureCase{"OutputFolderMissing",
                    {"-E", "-F", "dict", "in", "no-such-folder/out"},
                    "Cannot open output file no-such-folder/out: No such file or directory\n"},
        FailureCase{"OutputIsAFolder", {"-E", "-F", "dict", "in", "."}, "Cannot open output file .: Is a directory\n"},
        FailureCase{"ThirdFileName",
                    {"-E", "-F", "dict", "in", "out", "third"},
                    "Too many file names specified.\n",
                    {},
                    {"out", "third"}},
        FailureCase{"DashThreeTimes", {"-", "-", "-", "-F", "dict"}, "Too many file names specified.\n"},
        FailureCase{"ThirdFileNameBeforeMissingValue",
                    {"in", "out", "third", "-F"},
                    "Too many file names specified.\n",
                    {},
                    {"out"}},
        FailureCase{"DictionaryMissing",
                    {"-E", "-F", "no-such-dictionary", "in", "out"},
                    "Cannot open word list file no-such-dictionary: No such file or directory\n",
                    {},
                    {"out"}},
        FailureCase{"TextDictionaryMissing", {"-D", "-T", "no-such-prose"}, "Cannot open word list file no-such-prose: No such file or directory\n"},
        FailureCase{"LastOfDictionaryAndTextWins",
                    {"-E", "-F", "dict", "-T", "no-such-prose"},
                    "Cannot open word list file no-such-prose: No such file or directory\n"},
        // An option's value is the next argument, whatever it looks like.
        FailureCase{"DictionaryNamedLikeAnOption", {"-F", "-E"}, "Cannot open word list file -E: No such file or directory\n"},
        FailureCase{"DictionaryNamedLikeUsage", {"-F", "-U"}, "Cannot open word list file -U: No such file or directory\n"},
        FailureCase{"DictionaryNamedDashIsAFile", {"-E", "-F", "-"}, "Cannot open word list file -: No such file or directory\n"},
        FailureCase{"TextDictionaryNamedDashIsAFile", {"-E", "-T", "-"}, "Cannot open word list file -: No such file or directory\n"},
        FailureCase{"LineLengthNamedLikeUsage", {"-L", "-U", "-?"}, "-L needs a number from 1 to 4096, not \"-U\".\n"},
        FailureCase{"WordListFolderMissing",
                    {"-W", "no-such-folder/list", "-F", "dict"},
                    "Cannot open output dictionary file no-such-folder/list: No such file or directory\n"},
        FailureCase{"WordListFolderMissingAfterOutput",
                    {"-F", "dict", "-", "out", "-W", "no-such-folder/list"},
                    "Cannot open output dictionary file no-such-folder/list: No such file or directory\n",
                    {},
                    {"out"}},
        // What cannot be read for certain is refused, and names the argument.
        FailureCase{"UnknownLetter", {"-x", "-E", "-F", "dict"}, "Unknown option -x.  Use -U for the list of options.\n"},
        FailureCase{"UnknownCapital", {"-E", "-Q", "-F", "dict"}, "Unknown option -Q.  Use -U for the list of options.\n"},
        FailureCase{"UnknownDigit", {"-1"}, "Unknown option -1.  Use -U for the list of options.\n"},
        FailureCase{"UnknownInAGroup", {"-EVx", "-F", "dict"}, "Unknown option -x in -EVx.  Use -U for the list of options.\n"},
        FailureCase{"UnknownLongOption", {"--decrypt"}, "Unknown option --decrypt.  Use -U for the list of options.\n"},
        FailureCase{"UnknownBeforeUsage", {"-x", "-U"}, "Unknown option -x.  Use -U for the list of options.\n"},
        FailureCase{"FlagWithAValue", {"--verbose=1"}, "Option --verbose takes no value.\n"},
        FailureCase{"LineLengthNotANumber", {"-E", "-F", "dict", "-L", "abc"}, "-L needs a number from 1 to 4096, not \"abc\".\n"},
        FailureCase{"LineLengthEmpty", {"-E", "-F", "dict", "-L", ""}, "-L needs a number from 1 to 4096, not \"\".\n"},
        FailureCase{"LineLengthZero", {"-E", "-F", "dict", "-L0"}, "-L needs a number from 1 to 4096, not \"0\".\n"},
        FailureCase{"LineLengthTooLarge", {"-E", "--line-length=5000"}, "--line-length needs a number from 1 to 4096, not \"5000\".\n"},
        FailureCase{"LineLengthNegative", {"-E", "-L", "-3"}, "-L needs a number from 1 to 4096, not \"-3\".\n"},
        FailureCase{"LineLengthWithLetters", {"-E", "-L", "12abc"}, "-L needs a number from 1 to 4096, not \"12abc\".\n"},
        FailureCase{"LineLengthSpelledOut", {"-E", "-Length", "40"}, "-L needs a number from 1 to 4096, not \"ength\".\n"},
        // A dash, a name and "=" is a long option, in any case, or it is refused: never a short
        // option whose value is the rest (-w "rite=x" would write a file of that name).
        FailureCase{"OneDashLongLineLength", {"-E", "-line-length=0"}, "--line-length needs a number from 1 to 4096, not \"0\".\n"},
        FailureCase{"OneDashLongFlagWithAValue", {"-E", "-VERBOSE=1"}, "Option --verbose takes no value.\n"},
        FailureCase{"OneDashMisspeltWrite",
                    {"-F", "dict", "-wrte=x.words"},
                    "Unknown option -wrte.  Use -U for the list of options.\n",
                    {},
                    {"rte=x.words", "x.words"}},
        FailureCase{"OneDashShortenedWrite",
                    {"-F", "dict", "-writ=x.words"},
                    "Unknown option -writ.  Use -U for the list of options.\n",
                    {},
                    {"rit=x.words", "x.words"}},
        FailureCase{"OneDashNameAfterAGroup", {"-Efile=dict"}, "Unknown option -Efile.  Use -U for the list of options.\n"},
        FailureCase{"OneDashVersionWithAValue",
                    {"-version=1"},
                    "-version=1 is ambiguous: write --version for the version, or -V for verbose.\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Options that succeed: spellings, which option wins, and "-" as a name.

enum class Outcome { Encodes, Decodes, DecodesVerbosely, WritesList, Usage };
// What standard input receives. Cover is the text the test has just encoded from the payload with
// the case's own dictionary, so it can be made only while the test runs.
enum class Feed { Nothing, Payload, Cover };

struct OptionCase {
  // Must be unique and free of spaces or punctuation, as it ends up in the test's name.
  const char* name;
  std::vector<std::string> arguments;
  Feed feed;
  Outcome outcome;
  // The letter picks the words the output is judged against as well as the dictionary of the
  // helper runs, so a run that used the losing dictionary is caught.
  char dictionary;           // the dictionary the run must have used: 'A' (dict), 'B' (prose), 'C' (-E and -)
  // When a file is named here, standard output must stay empty; the result may go to one place
  // only.
  std::string result;        // where the result goes: a file name, or "" for standard output
  // Names that a wrong reading of the command line would create, such as "rite=list" if
  // "-write=list" were taken as -w with a value.
  std::vector<std::string> absent = {};
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The space after \xFF is needed: a hex escape runs on through every hex digit, so a "b" directly
// after it would become part of the number.
const char kPayloadBytes[] = "A payload with \x00\x01\xFE\xFF bytes and a line\nend.";
// The explicit length keeps the bytes after the zero byte and drops only the closing terminator.
// Built from the pointer alone, the string would end at "A payload with ".
const std::string kPayload(kPayloadBytes, sizeof kPayloadBytes - 1);

// Called once to write the dictionary files and again to judge the output, so the same letter has
// to give the same words both times. Any letter other than 'A' and 'B' falls to the set used for
// 'C'.
std::vector<std::string> words_of(char dictionary) {
  switch (dictionary) {
    case 'A': return e2e::equal_length_words(40, 6, 4);
    case 'B': return e2e::equal_length_words(60, 7, 5);
    default: return e2e::equal_length_words(50, 8, 3);
  }
}

class OptionSpelling : public ::testing::TestWithParam<OptionCase> {};

// Runs the program twice or three times. The first run makes a cover with the plainest spelling of
// the dictionary that should win, the second is the case itself, and an encoding case adds a third
// that decodes its output with the plain spelling again. An odd spelling is thereby checked
// against a simple one.
TEST_P(OptionSpelling, RunsTheModeWithTheDictionaryThatWins) {
  const OptionCase& c = GetParam();
  Scratch scratch;
  scratch.write("dict", e2e::word_list_text(words_of('A')));
  scratch.write("prose", e2e::prose_from(words_of('B'), 7));
  // A file that really bears an option's name: "-F -E" can succeed only if the argument after -F
  // is taken as a file name.
  scratch.write("-E", e2e::word_list_text(words_of('C')));
  // It starts with the words of 'C', while the case that writes a list to "-" expects those of
  // 'A'. A file left untouched by the run would therefore not pass.
  scratch.write("-", e2e::word_list_text(words_of('C')));
  scratch.write("v2=list", e2e::word_list_text(words_of('C')));
  scratch.write("in", kPayload);
  // The same payload under a name that begins with a dash, which can be given as a file name once
  // "--" has ended the options.
  scratch.write("-in", kPayload);
  // Cases marked 'C' may name "-" or "v2=list" instead, but those files have the same contents, so
  // "-E" can stand for all three here.
  const std::string dictionary_file = c.dictionary == 'A' ? "dict" : c.dictionary == 'B' ? "prose" : "-E";
  // Only 'B' is read as prose. The case that gives "-" to -T is still decoded with -F, so a word
  // list read as prose must yield the same dictionary.
  const std::string dictionary_option = c.dictionary == 'B' ? "-T" : "-F";
  // Asserted before the case runs, so trouble with the dictionary itself is not mistaken for a
  // misread option.
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", dictionary_option, dictionary_file}, kPayload);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string cover = made.out;
  // Also kept as a file for the cases that name their input; the others get the same text through
  // standard input.
  scratch.write("cover", cover);

  // A case that names its input file gets an empty standard input. If the program read that
  // instead of the file, the payload would not come back.
  std::string feed = c.feed == Feed::Payload ? kPayload : c.feed == Feed::Cover ? cover : "";
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments, feed);
  // Covers the usage case too: printing the usage because no mode was given ends with status 0,
  // unlike the refusals above.
  ASSERT_EQ(result.status, 0) << result.err;
  // One variable holds the result wherever it went, so the checks below need not know whether it
  // came from a file or from standard output.
  std::string produced = c.result.empty() ? result.out : scratch.read(c.result);
  if (!c.result.empty()) {
    EXPECT_EQ(result.out, "");
  }
  std::vector<std::string> words = words_of(c.dictionary);
  switch (c.outcome) {
    case Outcome::Encodes: {
      EXPECT_EQ(result.err, "");
      // The output is not compared with the cover, since some cases set another line length. Its
      // words and layout are examined here, and the round trip below proves its contents.
      e2e::Layout layout = e2e::read_layout(produced, std::set<std::string>(words.begin(), words.end()));
      EXPECT_TRUE(layout.problems.empty()) << ::testing::PrintToString(layout.problems) << "\n" << produced;
      scratch.write("produced", produced);
      // The dictionary is named in its plain form, not as the case spelled it, so an encoder and a
      // decoder that misread the same spelling alike would not pass.
      ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", dictionary_option, dictionary_file, "produced"});
      EXPECT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(back.out, kPayload);
      break;
    }
    case Outcome::Decodes:
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(produced, kPayload);
      break;
    case Outcome::DecodesVerbosely:
      // Only a fragment of the report is looked for, as its figures depend on the dictionary. The
      // decoded data must still come out without any of it mixed in.
      EXPECT_NE(result.err.find(" words in dictionary: "), std::string::npos) << result.err;
      EXPECT_EQ(produced, kPayload);
      break;
    case Outcome::WritesList:
      EXPECT_EQ(result.err, "");
      // An exact match, so the order of the words counts too. For 'B' it shows that the words
      // taken from prose are written as a plain list.
      EXPECT_EQ(produced, e2e::word_list_text(words));
      break;
    case Outcome::Usage:
      EXPECT_EQ(result.out, "");
      // The usage text goes to standard error and is built with the name the program was started
      // by.
      EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
      break;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(scratch.exists(name)) << name;
  // Holds for every outcome: whichever way the arguments are read, the input file is never written
  // to.
  EXPECT_EQ(scratch.read("in"), kPayload);
}

// Where options compete, the last one wins, and this holds for modes and dictionaries separately.
// "-E -D" decodes, "-T prose -F dict" uses dict, and "-W list -E" encodes and leaves no file
// called list. In a group the first letter that takes a value ends it: "-EFdict" is -E and -F with
// "dict", while "-DF" has nothing left over and takes the next argument. "-F -E" by itself sets no
// mode, so it prints the usage.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionSpelling,
    ::testing::Values(
        OptionCase{"LowerCaseEncodes", {"-e", "-F", "dict"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"DecodeSpelledOut", {"-Decode", "-F", "dict"}, Feed::Cover, Outcome::Decodes, 'A', ""},
        OptionCase{"EncodeSpelledOut", {"-Encode", "-F", "dict"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"LongOptions", {"--decode", "--file", "dict"}, Feed::Cover, Outcome::Decodes, 'A', ""},
        OptionCase{"LongOptionsWithEquals", {"--encode", "--file=dict", "--line-length=30"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"LongWordListOption", {"--text=prose", "--write", "list"}, Feed::Nothing, Outcome::WritesList, 'B', "list"},
        OptionCase{"GroupedFlags", {"-DV", "-F", "dict"}, Feed::Cover, Outcome::DecodesVerbosely, 'A', ""},
        OptionCase{"GroupedValueTakesTheNext", {"-DF", "dict", "cover"}, Feed::Nothing, Outcome::Decodes, 'A', ""},
        OptionCase{"AttachedValues", {"-E", "-L40", "-Fdict"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"AttachedValueInAGroup", {"-EFdict"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"FileSpelledOutTakesTheNextArgument", {"-File", "dict", "-E"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"DoubleDashEndsOptions", {"-E", "-F", "dict", "--", "-in"}, Feed::Nothing, Outcome::Encodes, 'A', ""},
        OptionCase{"EncodeThenDecodeDecodes", {"-E", "-D", "-F", "dict"}, Feed::Cover, Outcome::Decodes, 'A', ""},
        OptionCase{"DecodeThenEncodeEncodes", {"-D", "-E", "-F", "dict"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"WordListThenEncodeEncodes",
                   {"-W", "list", "-E", "-F", "dict"},
                   Feed::Payload, Outcome::Encodes, 'A', "", {"list"}},
        OptionCase{"EncodeThenWordListWritesTheList", {"-E", "-W", "list", "-F", "dict"}, Feed::Nothing, Outcome::WritesList, 'A', "list"},
        OptionCase{"ProseThenWordListUsesTheWordList", {"-T", "prose", "-F", "dict", "-E"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"WordListThenProseUsesTheProse", {"-F", "dict", "-T", "prose", "-E"}, Feed::Payload, Outcome::Encodes, 'B', ""},
        OptionCase{"ProseWrittenAsWordList", {"-T", "prose", "-W", "list"}, Feed::Nothing, Outcome::WritesList, 'B', "list"},
        // After -F an argument that looks like an option is a file name, and sets no mode.
        OptionCase{"DictionaryNamedLikeAnOptionSetsNoMode", {"-F", "-E"}, Feed::Nothing, Outcome::Usage, 'C', ""},
        OptionCase{"DictionaryNamedLikeAnOption", {"-D", "-F", "-E"}, Feed::Cover, Outcome::Decodes, 'C', ""},
        // After -F, -T or -W a lone "-" is a file in the current folder, not a standard stream.
        OptionCase{"DictionaryNamedDash", {"-E", "-F", "-"}, Feed::Payload, Outcome::Encodes, 'C', ""},
        OptionCase{"TextDictionaryNamedDash", {"-T", "-", "-E"}, Feed::Payload, Outcome::Encodes, 'C', ""},
        OptionCase{"WordListNamedDash", {"-W", "-", "-F", "dict"}, Feed::Nothing, Outcome::WritesList, 'A', "-"},
        // As the first file name "-" is standard input, as the second standard output.
        OptionCase{"DashAsInput", {"-E", "-F", "dict", "-", "out"}, Feed::Payload, Outcome::Encodes, 'A', "out"},
        OptionCase{"DashAsOutput", {"-E", "-F", "dict", "in", "-"}, Feed::Nothing, Outcome::Encodes, 'A', ""},
        OptionCase{"DashAsBoth", {"-E", "-F", "dict", "-", "-"}, Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"NamesBeforeOptions", {"in", "out", "-F", "dict", "-E"}, Feed::Nothing, Outcome::Encodes, 'A', "out"},
        OptionCase{"NamesAmongOptions", {"-D", "cover", "-F", "dict", "out"}, Feed::Nothing, Outcome::Decodes, 'A', "out"},
        OptionCase{"DecodeDashAsBoth", {"-F", "dict", "-D", "-", "-"}, Feed::Cover, Outcome::Decodes, 'A', ""},
        // A dash, a whole long name and "=": the long option with its value, in any case.
        OptionCase{"OneDashLongWrite",
                   {"-write=list", "-F", "dict"},
                   Feed::Nothing, Outcome::WritesList, 'A', "list", {"rite=list"}},
        OptionCase{"OneDashLongOptionsAnyCase",
                   {"-E", "-FILE=dict", "-Line-Length=30"},
                   Feed::Payload, Outcome::Encodes, 'A', ""},
        OptionCase{"OneDashLongText", {"-text=prose", "-e"}, Feed::Payload, Outcome::Encodes, 'B', ""},
        // Only letters and hyphens before the "=" make a name: here -F takes the rest as its value.
        OptionCase{"ValueHoldingAnEquals", {"-D", "-Fv2=list", "cover"}, Feed::Nothing, Outcome::Decodes, 'C', ""}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The -L value, observed through the line breaks of the encoder's output.

struct LineLengthCase {
  const char* name;
  // Kept as text so that a case can test the spelling as well as the number.
  std::string value;
  // The limit the output must show. It differs in form from the value for "0040", which has to be
  // read as decimal 40 and not as octal 32.
  long line_length;
};

void PrintTo(const LineLengthCase& c, std::ostream* os) { *os << c.name; }

class LineLengthOption : public ::testing::TestWithParam<LineLengthCase> {};

// Checks the limit in two ways: the whole text is laid out again at the expected length and
// compared, and the range of limits that the breaks allow is read from the output.
TEST_P(LineLengthOption, BreaksLinesAtTheKeptValue) {
  const LineLengthCase& c = GetParam();
  Scratch scratch;
  // Words of one lowercase letter: no sentence marks, and lines that end one or two characters
  // short of the limit, so the breaks pin the line length down exactly.
  std::vector<std::string> letters;
  for (char l = 'a'; l <= 'z'; ++l) letters.push_back(std::string(1, l));
  scratch.write("letters", e2e::word_list_text(letters));
  // Enough for several full lines at the largest limit. One of 26 letters carries under 5 bits, so
  // 96,000 bits need more than 19,200 words; with a separator each, that is over 38,400
  // characters, or more than nine lines of 4096.
  scratch.write("data", random_bytes(12000, 41));
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "letters", "-L", c.value, "data"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  e2e::Layout layout = e2e::read_layout(result.out, std::set<std::string>(letters.begin(), letters.end()));
  ASSERT_TRUE(layout.problems.empty()) << ::testing::PrintToString(layout.problems);
  // A single paragraph means that every break but the last comes from the line limit.
  EXPECT_EQ(layout.paragraphs, 1u);
  // Compared inside EXPECT_TRUE, so a failure does not print both long texts in full.
  EXPECT_TRUE(result.out == e2e::lay_out(e2e::cover_words(result.out), c.line_length));
  // Kept apart because the other branch wants exactly one limit to fit, which cannot be so when
  // two limits give the same text.
  if (c.line_length == 1) {
    // Line lengths 1 and 2 lay one-letter words out alike: every word on its own line.
    for (const std::vector<std::string>& line : layout.lines) ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(layout.highest_line_length, 2);
  } else {
    // With the lowest and the highest fitting limit equal, no other value explains the breaks;
    // being off by one in either direction would show.
    EXPECT_EQ(layout.lowest_line_length, c.line_length);
    EXPECT_EQ(layout.highest_line_length, c.line_length);
  }
}

// 1 and 4096 are the two ends of the accepted range, so these cases show that both are included;
// the failures above cover 0 and 5000 beyond them.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineLengthOption,
    ::testing::Values(LineLengthCase{"Default", "65", 65}, LineLengthCase{"One", "1", 1},
                      LineLengthCase{"Twelve", "12", 12}, LineLengthCase{"LeadingZeros", "0040", 40},
                      LineLengthCase{"Largest", "4096", 4096}),
    [](const ::testing::TestParamInfo<LineLengthCase>& info) { return std::string(info.param.name); });

// A plain test beside the parameterized ones: it runs once, and GoogleTest lists those under the
// "Cases/" prefix, so the shared suite name does not clash.
TEST(LineLengthOption, LastValueWins) {
  Scratch scratch;
  std::vector<std::string> letters;
  for (char l = 'a'; l <= 'z'; ++l) letters.push_back(std::string(1, l));
  scratch.write("letters", e2e::word_list_text(letters));
  // The two values are far apart on purpose: had the first been kept, each word would stand on a
  // line of its own. No file is named, so the data comes through standard input.
  ProcessResult result =
      e2e::run_verbit_in(scratch.dir(), {"-L", "1", "-E", "-L", "20", "-F", "letters"}, random_bytes(2000, 3));
  ASSERT_EQ(result.status, 0) << result.err;
  e2e::Layout layout = e2e::read_layout(result.out);
  ASSERT_TRUE(layout.problems.empty()) << ::testing::PrintToString(layout.problems);
  // Both ends must be 20, which rules out the first value as well as any mixture of the two.
  EXPECT_EQ(layout.lowest_line_length, 20);
  EXPECT_EQ(layout.highest_line_length, 20);
}

}  // namespace
