// Faults that verbit refuses instead of carrying on silently: writes that fail, inputs that
// cannot be read, dictionaries too small to carry data, an output that would destroy its own
// input, long lines, and what each refusal leaves in the files.
#include <gtest/gtest.h>

#include <functional>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

// A path of 455 characters, a link to /dev/full once the case has made it.
const std::string kLongFullName = std::string(200, 'd') + "/" + std::string(254, 'o');

// The files every case below starts from.
void lay_out_files(const Scratch& scratch) {
  std::vector<std::string> words = e2e::equal_length_words(48, 5, 4);
  scratch.write("dict", e2e::word_list_text(words));
  scratch.write("prose", e2e::prose_from(words, 3));
  scratch.write("data", random_bytes(3000, 97));
  scratch.write("big", random_bytes(1 << 20, 98));
  scratch.write("empty-dict", "");
  scratch.write("one-dict", "lonely\n");
  scratch.write("dotted-dict", "Mr. Smith\n3.14\n.\n");
  scratch.write("one-prose", "The The The, The.\n");
  scratch.write("x", "the bytes of x\n");
  // Word lists whose cover texts cannot be decoded. A line of 4096 bytes leaves its line feed to a
  // read of its own, which gives an empty word; so does a line of 4095 bytes and a carriage return.
  scratch.write("dup-dict", "apple\nbanana\ncherry\ndate\napple\n");
  scratch.write("empty-word-dict", "apple\nbanana\n\ncherry\n");
  scratch.write("delimiter-dict", "Mr. Smith\napple\nice cream\nbanana\n");
  scratch.write("return-dict", "apple\nban\rana\ncherry\n");
  scratch.write("long-line-dict", "apple\n" + std::string(4096, 'b') + "\ncherry\n");
  scratch.write("long-crlf-dict", "apple\nbanana\n" + std::string(4095, 'c') + "\r\ndate\n");
  scratch.write("bom-dict", "\xEF\xBB\xBF" "apple\nbanana\ncherry\ndate\n");
  ProcessResult made = run_shell("cd " + e2e::quoted(scratch.dir()) + " && mkdir folder && ln x hard && ln -s x soft && " +
                                 e2e::verbit_command() + " -E -F dict data cover");
  ASSERT_EQ(made.status, 0) << made.err;
}

// ---------------------------------------------------------------------------------------------
// Each refusal: status 2, one exact message, and a file in a known state afterwards.

