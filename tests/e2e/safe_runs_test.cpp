// What a newcomer types, from option habits of other Unix tools, and what each run leaves: the
// status, the exact message, and the bytes of every file in the folder before and after. No run
// that fails touches a file, and an output appears only when the run succeeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

const std::string kWords = VERBIT_SOURCE_DIR "/data/words";
const std::string kNote = "Meet me at the old oak at noon.\n";

// Every file of the folder and what it holds; a symbolic link as "-> target".
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = read_file(entry.path().string());
    } else {
      files[name] = "(not a file)";
    }
  }
  return files;
}

std::string listing(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + ": " + std::to_string(bytes.size()) + " bytes\n";
  return text;
}

// The folder every row starts from: note.txt (32 bytes) and its cover text, a damaged copy of it,
// a word list with an empty word, prose, and an old output.
void lay_out(const Scratch& scratch) {
  scratch.write("note.txt", kNote);
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", kWords, "note.txt", "note.cover"});
  ASSERT_EQ(made.status, 0) << made.err;
  scratch.write("damaged.cover", e2e::replace_word(scratch.read("note.cover"), 12, "zz9zz"));
  scratch.write("bad.words", "apple\nbanana\n\ncherry\n");
  scratch.write("book.txt", "A book of prose, with words in it; and more words.\n");
  scratch.write("out", "what out held before\n");
}

enum class Output { None, Usage, Cover, Note };

struct Row {
  const char* name;
  std::string command;  // run by /bin/sh in the folder; {verbit} is the program, {W} the word list
  int status;
  std::string message;  // standard error exactly, unless the output is the usage text
  Output output;        // what standard output holds
  std::map<std::string, std::string> changed = {};  // files whose bytes change: name and new bytes
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class NewcomerRow : public ::testing::TestWithParam<Row> {};

TEST_P(NewcomerRow, LeavesEveryFileAsItShould) {
  const Row& row = GetParam();
  Scratch scratch;
  lay_out(scratch);
  std::map<std::string, std::string> expected = snapshot(scratch.dir());
  for (const auto& [name, bytes] : row.changed) expected[name] = bytes;
  std::string command = row.command;
  for (size_t at; (at = command.find("{verbit}")) != std::string::npos;) command.replace(at, 8, e2e::verbit_command());
  for (size_t at; (at = command.find("{W}")) != std::string::npos;) command.replace(at, 3, e2e::quoted(kWords));
  ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + command);
  EXPECT_EQ(result.status, row.status);
  if (row.output == Output::Usage) {
    EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  } else {
    EXPECT_EQ(result.err, row.message);
  }
  switch (row.output) {
    case Output::None:
    case Output::Usage: EXPECT_EQ(result.out, ""); break;
    case Output::Note: EXPECT_EQ(result.out, kNote); break;
    case Output::Cover: {
      scratch.write("cover.out", result.out);
      ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", kWords, "cover.out"});
      EXPECT_EQ(back.out, kNote);
      std::filesystem::remove(scratch.path("cover.out"));
      break;
    }
  }
  std::map<std::string, std::string> after = snapshot(scratch.dir());
  EXPECT_TRUE(after == expected) << "before, as expected:\n" << listing(expected) << "after:\n" << listing(after);
}

