// Reading the command line into the plan of a run: grouped flags, attached and separate values,
// long options, "--", which option wins, where -U stops, and what is refused.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace {

// The copied vector gains a program name in front because read_command_line counts and reads
// arguments as main receives them. The vector is gone after the return, but the tests pass string
// literals, which outlive it, so names in the result that point into them can still be compared.
CommandLine read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "verbit");
  return read_command_line(static_cast<int>(arguments.size()), arguments.data());
}

}  // namespace

// The last of the mode options decides: -E then -D decodes, -D then -E encodes, and -W takes part
// in the same contest. In the last row -F takes "-E" as its value, so no mode is set and the run
// stays at Usage.
TEST(ReadCommandLine, ModesAndPrecedence) {
  struct Case {
    std::vector<const char*> arguments;
    RunMode mode;
  } cases[] = {
      {{}, RunMode::Usage},
      {{"-E"}, RunMode::Encode},
      {{"-e"}, RunMode::Encode},
      {{"-Decode"}, RunMode::Decode},
      {{"-Encode"}, RunMode::Encode},
      {{"--decode"}, RunMode::Decode},
      {{"--encode"}, RunMode::Encode},
      {{"-E", "-D"}, RunMode::Decode},
      {{"-D", "-E"}, RunMode::Encode},
      {{"-W", "list", "-E"}, RunMode::Encode},
      {{"-E", "-W", "list"}, RunMode::WriteDictionary},
      {{"-F", "-E"}, RunMode::Usage},
  };
  for (const Case& c : cases) {
    CommandLine line = read(c.arguments);
    EXPECT_EQ(line.run_mode, c.mode) << c.arguments.size();
  }
}

TEST(ReadCommandLine, GroupedFlagsAndAttachedValues) {
  CommandLine grouped = read({"-DV", "in"});
  EXPECT_EQ(grouped.run_mode, RunMode::Decode);
  EXPECT_EQ(grouped.verbose, 1);
  EXPECT_STREQ(grouped.input_name, "in");

  CommandLine attached = read({"-E", "-L40", "-Fwords", "in"});
  EXPECT_EQ(attached.line_length, 40);
  EXPECT_STREQ(attached.dictionary_name, "words");
  EXPECT_STREQ(attached.input_name, "in");

  // A value-taking letter in a group takes the rest, or else the next argument.
  CommandLine group_value = read({"-DF", "words", "cover"});
  // D sets the mode, then F ends the group with nothing left to attach, so it takes "words" and
  // leaves "cover" as the input.
  EXPECT_EQ(group_value.run_mode, RunMode::Decode);
  EXPECT_STREQ(group_value.dictionary_name, "words");
  EXPECT_STREQ(group_value.input_name, "cover");
  // Here letters follow T, so "prose" is its value and none of them is read as a flag.
  CommandLine rest = read({"-VTprose"});
  EXPECT_TRUE(rest.text_mode);
  EXPECT_STREQ(rest.dictionary_name, "prose");
  EXPECT_EQ(read({"-EL", "30"}).line_length, 30);
}