struct RefusalCase {
  const char* name;
  std::string command;  // run by /bin/sh in the scratch folder; {verbit} is the program
  std::string message;  // {dir} is the scratch folder
  std::string file = {};   // the file to look at afterwards
  // What it must hold: the contents of this file of the starting set; "" when it must not exist,
  // as a failed run leaves no output behind.
  std::string holds = {};
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, EndsWithStatusTwoAndOneMessage) {
  const RefusalCase& c = GetParam();
  Scratch scratch;
  lay_out_files(scratch);
  std::string expected_contents = c.holds.empty() ? "" : scratch.read(c.holds);
  std::string command = c.command;
  for (size_t at; (at = command.find("{verbit}")) != std::string::npos;) command.replace(at, 8, e2e::verbit_command());
  ProcessResult result =
      run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + e2e::with_dir(command, e2e::quoted(scratch.dir())));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, e2e::with_dir(c.message, scratch.dir()));
  if (!c.file.empty() && c.holds.empty()) {
    EXPECT_FALSE(scratch.exists(c.file)) << c.file;
  } else if (!c.file.empty()) {
    ASSERT_TRUE(scratch.exists(c.file)) << c.file;
    EXPECT_TRUE(scratch.read(c.file) == expected_contents)
        << c.file << " holds " << scratch.read(c.file).size() << " bytes: "
        << ::testing::PrintToString(scratch.read(c.file).substr(0, 40));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        // Writes that fail are reported with the reason.
        RefusalCase{"EncodeIntoFullDevice", "{verbit} -E -F dict data /dev/full",
                    "Cannot write output file /dev/full: No space left on device\n"},
        RefusalCase{"EncodeMuchIntoFullDevice", "{verbit} -E -F dict big /dev/full",
                    "Cannot write output file /dev/full: No space left on device\n"},
        RefusalCase{"DecodeIntoFullDevice", "{verbit} -D -F dict cover /dev/full",
                    "Cannot write output file /dev/full: No space left on device\n"},
        RefusalCase{"WordListIntoFullDevice", "{verbit} -W /dev/full -F dict",
                    "Cannot write output dictionary file /dev/full: No space left on device\n"},
        // fclose frees the FILE even when it fails: the failure path must not touch it again. A
        // name of this length made the freed FILE's memory be reused, and glibc aborted.
        RefusalCase{"EncodeIntoFullDeviceByLongName",
                    "mkdir " + std::string(200, 'd') + " && ln -s /dev/full " + kLongFullName + " && {verbit} -E -F dict data " +
                        kLongFullName,
                    "Cannot write output file " + kLongFullName + ": No space left on device\n"},
        RefusalCase{"EncodeToFullStandardOutput", "{verbit} -E -F dict data > /dev/full",
                    "Cannot write standard output: No space left on device\n"},
        RefusalCase{"DecodeToFullStandardOutput", "{verbit} -D -F dict - < cover > /dev/full",
                    "Cannot write standard output: No space left on device\n"},
        // Reads that fail are reported with the reason, and nothing is encoded or decoded.
        RefusalCase{"EncodeFromFolder", "{verbit} -E -F dict folder out", "Cannot read input file folder: Is a directory\n",
                    "out"},
        RefusalCase{"DecodeFromFolder", "{verbit} -D -F dict folder out", "Cannot read input file folder: Is a directory\n",
                    "out"},
        RefusalCase{"EncodeFromFolderAsStandardInput", "{verbit} -E -F dict - out < folder",
                    "Cannot read standard input: Is a directory\n", "out"},
        RefusalCase{"FolderAsWordList", "{verbit} -E -F folder data out",
                    "Cannot read word list file folder: Is a directory\n", "out"},
        RefusalCase{"FolderAsDecodingWordList", "{verbit} -D -F folder cover out",
                    "Cannot read word list file folder: Is a directory\n", "out"},
        RefusalCase{"FolderAsProse", "{verbit} -E -T folder data out", "Cannot read word list file folder: Is a directory\n",
                    "out"},
        RefusalCase{"FolderAsWordListToWrite", "{verbit} -W list -F folder",
                    "Cannot read word list file folder: Is a directory\n"},
        // Fewer than two words carry no data; the data is never read.
        RefusalCase{"EncodeWithNoWords", "{verbit} -E -F empty-dict data out",
                    "Word list file empty-dict has too few words (0): at least 2 are needed.\n", "out"},
        RefusalCase{"EncodeWithOnlyDottedLines", "{verbit} -E -F dotted-dict data out",
                    "Word list file dotted-dict has too few words (0): at least 2 are needed.\n", "out"},
        RefusalCase{"EncodeWithOneWord", "{verbit} -E -F one-dict data out",
                    "Word list file one-dict has too few words (1): at least 2 are needed.\n", "out"},
        RefusalCase{"EncodeWithOneWordOfProse", "{verbit} -E -T one-prose data out",
                    "Word list file one-prose has too few words (1): at least 2 are needed.\n", "out"},
        RefusalCase{"EncodeWithOneWordVerbose", "{verbit} -V -E -F one-dict data out",
                    "1 words in dictionary: 1 bits per word\n"
                    "Word list file one-dict has too few words (1): at least 2 are needed.\n",
                    "out"},
        RefusalCase{"DecodeWithNoWords", "{verbit} -D -F empty-dict cover out",
                    "Word list file empty-dict has too few words (0): at least 2 are needed.\n", "out"},
        RefusalCase{"DecodeWithOneWord", "{verbit} -D -F one-dict cover out",
                    "Word list file one-dict has too few words (1): at least 2 are needed.\n", "out"},
        // Standard input shares its offset with the file: had verbit read any data, cat would
        // not get all of it.
        RefusalCase{"DataLeftUnread", "{ {verbit} -E -F one-dict - out; status=$?; cat > rest; exit $status; } < data",
                    "Word list file one-dict has too few words (1): at least 2 are needed.\n", "rest", "data"},
        // An output that is the input or the dictionary would be emptied before it is read.
        RefusalCase{"OutputNamedLikeInput", "{verbit} -E -F dict x x", "Output file x is the same file as input file x.\n",
                    "x", "x"},
        RefusalCase{"OutputIsInputThroughAnotherPath", "{verbit} -E -F dict x ./x",
                    "Output file ./x is the same file as input file x.\n", "x", "x"},
        RefusalCase{"OutputIsInputByFullPath", "{verbit} -E -F dict x {dir}/x",
                    "Output file {dir}/x is the same file as input file x.\n", "x", "x"},
        RefusalCase{"OutputIsInputThroughHardLink", "{verbit} -E -F dict x hard",
                    "Output file hard is the same file as input file x.\n", "x", "x"},
        RefusalCase{"OutputIsInputThroughSymbolicLink", "{verbit} -E -F dict soft x",
                    "Output file x is the same file as input file soft.\n", "x", "x"},
        RefusalCase{"DecodeOutputIsInput", "{verbit} -D -F dict cover ./cover",
                    "Output file ./cover is the same file as input file cover.\n", "cover", "cover"},
        RefusalCase{"OutputIsStandardInput", "{verbit} -E -F dict - x < x",
                    "Output file x is the same file as standard input.\n", "x", "x"},
        RefusalCase{"OutputIsStandardInputThroughLink", "{verbit} -E -F dict - hard < x",
                    "Output file hard is the same file as standard input.\n", "x", "x"},
        RefusalCase{"OutputIsTheWordList", "{verbit} -E -F dict data dict",
                    "Output file dict is the same file as word list file dict.\n", "dict", "dict"},
        RefusalCase{"DecodeOutputIsTheWordList", "{verbit} -D -F dict cover ./dict",
                    "Output file ./dict is the same file as word list file dict.\n", "dict", "dict"},
        RefusalCase{"OutputIsTheProse", "{verbit} -E -T prose data prose",
                    "Output file prose is the same file as word list file prose.\n", "prose", "prose"},
        // A word list whose cover texts could not be decoded is refused before anything is written.
        RefusalCase{"EncodeWithRepeatedWord", "{verbit} -E -F dup-dict data out",
                    "Word list file dup-dict has the word \"apple\" twice, at line 1 and at line 5: cover texts made "
                    "with it cannot be decoded.\n",
                    "out"},
        RefusalCase{"EncodeWithEmptyWord", "{verbit} -E -F empty-word-dict data out",
                    "Word list file empty-word-dict has an empty word at line 3: cover texts made with it cannot be "
                    "decoded.\n",
                    "out"},
        RefusalCase{"EncodeWithDelimiterInWord", "{verbit} -E -F delimiter-dict data out",
                    "Word list file delimiter-dict has the word \"ice cream\" with a delimiter character at line 3: cover "
                    "texts made with it cannot be decoded.\n",
                    "out"},
        RefusalCase{"EncodeWithCarriageReturnInWord", "{verbit} -E -F return-dict - out < data",
                    "Word list file return-dict has the word \"ban\\x0Dana\" with a delimiter character at line 2: "
                    "cover texts made with it cannot be decoded.\n",
                    "out"},
        RefusalCase{"EncodeWithLineOfOneFullRead", "{verbit} -E -F long-line-dict data out",
                    "Word list file long-line-dict has an empty word at line 2: cover texts made with it cannot be "
                    "decoded.\n",
                    "out"},
        RefusalCase{"EncodeWithCarriageReturnAfterFullRead", "{verbit} -E -F long-crlf-dict data out",
                    "Word list file long-crlf-dict has an empty word at line 3: cover texts made with it cannot be "
                    "decoded.\n",
                    "out"},
        // An editor's byte-order mark would stand, invisible, in the first word in cover texts.
        RefusalCase{"EncodeWithByteOrderMark", "{verbit} -E -F bom-dict data out",
                    "Word list file bom-dict starts with a byte-order mark: its first word would carry an invisible "
                    "U+FEFF into cover texts.\n",
                    "out"},
        // -V shows its warnings first, as ever.
        RefusalCase{"VerboseEncodeWithRepeatedWord", "{verbit} -V -E -F dup-dict data out",
                    "Disaster!!  Word apple duplicated in dictionary.\n"
                    "5 words in dictionary: 2 bits per word\n"
                    "Word list file dup-dict has the word \"apple\" twice, at line 1 and at line 5: cover texts made "
                    "with it cannot be decoded.\n",
                    "out"},
        // A text of fewer than two words has lost its count word at least.
        RefusalCase{"DecodeFirstBytesOfCover", "head -c 6 cover | {verbit} -D -F dict",
                    "Damaged or incomplete cover text in standard input.\n"},
        RefusalCase{"DecodeEmptyText", "{verbit} -D -F dict - out < empty-dict",
                    "Damaged or incomplete cover text in standard input.\n", "out"},
        // A closed standard stream gets the null device, so a run that uses it fails as it should.
        RefusalCase{"EncodeToClosedStandardOutput", "{verbit} -E -F dict data >&-",
                    "Cannot write standard output: Bad file descriptor\n"},
        RefusalCase{"DecodeFromClosedStandardInput", "{verbit} -D -F dict - out <&-",
                    "Cannot read standard input: Bad file descriptor\n", "out"},
        // Words shown in messages never carry an 8-bit control to the terminal.
        RefusalCase{"EightBitControlInUnknownWord", "printf 'Decoy \\233\\061m\\302\\233red \\305\\201\\303\\263d\\305\\272\\n' | {verbit} -D -F dict",
                    "Disaster!!  Word \"\\x9B1m\\xC2\\x9Bred\" not found in dictionary.\n" "The text may have been made with another dictionary.\n"},
        RefusalCase{"UTF8WordShownAsItIs", "printf 'Decoy \\305\\201\\303\\263d\\305\\272\\n' | {verbit} -D -F dict",
                    "Disaster!!  Word \"\xC5\x81\xC3\xB3" "d\xC5\xBA\" not found in dictionary.\n" "The text may have been made with another dictionary.\n"},
        // Standard output counts as well when it is a regular file: appended to the input, the
        // cover text would be read back for ever.
        RefusalCase{"StandardOutputAppendsToInput", "{verbit} -E -F dict x >> x",
                    "Standard output is the same file as input file x.\n", "x", "x"},
        RefusalCase{"StandardOutputAppendsToStandardInput", "{verbit} -E -F dict < x >> hard",
                    "Standard output is the same file as standard input.\n", "x", "x"},
        RefusalCase{"StandardOutputOverwritesInput", "{verbit} -E -F dict x 1<>x",
                    "Standard output is the same file as input file x.\n", "x", "x"},
        RefusalCase{"DecodeStandardOutputAppendsToInput", "{verbit} -D -F dict cover >> cover",
                    "Standard output is the same file as input file cover.\n", "cover", "cover"},
        RefusalCase{"StandardOutputAppendsToWordList", "{verbit} -E -F dict data >> dict",
                    "Standard output is the same file as word list file dict.\n", "dict", "dict"},
        RefusalCase{"DecodeStandardOutputIsProse", "{verbit} -D -T prose cover 1<>prose",
                    "Standard output is the same file as word list file prose.\n", "prose", "prose"},
        // A dictionary read from standard input's pipe would take the data as its words.
        RefusalCase{"WordListIsStandardInputsPipe", "cat dict 2>/dev/null | {verbit} -E -F /dev/stdin",
                    "Word list file /dev/stdin is the same stream as standard input.\n"},
        RefusalCase{"DecodingWordListIsStandardInputsPipe", "cat cover 2>/dev/null | {verbit} -D -F /dev/stdin",
                    "Word list file /dev/stdin is the same stream as standard input.\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Only regular files count as the same file: /dev/null may be input and output at once. (Its
// empty text is no cover text, which decoding reports.)
TEST(Refusal, DeviceAsInputAndOutputIsAllowed) {
  Scratch scratch;
  lay_out_files(scratch);
  for (const char* mode : {"-E", "-D"}) {
    ProcessResult result = e2e::run_verbit_in(scratch.dir(), {mode, "-F", "dict", "/dev/null", "/dev/null"});
    bool decoding = std::string(mode) == "-D";
    EXPECT_EQ(result.status, decoding ? 2 : 0) << mode;
    EXPECT_EQ(result.err, decoding ? "Damaged or incomplete cover text in input file /dev/null.\n" : "") << mode;
    EXPECT_EQ(result.out, "") << mode;
  }
}

// Decoding and writing the word list still take such lists, so that texts made before the
// encoder refused them still decode: this text was made by 1.0.0 from dup-dict and the byte 0x01.
TEST(Refusal, ListsTheEncoderRefusesStillDecode) {
  Scratch scratch;
  lay_out_files(scratch);
  scratch.write("old-cover", "Date apple date apple apple cherry.\n");
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "dup-dict", "old-cover"});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.err, "");
  EXPECT_EQ(decoded.out, "\x01");
  for (const char* list : {"dup-dict", "empty-word-dict", "delimiter-dict", "long-line-dict"}) {
    ProcessResult written = e2e::run_verbit_in(scratch.dir(), {"-W", "list", "-F", list});
    EXPECT_EQ(written.status, 0) << list;
    EXPECT_EQ(written.err, "") << list;
  }
}