const std::string kUnknownX = "Unknown option -x.  Use -U for the list of options.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, NewcomerRow,
    ::testing::Values(
        Row{"LineLengthAttached", "{verbit} -E -L40 -F {W} note.txt", 0, "", Output::Cover},
        Row{"DictionaryAttached", "{verbit} -D -F{W} note.cover", 0, "", Output::Note},
        Row{"GroupedModeAndDictionary", "{verbit} -DF {W} note.cover", 0, "", Output::Note},
        Row{"LongOptions", "{verbit} --decode --file {W} note.cover", 0, "", Output::Note},
        Row{"LongOptionsWithEquals", "{verbit} --encode --line-length=30 --file={W} note.txt", 0, "", Output::Cover},
        // --help and --version answer on standard output, sent here where the table looks.
        Row{"Help", "{verbit} --help >&2", 0, "", Output::Usage},
        Row{"Version", "{verbit} --version >&2", 0, "verbit " VERBIT_VERSION "\n", Output::None},
        Row{"UnknownLetter", "{verbit} -x -E -F {W} note.txt note.cover", 2, kUnknownX, Output::None},
        Row{"UnknownCapital", "{verbit} -Q -D -F {W} note.cover out", 2,
            "Unknown option -Q.  Use -U for the list of options.\n", Output::None},
        Row{"NoMode", "{verbit} -F {W} note.txt note.cover", 0, "", Output::Usage},
        Row{"UsageAfterNames", "{verbit} -E -F {W} note.txt note.cover -?", 0, "", Output::Usage},
        Row{"WordListWithNames", "{verbit} -F {W} -W /dev/null note.txt note.cover", 0, "", Output::None},
        Row{"ThirdName", "{verbit} -E -F {W} note.txt note.cover extra", 2, "Too many file names specified.\n",
            Output::None},
        Row{"ValueMissingAtTheEnd", "{verbit} -E note.txt note.cover -F", 2, "Argument missing for -F flag.\n",
            Output::None},
        Row{"DictionaryMissing", "{verbit} -E -F /nonexistent note.txt note.cover", 2,
            "Cannot open word list file /nonexistent: No such file or directory\n", Output::None},
        Row{"ListWithAnEmptyWord", "{verbit} -E -F bad.words note.txt note.cover", 2,
            "Word list file bad.words has an empty word at line 3: cover texts made with it cannot be decoded.\n",
            Output::None},
        Row{"NamesSwapped", "{verbit} -D -F {W} note.txt note.cover", 2,
            "Damaged or incomplete cover text in input file note.txt.\n", Output::None},
        Row{"DamagedTextIntoOldOutput", "{verbit} -D -F {W} damaged.cover out", 2,
            "Disaster!!  Word \"zz9zz\" not found in dictionary.\n", Output::None},
        Row{"DamagedTextIntoNewOutput", "{verbit} -D -F {W} damaged.cover new", 2,
            "Disaster!!  Word \"zz9zz\" not found in dictionary.\n", Output::None},
        Row{"LineLengthNotANumber", "{verbit} -E -L abc -F {W} note.txt out", 2,
            "-L needs a number from 1 to 4096, not \"abc\".\n", Output::None},
        Row{"WordListOverItsProse", "{verbit} -T book.txt -W book.txt", 2,
            "Output dictionary file book.txt is the same file as word list file book.txt.\n", Output::None},
        // What succeeds replaces the output whole.
        Row{"DecodeOverAnOldOutput", "{verbit} -D -F {W} note.cover out", 0, "", Output::None, {{"out", kNote}}},
        Row{"DecodeIntoANewOutput", "{verbit} -D note.cover new", 0, "", Output::None, {{"new", kNote}}},
        // A name for a standard descriptor writes through it, as the shell set it up.
        Row{"StandardOutputByNameAppends", "{verbit} -D -F {W} note.cover /dev/stdout >> out", 0, "", Output::None,
            {{"out", "what out held before\n" + kNote}}},
        // A closed standard stream stays unusable by name.
        Row{"ClosedStandardOutputByName", "{verbit} -E -F {W} note.txt /dev/stdout >&-", 2,
            "Cannot open output file /dev/stdout: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardOutputByDescriptorName", "{verbit} -D -F {W} note.cover /dev/fd/1 >&-", 2,
            "Cannot open output file /dev/fd/1: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardOutputThroughProc", "{verbit} -D -F {W} note.cover /proc/self/fd/1 >&-", 2,
            "Cannot open output file /proc/self/fd/1: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardInputByName", "{verbit} -E -F {W} /dev/stdin out <&-", 2,
            "Cannot open input file /dev/stdin: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardInputAsDictionary", "{verbit} -E -F /dev/stdin note.txt out <&-", 2,
            "Cannot open word list file /dev/stdin: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardOutputAsWordList", "{verbit} -F {W} -W /dev/stdout >&-", 2,
            "Cannot open output dictionary file /dev/stdout: Bad file descriptor\n", Output::None},
        // ... however it is spelt: the file it reaches is the closed stream's stand-in.
        Row{"ClosedStandardOutputThroughADot", "{verbit} -E -F {W} note.txt /dev/./stdout >&-", 2,
            "Cannot open output file /dev/./stdout: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardOutputWithTwoSlashes", "{verbit} -D -F {W} note.cover //dev/stdout >&-", 2,
            "Cannot open output file //dev/stdout: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardOutputThroughTheThread", "{verbit} -D -F {W} note.cover /proc/thread-self/fd/1 >&-", 2,
            "Cannot open output file /proc/thread-self/fd/1: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardInputThroughADot", "{verbit} -E -F {W} /dev/./stdin out <&-", 2,
            "Cannot open input file /dev/./stdin: Bad file descriptor\n", Output::None},
        Row{"ClosedStandardInputAsDictionaryThroughTheThread", "{verbit} -E -F /proc/thread-self/fd/0 note.txt out <&-",
            2, "Cannot open word list file /proc/thread-self/fd/0: Bad file descriptor\n", Output::None},
        // An open one works by any spelling, as by its own name.
        Row{"StandardOutputByNameThroughADotAppends", "{verbit} -D -F {W} note.cover /dev/./stdout >> out", 0, "",
            Output::None, {{"out", "what out held before\n" + kNote}}},
        Row{"DescriptorByNameOfStandardInputThroughADot", "{verbit} -D -F {W} /dev/./stdin < note.cover", 0, "",
            Output::Note},
        Row{"DescriptorByNameNineAppends", "{verbit} -D -F {W} note.cover /dev/fd/9 9>> out", 0, "", Output::None,
            {{"out", "what out held before\n" + kNote}}},
        Row{"DescriptorByNameNineteenAppends", "bash -c \"{verbit} -D -F {W} note.cover /dev/fd/19 19>> out\"", 0, "",
            Output::None, {{"out", "what out held before\n" + kNote}}},
        // Reading a FIFO waits for a writer: the same one as the output would wait for ever.
        Row{"FifoAsInputAndOutput", "mkfifo ff && {verbit} -E -F {W} ff ff", 2,
            "Output file ff is the same file as input file ff.\n", Output::None, {{"ff", "(not a file)"}}},
        // A link to nothing is followed, as > would: the file appears only when the run succeeds.
        Row{"LinkToNothingFailedRun", "ln -s target dangling && {verbit} -D -F {W} damaged.cover dangling",
            2, "Disaster!!  Word \"zz9zz\" not found in dictionary.\n", Output::None, {{"dangling", "-> target"}}},
        Row{"LinkToNothing", "ln -s target dangling && {verbit} -D -F {W} note.cover dangling", 0, "",
            Output::None, {{"dangling", "-> target"}, {"target", kNote}}},
        // Names reach the terminal escaped, as words do.
        Row{"EscapeSequenceInName", "{verbit} -E \"$(printf 'a\\033[2Jb')\"", 2,
            "Cannot open input file a\\x1B[2Jb: No such file or directory\n", Output::None},
        Row{"TitleSequenceInOutputName", "{verbit} -E note.txt \"$(printf 'no\\033]0;title\\007/out')\"", 2,
            "Cannot open output file no\\x1B]0;title\\x07/out: No such file or directory\n", Output::None},
        Row{"C1ControlInName", "{verbit} -D -F \"$(printf '\\302\\233''31m')\" note.cover", 2,
            "Cannot open word list file \\xC2\\x9B31m: No such file or directory\n", Output::None},
        Row{"EightBitControlInName", "{verbit} -E \"$(printf 'x\\233''2J')\"", 2,
            "Cannot open input file x\\x9B2J: No such file or directory\n", Output::None}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The built-in list is verbit's own word list: the default gives the very texts that -F with the
// file gives, and decodes them.
TEST(BuiltInList, IsTheShippedFileByteForByte) {
  Scratch scratch;
  scratch.write("data", random_bytes(5000, 17));
  for (int attempt = 0; attempt < 5; ++attempt) {
    ProcessResult file = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", kWords, "data"});
    ProcessResult builtin = e2e::run_verbit_in(scratch.dir(), {"-E", "data"});
    ASSERT_EQ(file.status, 0);
    ASSERT_EQ(builtin.status, 0);
    // The decoy comes from the clock second: compare the texts made within one second.
    if (file.out.substr(0, 40) != builtin.out.substr(0, 40) && attempt < 4) continue;
    EXPECT_TRUE(file.out == builtin.out);
    break;
  }
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", kWords, "data", "cover"});
  ASSERT_EQ(made.status, 0);
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "cover"});
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(back.out == scratch.read("data"));
  // -V and -W read it as the file: the same messages and the same list.
  ProcessResult verbose_file = e2e::run_verbit_in(scratch.dir(), {"-V", "-D", "-F", kWords, "cover"});
  ProcessResult verbose_builtin = e2e::run_verbit_in(scratch.dir(), {"-V", "-D", "cover"});
  EXPECT_EQ(verbose_builtin.err, verbose_file.err);
  ProcessResult list = e2e::run_verbit_in(scratch.dir(), {"-W", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(scratch.read("list") == read_file(kWords));
  ProcessResult checked = e2e::run_verbit_in(scratch.dir(), {"-V", "-W", "/dev/null"});
  EXPECT_EQ(checked.err, "Word list growing to 27000 entries.\n" + [] {
    std::string growth;
    for (int entries = 28000; entries <= 73000; entries += 1000)
      growth += "Word list growing to " + std::to_string(entries) + " entries.\n";
    return growth;
  }() + "72514 words in dictionary: 16 bits per word\n");
}

// ---------------------------------------------------------------------------------------------
// The output is written beside its name and renamed over it: what kind of file the name is
// decides how.

std::string mode_of(const std::string& path) {
  return run_shell("stat -c %a " + e2e::quoted(path)).out;
}

TEST(WholeOutput, KeepsTheOldModeAndAPlainCreateGetsTheUmask) {
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell("chmod 604 " + e2e::quoted(scratch.path("out"))).status, 0);
  std::string in_folder = "cd " + e2e::quoted(scratch.dir()) + " && umask 027 && " + e2e::verbit_command();
  ASSERT_EQ(run_shell(in_folder + " -D note.cover out").status, 0);
  EXPECT_EQ(scratch.read("out"), kNote);
  EXPECT_EQ(mode_of(scratch.path("out")), "604\n");
  ASSERT_EQ(run_shell(in_folder + " -D note.cover new").status, 0);
  EXPECT_EQ(mode_of(scratch.path("new")), "640\n");
  ASSERT_EQ(run_shell(in_folder + " -W list").status, 0);
  EXPECT_EQ(mode_of(scratch.path("list")), "640\n");
}

