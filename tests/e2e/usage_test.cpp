// The usage text: where -U, -u, -? and -Usage print it, and what a run without a mode option does.
#include <gtest/gtest.h>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> absent = {};  // files in the folder that the run must not create
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageOption : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageOption, PrintsTheUsageTextOnStandardErrorOnly) {
  const UsageCase& c = GetParam();
  Scratch scratch;
  scratch.write("dict", e2e::word_list_text({"alpha", "beta", "gamma"}));
  scratch.write("in", "data");
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  for (const std::string& name : c.absent) EXPECT_FALSE(scratch.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageOption,
    ::testing::Values(
        UsageCase{"U", {"-U"}, {}},
        UsageCase{"LowerU", {"-u"}, {}},
        UsageCase{"QuestionMark", {"-?"}, {}},
        UsageCase{"UsageSpelledOut", {"-Usage"}, {}},
        UsageCase{"AfterModeAndDictionary", {"-E", "-F", "dict", "-U"}, {}},
        // The dictionary is never opened, neither a named one nor the missing default.
        UsageCase{"NonexistentDictionary", {"-D", "-F", "no-such-dictionary", "-U"}, {}},
        UsageCase{"DefaultDictionaryMissing", {"-E", "-u"}, {}},
        UsageCase{"TextDictionaryMissing", {"-T", "no-such-prose", "-?"}, {}},
        // Nothing after it is looked at: a missing value, a third name, files never opened.
        UsageCase{"MissingValueAfterIt", {"-U", "-F"}, {}},
        UsageCase{"ThreeNamesAfterIt", {"-E", "-U", "in", "out", "third"}, {"out", "third"}},
        UsageCase{"MissingInputAfterIt", {"-?", "no-such-input", "out"}, {"out"}},
        UsageCase{"WordListNamedAfterIt", {"-U", "-W", "list"}, {"list"}},
        // As the value of -F, -L, -T or -W it is a value; the next one is the option.
        UsageCase{"AfterItselfAsDictionaryName", {"-F", "-U", "-U"}, {}},
        UsageCase{"AfterItselfAsTextDictionary", {"-T", "-?", "-u"}, {}},
        UsageCase{"AfterItselfAsWordListName", {"-W", "-u", "-U"}, {"-u"}},
        UsageCase{"AfterNamedInput", {"-E", "in", "-U"}, {}}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Files named before it are never opened: an output is neither created nor emptied.
TEST(UsageOption, OutputNamedBeforeItIsLeftAlone) {
  Scratch scratch;
  scratch.write("dict", e2e::word_list_text({"alpha", "beta", "gamma"}));
  scratch.write("old", "something that was here before\n");
  ProcessResult created = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "dict", "-", "new", "-U"}, "data");
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(created.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  EXPECT_FALSE(scratch.exists("new"));
  ProcessResult emptied = e2e::run_verbit_in(scratch.dir(), {"dict", "old", "-?"});
  EXPECT_EQ(emptied.status, 0);
  EXPECT_EQ(emptied.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  EXPECT_EQ(scratch.read("old"), "something that was here before\n");
}

// --help and -h answer on standard output, so that `verbit --help | less` and $(verbit --version)
// see them; -U, -? and --usage keep the usage text on standard error.
struct AnswerCase {
  const char* name;
  std::vector<std::string> arguments;
  bool version;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class StandardOutputAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(StandardOutputAnswer, GoesToStandardOutputWithStatusZero) {
  const AnswerCase& c = GetParam();
  Scratch scratch;
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, c.version ? std::string("verbit " VERBIT_VERSION "\n") : e2e::usage_text(VERBIT_INVOKED_NAME));
  EXPECT_FALSE(scratch.exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputAnswer,
    ::testing::Values(AnswerCase{"Help", {"--help"}, false}, AnswerCase{"H", {"-h"}, false},
                      AnswerCase{"CapitalH", {"-H"}, false}, AnswerCase{"HelpSpelledOut", {"-help"}, false},
                      AnswerCase{"HInAGroup", {"-Eh", "-F", "no-such-dictionary"}, false},
                      AnswerCase{"HelpAfterNames", {"-E", "in", "out", "--help", "-F"}, false},
                      AnswerCase{"Version", {"--version"}, true},
                      AnswerCase{"VersionAfterOptions", {"-D", "-F", "no-such-dictionary", "--VERSION"}, true}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(StandardOutputAnswer, UsageSpelledOutStaysOnStandardError) {
  Scratch scratch;
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"--usage"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
}

// An answer that cannot be written is a failure, as for any output.
TEST(StandardOutputAnswer, AFailedWriteIsReported) {
  struct Case {
    std::string redirection;
    std::string message;
  };
  for (const Case& c : {Case{"> /dev/full", "Cannot write standard output: No space left on device\n"},
                        Case{">&-", "Cannot write standard output: Bad file descriptor\n"}}) {
    for (const char* option : {"--help", "--version"}) {
      ProcessResult result = run_shell(e2e::verbit_command() + " " + option + " " + c.redirection);
      EXPECT_EQ(result.status, 2) << option << " " << c.redirection;
      EXPECT_EQ(result.err, c.message) << option << " " << c.redirection;
    }
  }
}

TEST(UsageOption, NamesTheProgramAsInvoked) {
  Scratch scratch;
  ProcessResult result = run_shell("cd " + e2e::quoted(scratch.dir()) + " && ln -s " + e2e::quoted(VERBIT_BINARY) +
                                   " coder && " + e2e::runner_command() + "./coder -U");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, e2e::usage_text("./coder"));
}

struct NoModeCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> absent = {};  // names given that the run must not create
};

void PrintTo(const NoModeCase& c, std::ostream* os) { *os << c.name; }

class NoModeOption : public ::testing::TestWithParam<NoModeCase> {};

TEST_P(NoModeOption, WithAnOpenableDictionaryPrintsTheUsageText) {
  const NoModeCase& c = GetParam();
  Scratch scratch;
  scratch.write("dict", e2e::word_list_text({"alpha", "beta", "gamma"}));
  scratch.write("prose", "Some prose, with words in it.\n");
  scratch.write("in", "data");
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments, "stdin data");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  for (const std::string& name : c.absent) EXPECT_FALSE(scratch.exists(name)) << name;
  EXPECT_EQ(scratch.read("in"), "data");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoModeOption,
    ::testing::Values(NoModeCase{"WordList", {"-F", "dict"}, {}},
                      NoModeCase{"Prose", {"-T", "prose"}, {}},
                      NoModeCase{"VerboseAndLineLength", {"-V", "-L", "30", "-F", "dict"}, {}},
                      NoModeCase{"TwoFileNames", {"-F", "dict", "in", "out"}, {"out"}},
                      NoModeCase{"StandardStreams", {"-", "-", "-F", "dict"}, {}}),
    [](const ::testing::TestParamInfo<NoModeCase>& info) { return std::string(info.param.name); });

// The built-in list is there on every machine: plain verbit shows the usage text, and names
// given without a mode are never opened.
TEST(NoModeOption, WithTheBuiltInListPrintsTheUsageText) {
  Scratch scratch;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"-V"}, {"-L", "10"}, {"no-such-input", "out"}}) {
    ProcessResult result = e2e::run_verbit_in(scratch.dir(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, e2e::usage_text(VERBIT_INVOKED_NAME));
  }
  EXPECT_FALSE(scratch.exists("out"));
}

}  // namespace