// With standard error closed, the first file opened used to take its number, and the run's
// messages went into that file. They now go nowhere, and the file holds only what belongs there.
TEST(ClosedStandardStreams, MessagesNeverLandInTheOutput) {
  Scratch scratch;
  lay_out_files(scratch);
  std::string in_folder = "cd " + e2e::quoted(scratch.dir()) + " && " + e2e::verbit_command();
  ProcessResult verbose = run_shell(in_folder + " -V -E -F dict - out < data 2>&-");
  EXPECT_EQ(verbose.status, 0);
  ProcessResult plain = run_shell(in_folder + " -E -F dict - plain < data");
  ASSERT_EQ(plain.status, 0);
  EXPECT_TRUE(e2e::mask_decoy(scratch.read("out")) == e2e::mask_decoy(scratch.read("plain")))
      << scratch.read("out").substr(0, 80);
  ProcessResult failed = run_shell(in_folder + " -E -F one-dict - failed < data 2>&-");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(scratch.read("failed"), "");
  ProcessResult decoded = run_shell(in_folder + " -V -D -F dict - back < cover 2>&-");
  EXPECT_EQ(decoded.status, 0);
  EXPECT_TRUE(scratch.read("back") == scratch.read("data"));
}

// Writing the word list never uses standard output, so a closed one does not fail it.
TEST(ClosedStandardStreams, WordListWithStandardOutputClosed) {
  Scratch scratch;
  lay_out_files(scratch);
  ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + e2e::verbit_command() + " -W list -F dict >&-");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(scratch.read("list"), scratch.read("dict"));
}