TEST(WholeOutput, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell("cd " + e2e::quoted(scratch.dir()) + " && mkdir real && echo old > real/target && "
                      "ln -s real/target link").status, 0);
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-D", "note.cover", "link"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("link")));
  EXPECT_EQ(scratch.read("real/target"), kNote);
  // The new file was made beside the target, and nothing else is left there.
  EXPECT_EQ(run_shell("ls -A " + e2e::quoted(scratch.path("real"))).out, "target\n");
  ProcessResult failed = e2e::run_verbit_in(scratch.dir(), {"-D", "damaged.cover", "link"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(scratch.read("real/target"), kNote);
  EXPECT_EQ(run_shell("ls -A " + e2e::quoted(scratch.path("real"))).out, "target\n");
}

// A rename would part the names of a file with hard links: such a file is written in place, as
// are devices and FIFOs, once the dictionary is loaded and accepted.
TEST(WholeOutput, HardLinksDevicesAndFifosAreWrittenInPlace) {
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell("cd " + e2e::quoted(scratch.dir()) + " && ln out other-name && mkfifo fifo").status, 0);
  ProcessResult linked = e2e::run_verbit_in(scratch.dir(), {"-D", "note.cover", "out"});
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(scratch.read("other-name"), kNote);
  ProcessResult fifo = run_shell("cd " + e2e::quoted(scratch.dir()) + " && { cat fifo > from-fifo & " +
                                 e2e::verbit_command() + " -D note.cover fifo; wait; }");
  ASSERT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(scratch.read("from-fifo"), kNote);
  ProcessResult device = e2e::run_verbit_in(scratch.dir(), {"-E", "note.txt", "/dev/null"});
  EXPECT_EQ(device.status, 0);
  // Opened in place only once the list is accepted: a refused list leaves such a file alone.
  ProcessResult refused = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "bad.words", "note.txt", "out"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(scratch.read("other-name"), kNote);
}

// Whatever fails after the new file was begun removes it.
TEST(WholeOutput, NoNewFileIsLeftBehind) {
  Scratch scratch;
  lay_out(scratch);
  std::map<std::string, std::string> before = snapshot(scratch.dir());
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-D", "-F", kWords, "damaged.cover", "out"},
                                             {"-D", "-V", "-F", kWords, "damaged.cover", "out"},
                                             {"-D", "note.txt", "out"},
                                             {"-D", "note.txt", "new"}}) {
    ProcessResult result = e2e::run_verbit_in(scratch.dir(), arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(snapshot(scratch.dir()) == before) << listing(snapshot(scratch.dir()));
  }
}

}  // namespace
