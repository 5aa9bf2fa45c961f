// Reading the command line into the plan of a run: folding, values, precedence and where -U stops.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace {

CommandLine read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "verbit");
  return read_command_line(static_cast<int>(arguments.size()), arguments.data(), "/usr/dict/words");
}

}  // namespace

TEST(ReadCommandLine, ModesAndPrecedence) {
  struct Case {
    std::vector<const char*> arguments;
    RunMode mode;
  } cases[] = {
      {{}, RunMode::Usage},
      {{"-E"}, RunMode::Encode},
      {{"-e"}, RunMode::Encode},
      {{"-Decode"}, RunMode::Decode},
      {{"-E", "-D"}, RunMode::Decode},
      {{"-D", "-E"}, RunMode::Encode},
      {{"-W", "list", "-E"}, RunMode::Encode},
      {{"-E", "-W", "list"}, RunMode::WriteDictionary},
      {{"-x", "-Z", "-1", "--", "-\xE9"}, RunMode::Usage},
      {{"-F", "-E"}, RunMode::Usage},
  };
  for (const Case& c : cases) {
    CommandLine line = read(c.arguments);
    EXPECT_EQ(line.run_mode, c.mode) << c.arguments.size();
    EXPECT_EQ(line.end, ScanEnd::Complete);
  }
}

TEST(ReadCommandLine, ValuesAreTheNextArgumentWhateverItHolds) {
  CommandLine line = read({"-Ffile", "-E", "-T", "-", "-W", "-D"});
  EXPECT_STREQ(line.dictionary_name, "-");
  EXPECT_TRUE(line.text_mode);
  EXPECT_STREQ(line.word_list_name, "-D");
  EXPECT_EQ(line.run_mode, RunMode::WriteDictionary);
  EXPECT_EQ(line.input_name, nullptr);

  CommandLine last = read({"-T", "prose", "-f", "words"});
  EXPECT_STREQ(last.dictionary_name, "words");
  EXPECT_FALSE(last.text_mode);
  CommandLine first = read({"-F", "words", "-T", "prose"});
  EXPECT_STREQ(first.dictionary_name, "prose");
  EXPECT_TRUE(first.text_mode);
  EXPECT_STREQ(read({}).dictionary_name, "/usr/dict/words");
}

TEST(ReadCommandLine, FileNames) {
  CommandLine line = read({"in", "-V", "out"});
  EXPECT_STREQ(line.input_name, "in");
  EXPECT_STREQ(line.output_name, "out");
  EXPECT_EQ(line.verbose, 1);
  CommandLine standard = read({"-", ""});
  EXPECT_STREQ(standard.input_name, "-");
  EXPECT_STREQ(standard.output_name, "");
  CommandLine three = read({"-", "-", "-", "-U"});
  EXPECT_EQ(three.end, ScanEnd::TooManyNames);
}

TEST(ReadCommandLine, UsageActsWhereItStands) {
  for (const char* option : {"-U", "-u", "-?", "-Usage"}) {
    CommandLine line = read({"in", option, "a", "b", "-F"});
    EXPECT_EQ(line.end, ScanEnd::Usage) << option;
    EXPECT_STREQ(line.input_name, "in");
    EXPECT_EQ(line.output_name, nullptr);
  }
  EXPECT_EQ(read({"-F", "-U"}).end, ScanEnd::Complete);
  EXPECT_EQ(read({"-L", "-?"}).end, ScanEnd::Complete);
}

TEST(ReadCommandLine, MissingValues) {
  for (const char* option : {"-F", "-f", "-L", "-T", "-w", "-Wide"}) {
    CommandLine line = read({"in", "out", option});
    EXPECT_EQ(line.end, ScanEnd::MissingArgument) << option;
    EXPECT_EQ(line.missing_letter, option[1] >= 'a' ? option[1] - 32 : option[1]);
    EXPECT_STREQ(line.output_name, "out");
  }
}

TEST(LineLength, ConversionAndClamp) {
  struct Case {
    const char* text;
    int32_t length;
  } cases[] = {{"72", 72},   {"12abc", 12},  {"abc", 1},     {"0", 1},     {"-5", 1},       {"-3", 1},
               {"4096", 4096}, {"4097", 4096}, {"5000", 4096}, {" \t+30", 30}, {"", 1},        {"+", 1},
               {"99999999999", 4096}, {"-99999999999", 1}, {"2147483648", 4096}, {"00000000000000000007", 7}};
  for (const Case& c : cases) EXPECT_EQ(line_length_from(c.text), c.length) << c.text;
  EXPECT_EQ(read({"-L", "12abc"}).line_length, 12);
  EXPECT_EQ(read({}).line_length, 65);
}