// Memory that runs out is reported, never left to end the run with an uncaught exception. The
// address space is limited for the run; AddressSanitizer needs far more than the limit.
TEST(OutOfMemory, IsReportedWithTheDictionaryName) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  Scratch scratch;
  lay_out_files(scratch);
  std::string in_folder = "cd " + e2e::quoted(scratch.dir()) + " && ulimit -v 300000 && " + e2e::verbit_command();
  ASSERT_EQ(run_shell("cd " + e2e::quoted(scratch.dir()) + " && truncate -s 100G sparse").status, 0);
  for (const char* mode : {"-E", "-D"}) {
    ProcessResult result = run_shell(in_folder + " " + mode + " -F sparse data out");
    EXPECT_EQ(result.status, 2) << mode;
    EXPECT_EQ(result.err, "Cannot allocate memory for word list file sparse.\n") << mode;
    EXPECT_EQ(scratch.read("out"), "") << mode;
  }
  // Tables are sized from the lines that give words: twenty million dropped lines need no room.
  std::string dots;
  for (int i = 0; i < 20000000; ++i) dots += ".\n";
  scratch.write("dots", dots + e2e::word_list_text(e2e::equal_length_words(48, 5, 4)));
  for (const char* mode : {"-E", "-W"}) {
    std::vector<std::string> arguments = {mode, "-F", "dots", "data", "out"};
    if (std::string(mode) == "-W") arguments = {"-W", "list", "-F", "dots"};
    std::string command = in_folder;
    for (const std::string& a : arguments) command += " " + a;
    ProcessResult result = run_shell(command);
    EXPECT_EQ(result.status, 0) << mode;
    EXPECT_EQ(result.err, "") << mode;
  }
  EXPECT_EQ(scratch.read("list"), scratch.read("dict"));
}

