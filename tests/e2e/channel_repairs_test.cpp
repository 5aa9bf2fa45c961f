// The channel table: a cover text encoded with verbit's own word list, or with -T prose in French
// or German, passed through what mail, editors, keyboards and web pages do to text, then decoded.
// Each row gives the data back byte for byte with status 0, or fails with status 2: never other
// bytes. What the decoder repairs (no-break spaces, tabs, curly apostrophes, decomposed accents,
// letter case, stray first lines) stands beside what always worked and what never can.
#include <gtest/gtest.h>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

enum class Outcome { Exact, Refused };

struct ChannelRow {
  const char* name;
  std::string command;  // a filter from standard input to standard output, run by /bin/sh
  Outcome list, french, german;
};

void PrintTo(const ChannelRow& c, std::ostream* os) { *os << c.name; }

// The Unicode changes, in python3 so that the rows say what they do.
const char* kChangeScript = R"py(import re, sys, unicodedata
mode, text = sys.argv[1], sys.stdin.read()
count = [0]
def every(n, change):
    def apply(match):
        count[0] += 1
        return change(match.group(0)) if count[0] % n == 0 else match.group(0)
    return apply
if mode == "nfd": text = unicodedata.normalize("NFD", text)
if mode == "upper": text = text.upper()
if mode == "quotes": text = re.sub(r"[^\W\d_][\w']*", every(7, lambda w: "\u2018" + w + "\u2019"), text)
if mode == "soft-hyphens": text = re.sub(r"(\w{3})(\w{3,})", lambda m: m.group(1) + "\u00ad" + m.group(2), text)
if mode == "zero-width": text = re.sub(r"\w{2,}", every(3, lambda w: w[0] + "\u200b" + w[1:]), text)
sys.stdout.write(text)
)py";

struct Dictionary {
  const char* option;
  std::string path;
};

class ChannelTable : public ::testing::TestWithParam<std::tuple<ChannelRow, int>> {};

TEST_P(ChannelTable, GivesTheBytesBackOrFails) {
  const auto& [row, which] = GetParam();
  // The built-in list (no option) is the shipped list read from tables made at build time.
  const Dictionary dictionaries[] = {{"-F", std::string(VERBIT_SOURCE_DIR) + "/data/words"},
                                     {"-T", std::string(VERBIT_TEST_DATA) + "/e2e/french-prose.txt"},
                                     {"-T", std::string(VERBIT_TEST_DATA) + "/e2e/german-prose.txt"},
                                     {nullptr, ""}};
  const Dictionary& dictionary = dictionaries[which];
  Outcome expected = which == 0 || which == 3 ? row.list : which == 1 ? row.french : row.german;
  auto with_dictionary = [&](std::vector<std::string> arguments) {
    if (dictionary.option != nullptr) arguments.insert(arguments.begin() + 1, {dictionary.option, dictionary.path});
    return arguments;
  };
  Scratch scratch;
  const std::string data = random_bytes(3000, 171);
  scratch.write("data", data);
  scratch.write("change.py", kChangeScript);
  ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), with_dictionary({"-E", "data", "cover"}));
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  ProcessResult passed = run_shell("cd " + e2e::quoted(scratch.dir()) + " && (" + row.command + ") < cover > passed");
  ASSERT_EQ(passed.status, 0) << passed.err;
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), with_dictionary({"-D", "passed"}));
  if (expected == Outcome::Exact) {
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    EXPECT_TRUE(decoded.out == data) << decoded.out.size() << " bytes";
  } else {
    EXPECT_EQ(decoded.status, 2);
    EXPECT_FALSE(decoded.err.empty());
  }
}

constexpr Outcome E = Outcome::Exact, R = Outcome::Refused;

std::string row_name(const ::testing::TestParamInfo<std::tuple<ChannelRow, int>>& info) {
  static const char* const kNames[] = {"ShippedList", "FrenchProse", "GermanProse", "BuiltInList"};
  return std::string(std::get<0>(info.param).name) + "_" + kNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChannelTable,
    ::testing::Combine(
        ::testing::Values(
            // What always worked: layout only.
            ChannelRow{"FoldAtSpaces", "fold -s -w 30", E, E, E},
            ChannelRow{"Refilled", "fmt -w 50", E, E, E},
            ChannelRow{"CrlfLineEnds", "sed 's/$/\\r/'", E, E, E},
            ChannelRow{"OneLongLine", "tr '\\n' ' '", E, E, E},
            // No-break spaces from HTML and rich-text editors, and other Unicode spaces.
            ChannelRow{"NbspAfterFullStop", "sed 's/\\.  /. \\xC2\\xA0/g'", E, E, E},
            ChannelRow{"NbspEverySpace", "sed 's/ /\\xC2\\xA0/g'", E, E, E},
            ChannelRow{"NbspFirstSpace", "sed '1s/ /\\xC2\\xA0/'", E, E, E},
            ChannelRow{"NarrowNbspEverySpace", "sed 's/ /\\xE2\\x80\\xAF/g'", E, E, E},
            ChannelRow{"IdeographicSpaces", "sed 's/ /\\xE3\\x80\\x80/g'", E, E, E},
            // Tabs.
            ChannelRow{"TabsBetweenWords", "sed 's/ /\\t/g'", E, E, E},
            ChannelRow{"TabIndentedQuote", "sed 's/^/\\t/'", E, E, E},
            ChannelRow{"UnexpandAll", "sed 's/ /        /g' | unexpand -a", E, E, E},
            // Smart punctuation.
            ChannelRow{"CurlyApostrophes", "sed \"s/'/\\xE2\\x80\\x99/g\"", E, E, E},
            ChannelRow{"CurlyQuotesAroundWords", "python3 change.py quotes", E, E, E},
            // Decomposed accents, invisible characters.
            ChannelRow{"Nfd", "python3 change.py nfd", E, E, E},
            ChannelRow{"SoftHyphens", "python3 change.py soft-hyphens", E, E, E},
            ChannelRow{"ZeroWidthSpaces", "python3 change.py zero-width", E, E, E},
            ChannelRow{"ByteOrderMark", "{ printf '\\357\\273\\277'; cat; }", E, E, E},
            // First lines that hold no word.
            ChannelRow{"FirstLineSpace", "{ printf ' \\n'; cat; }", E, E, E},
            ChannelRow{"FirstLineTab", "{ printf '\\t\\n'; cat; }", E, E, E},
            ChannelRow{"FirstLineFullStop", "{ printf '.\\n'; cat; }", E, E, E},
            ChannelRow{"FirstLineNbsp", "{ printf '\\302\\240\\n'; cat; }", E, E, E},
            // Letter case: read back only where no two dictionary words differ in case alone,
            // which prose, with its capitals at sentence starts, never gives.
            ChannelRow{"CapitalAtLineStarts", "sed -E 's/^([a-z])/\\u\\1/'", E, R, R},
            ChannelRow{"SubjectLineCapital", "sed -E '1s/^([^ ]+) ([a-z])/\\1 \\u\\2/'", E, R, R},
            ChannelRow{"Shouting", "python3 change.py upper", E, R, R},
            // What can never be read: words glued together, or cut by a hard wrap.
            ChannelRow{"LinesJoined", "tr -d '\\n'", R, R, R},
            ChannelRow{"HardWrap", "fold -w 40", R, R, R}),
        ::testing::Values(0, 1, 2, 3)),
    row_name);

}  // namespace