TEST(ReadCommandLine, LongOptions) {
  CommandLine line = read({"--decode", "--file", "words", "--line-length=30", "--verbose", "cover"});
  EXPECT_EQ(line.run_mode, RunMode::Decode);
  EXPECT_STREQ(line.dictionary_name, "words");
  EXPECT_EQ(line.line_length, 30);
  EXPECT_EQ(line.verbose, 1);
  EXPECT_STREQ(line.input_name, "cover");
  // The long forms carry the side effects of the letters: --text turns text mode on, and --write
  // changes the mode as well as naming the list.
  CommandLine text = read({"--text=prose", "--write=list"});
  EXPECT_TRUE(text.text_mode);
  EXPECT_STREQ(text.dictionary_name, "prose");
  EXPECT_STREQ(text.word_list_name, "list");
  EXPECT_EQ(text.run_mode, RunMode::WriteDictionary);
  // An equals sign with nothing after it still gives a value, the empty string. That differs from
  // a bare --write at the end of the line, which is refused for a missing argument.
  EXPECT_STREQ(read({"--file="}).dictionary_name, "");
  // 1.0.0 read a dash and a word as the option of its first letter, value from the next argument.
  CommandLine word = read({"-File", "words", "-Write", "list"});
  EXPECT_STREQ(word.dictionary_name, "words");
  EXPECT_STREQ(word.word_list_name, "list");
  EXPECT_EQ(read({"--help"}).end, ScanEnd::Help);
  // Reading stops at --version, so the unknown -x behind it is never refused.
  EXPECT_EQ(read({"--version", "-x"}).end, ScanEnd::Version);
  // A dash, a name and "=" is the long option; read as letters it would be -w "rite=list".
  CommandLine equals = read({"-write=list", "-Line-Length=40"});
  EXPECT_STREQ(equals.word_list_name, "list");
  EXPECT_EQ(equals.line_length, 40);
  // A misspelt name before "=" is refused, not taken as -w with the value "irte=list", which would
  // write a file under a wrong name.
  EXPECT_EQ(read({"-wirte=list"}).end, ScanEnd::Refused);
  // The equals sign alone does not make a long option: "F./a" is no option name, so this stays -F
  // with a path that holds "=".
  EXPECT_STREQ(read({"-F./a=b"}).dictionary_name, "./a=b");
}

TEST(ReadCommandLine, DoubleDashEndsTheOptions) {
  // After "--" a leading dash has no meaning, so "-in" becomes the input and "-" the output by
  // position alone.
  CommandLine line = read({"-E", "--", "-in", "-"});
  EXPECT_EQ(line.end, ScanEnd::Complete);
  EXPECT_STREQ(line.input_name, "-in");
  EXPECT_STREQ(line.output_name, "-");
}

TEST(ReadCommandLine, ValuesFromTheNextArgumentWhateverItHolds) {
  // Each option takes the argument after it unseen: -F takes "-E", -T takes "-" and -W takes "-D".
  // Neither mode letter acts, so the mode comes from -W, and nothing is left over for an input
  // name.
  CommandLine line = read({"-F", "-E", "-T", "-", "-W", "-D"});
  EXPECT_STREQ(line.dictionary_name, "-");
  EXPECT_TRUE(line.text_mode);
  EXPECT_STREQ(line.word_list_name, "-D");
  EXPECT_EQ(line.run_mode, RunMode::WriteDictionary);
  EXPECT_EQ(line.input_name, nullptr);

  // -F and -T fill the same dictionary_name, and each also sets text_mode, so the later one must
  // undo both halves of the earlier. If -f left text_mode on, "words" would be read as prose.
  CommandLine last = read({"-T", "prose", "-f", "words"});
  EXPECT_STREQ(last.dictionary_name, "words");
  EXPECT_FALSE(last.text_mode);
  CommandLine first = read({"-F", "words", "-T", "prose"});
  EXPECT_STREQ(first.dictionary_name, "prose");
  EXPECT_TRUE(first.text_mode);
  EXPECT_EQ(read({}).dictionary_name, nullptr);
}

TEST(ReadCommandLine, FileNames) {
  CommandLine line = read({"in", "-V", "out"});
  EXPECT_STREQ(line.input_name, "in");
  EXPECT_STREQ(line.output_name, "out");
  EXPECT_EQ(line.verbose, 1);
  // An empty argument is kept as a name and holds its position; dropping it would leave
  // output_name null.
  CommandLine standard = read({"-", ""});
  EXPECT_STREQ(standard.input_name, "-");
  EXPECT_STREQ(standard.output_name, "");
}