// Decoding and -W read a list with a byte-order mark as they always did, so that texts made with
// it before -E refused it still decode.
TEST(ByteOrderMark, DecodingAndWritingTheListReadItAsBefore) {
  Scratch scratch;
  lay_out_files(scratch);
  ProcessResult written = e2e::run_verbit_in(scratch.dir(), {"-W", "list", "-F", "bom-dict"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(scratch.read("list"), scratch.read("bom-dict"));
  // The first word, mark and all, is found as it stands.
  ProcessResult decoded =
      e2e::run_verbit_in(scratch.dir(), {"-V", "-D", "-F", "bom-dict"}, "Apple \xEF\xBB\xBF" "apple date.\n");
  EXPECT_EQ(decoded.err.find("not found"), std::string::npos) << decoded.err;
  EXPECT_EQ(decoded.err.find("read as"), std::string::npos) << decoded.err;
}

// A word far longer than any dictionary word is not carried whole: a hundred megabytes of letters
// decode within a small address space, and the message shows the word's first 256 bytes.
TEST(HugeWord, IsReportedInFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  Scratch scratch;
  lay_out_files(scratch);
  ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) +
                                   " && { printf 'Decoy '; head -c 100000000 /dev/zero | tr '\\0' a; } | "
                                   "{ ulimit -v 60000 && exec " + e2e::verbit_command() + " -D -F dict; }");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Disaster!!  Word \"" + std::string(256, 'a') + "...\" not found in dictionary.\n" "The text may have been made with another dictionary.\n");
  // Cut between characters: the two bytes of a "é" that would straddle the cut both go.
  std::string word = std::string(255, 'b') + "\xC3\xA9" + std::string(10, 'b');
  ProcessResult cut = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "dict"}, "Decoy " + word + "\n");
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.err, "Disaster!!  Word \"" + std::string(255, 'b') + "...\" not found in dictionary.\n" "The text may have been made with another dictionary.\n");
}

// What stays allowed: one file read as both input and dictionary, a dictionary given as standard
// input while the input is named, a word list written from a pipe, and a named output beside a
// standard output that is the input.
TEST(Refusal, SharedReadsAreAllowed) {
  Scratch scratch;
  lay_out_files(scratch);
  const std::string verbit = e2e::verbit_command();
  for (const std::string& command :
       {verbit + " -E -F dict dict out", verbit + " -E -F dict - out < dict", verbit + " -E -F /dev/stdin data out < dict",
        "cat dict | " + verbit + " -W list -F /dev/stdin", verbit + " -E -F dict x out >> x",
        "cat data | " + verbit + " -E -F dict > out"}) {
    ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + command);
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_EQ(result.err, "") << command;
  }
  EXPECT_EQ(scratch.read("list"), scratch.read("dict"));
}

// ---------------------------------------------------------------------------------------------
// Long lines: a cover text re-wrapped into very long lines decodes the same, wherever its words
// fall against the blocks the input is read in.

constexpr size_t kReadBlock = 256 * 1024;

// All words on one line, padded so that word number `word` ends exactly at `column` and is
// followed by `after`.
std::string word_ending_at(const std::string& text, size_t word, size_t column, const std::string& after) {
  std::vector<std::string> words = e2e::cover_words(text);
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == word) {
      size_t start = column - words[i].size();
      if (line.size() < start) line += std::string(start - line.size(), ' ');
      line += words[i] + after;
      continue;
    }
    if (!line.empty() && line.back() != ' ' && line.back() != '\n') line += ' ';
    line += words[i];
  }
  return line + "\n";
}