TEST(ReadCommandLine, UsageActsWhereItStands) {
  struct Case {
    const char* option;
    ScanEnd end;
  };
  for (Case c : {Case{"-U", ScanEnd::Usage}, Case{"-u", ScanEnd::Usage}, Case{"-?", ScanEnd::Usage},
                 Case{"-Usage", ScanEnd::Usage}, Case{"-VU", ScanEnd::Usage}, Case{"--help", ScanEnd::Help},
                 Case{"-h", ScanEnd::Help}, Case{"-Vh", ScanEnd::Help}, Case{"-help", ScanEnd::Help}}) {
    // "in" is recorded before the option stops the reading. Had reading gone on, "a" would be the
    // output and "b" a third name, which is refused.
    CommandLine line = read({"in", c.option, "a", "b", "-F", "-x"});
    EXPECT_EQ(line.end, c.end) << c.option;
    EXPECT_STREQ(line.input_name, "in") << c.option;
    EXPECT_EQ(line.output_name, nullptr) << c.option;
  }
  // As the value of -F, "-U" is only a file name and does not stop the reading.
  EXPECT_EQ(read({"-F", "-U"}).end, ScanEnd::Complete);
}

TEST(ReadCommandLine, RefusalsNameTheArgument) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  } cases[] = {
      {{"-x"}, "Unknown option -x.  Use -U for the list of options.\n"},
      {{"-Q", "-E"}, "Unknown option -Q.  Use -U for the list of options.\n"},
      {{"-Dx"}, "Unknown option -x in -Dx.  Use -U for the list of options.\n"},
      {{"-1"}, "Unknown option -1.  Use -U for the list of options.\n"},
      {{"--files=w"}, "Unknown option --files.  Use -U for the list of options.\n"},
      {{"---"}, "Unknown option ---.  Use -U for the list of options.\n"},
      {{"--encode=yes"}, "Option --encode takes no value.\n"},
      {{"in", "out", "-F"}, "Argument missing for -F flag.\n"},
      {{"-f"}, "Argument missing for -F flag.\n"},
      {{"-EL"}, "Argument missing for -L flag.\n"},
      {{"--write"}, "Argument missing for --write flag.\n"},
      {{"-L", "abc"}, "-L needs a number from 1 to 4096, not \"abc\".\n"},
      {{"-L0"}, "-L needs a number from 1 to 4096, not \"0\".\n"},
      {{"-L", ""}, "-L needs a number from 1 to 4096, not \"\".\n"},
      {{"--line-length=4097"}, "--line-length needs a number from 1 to 4096, not \"4097\".\n"},
      {{"-Length", "40"}, "-L needs a number from 1 to 4096, not \"ength\".\n"},
      {{"-Version"}, "-Version is ambiguous: write --version for the version, or -V for verbose.\n"},
      {{"a", "b", "c"}, "Too many file names specified.\n"},
      {{"-", "-", "-", "-U"}, "Too many file names specified.\n"},
  };
  // The messages are compared whole. A short option is named by its capital, so -f reports -F,
  // while a long one is named as typed. "-Length" without "=" is -L with "ength" attached, and
  // three names are refused before a later -U is reached.
  for (const Case& c : cases) {
    CommandLine line = read(c.arguments);
    EXPECT_EQ(line.end, ScanEnd::Refused) << c.message;
    EXPECT_EQ(line.refusal, c.message);
  }
}

TEST(LineLength, DigitsFromOneTo4096) {
  struct Case {
    const char* text;
    int32_t length;
  } cases[] = {{"72", 72},    {"1", 1},      {"4096", 4096}, {"0040", 40}, {"4097", -1},     {"0", -1},
               {"-5", -1},    {"12abc", -1}, {"abc", -1},    {"", -1},     {" 30", -1},      {"+40", -1},
               {"99999999999", -1}, {"00000000000000000007", 7}};
  // -1 marks text that is no length. Leading zeros do not count against the range, so a long run
  // of them before 7 still gives 7, while 99999999999, too large for int32_t, must give -1 and not
  // a wrapped number.
  for (const Case& c : cases) EXPECT_EQ(line_length_from(c.text), c.length) << c.text;
  EXPECT_EQ(read({"-L", "12"}).line_length, 12);
  // Without -L the length is 65.
  EXPECT_EQ(read({}).line_length, 65);
}