// The word whose end comes last at or before the column when all words stand on one line.
size_t last_word_before(const std::string& text, size_t column) {
  std::string line = e2e::join_words(text, " ");
  std::vector<e2e::WordSpan> spans = e2e::word_spans(line);
  size_t chosen = 0;
  for (size_t i = 0; i < spans.size(); ++i)
    if (spans[i].end + 1 <= column) chosen = i;
  return chosen;
}

struct LongLineCase {
  const char* name;
  size_t data_size;
  std::function<std::string(const std::string&)> layout;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class LongLine : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, DecodesTheSame) {
  const LongLineCase& c = GetParam();
  Scratch scratch;
  ASSERT_TRUE(file_exists(e2e::kSystemWords)) << "install the wamerican package";
  const std::string data = random_bytes(c.data_size, 101);
  scratch.write("data", data);
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", e2e::kSystemWords, "data"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string text = c.layout(made.out);
  scratch.write("cover", text);
  for (bool piped : {false, true}) {
    ProcessResult result = piped ? run_shell("cd " + e2e::quoted(scratch.dir()) + " && cat cover | " +
                                             e2e::verbit_command() + " -D -F " + e2e::kSystemWords)
                                 : e2e::run_verbit_in(scratch.dir(), {"-D", "-F", e2e::kSystemWords, "cover"});
    EXPECT_EQ(result.status, 0) << (piped ? "through a pipe" : "from the file");
    EXPECT_EQ(result.err, "") << (piped ? "through a pipe" : "from the file");
    EXPECT_TRUE(result.out == data) << (piped ? "through a pipe" : "from the file") << ": " << result.out.size()
                                    << " bytes decoded";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLine,
    ::testing::Values(
        LongLineCase{"LongerThan4096", 3000, [](const std::string& t) { return e2e::join_words(t, " ") + "\n"; }},
        LongLineCase{"LongerThan100000", 25000, [](const std::string& t) { return e2e::join_words(t, " ") + "\n"; }},
        LongLineCase{"LongerThan100000WithCarriageReturn", 25000,
                     [](const std::string& t) { return e2e::join_words(t, ", ") + ".\r\n"; }},
        LongLineCase{"SeveralBlocksLong", 150000, [](const std::string& t) { return e2e::join_words(t, " ") + "\n"; }},
        // A word that ends exactly where a read block ends must not run into the next word.
        LongLineCase{"WordEndsAtBlockEndBeforeSpace", 60000,
                     [](const std::string& t) { return word_ending_at(t, last_word_before(t, kReadBlock), kReadBlock, " "); }},
        LongLineCase{"WordEndsAtBlockEndBeforeFullStop", 60000,
                     [](const std::string& t) { return word_ending_at(t, last_word_before(t, kReadBlock), kReadBlock, ".  "); }},
        LongLineCase{"WordEndsAtBlockEndBeforeLineFeed", 60000,
                     [](const std::string& t) { return word_ending_at(t, last_word_before(t, kReadBlock), kReadBlock, "\n"); }},
        LongLineCase{"WordEndsAtBlockEndBeforeCarriageReturn", 60000,
                     [](const std::string& t) { return word_ending_at(t, last_word_before(t, kReadBlock), kReadBlock, "\r\n"); }},
        LongLineCase{"WordRunsAcrossBlockEnd", 60000,
                     [](const std::string& t) { return word_ending_at(t, last_word_before(t, kReadBlock), kReadBlock + 2, " "); }},
        // The decoy alone on a first line that ends where the first block ends.
        LongLineCase{"DecoyEndsAtBlockEnd", 3000,
                     [](const std::string& t) { return word_ending_at(t, 0, kReadBlock, "\n"); }}),
    [](const ::testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

}  // namespace
