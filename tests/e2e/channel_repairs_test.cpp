// The channel table: a cover text encoded with verbit's own word list, or with -T prose in French
// or German, passed through what mail, editors, keyboards and web pages do to text, then decoded.
// Each row gives the data back byte for byte with status 0, or fails with status 2: never other
// bytes. What the decoder repairs (no-break spaces, tabs, curly apostrophes, decomposed accents,
// letter case, stray first lines) stands beside what always worked and what never can.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
            // Line and page separators in place of line feeds: word processors, JSON strings.
            ChannelRow{"LineSeparators", "sed -z 's/\\n/\\xE2\\x80\\xA8/g'", E, E, E},
            ChannelRow{"ParagraphSeparators", "sed -z 's/\\n\\n/\\xE2\\x80\\xA9/g'", E, E, E},
            ChannelRow{"VerticalTabs", "tr '\\n' '\\v'", E, E, E},
            ChannelRow{"NextLineCharacters", "sed -z 's/\\n/\\xC2\\x85/g'", E, E, E},
            // Letter case: read back only where no two dictionary words differ in case alone,
            // which prose, with its capitals at sentence starts, never gives.
            ChannelRow{"CapitalAtLineStarts", "sed -E 's/^([a-z])/\\u\\1/'", E, R, R},
            // A capital on the first data word alone cannot be told from damage: a changed letter
            // makes a proper noun of the list a capitalised common word ("Gaul" made "Haul").
            ChannelRow{"SubjectLineCapital", "sed -E '1s/^([^ ]+) ([a-z])/\\1 \\u\\2/'", R, R, R},
            ChannelRow{"Shouting", "python3 change.py upper", E, R, R},
            // What can never be read: words glued together, or cut by a hard wrap.
            ChannelRow{"LinesJoined", "tr -d '\\n'", R, R, R},
            // A page break, as pdftotext writes between pages, whose lines it may have reordered.
            ChannelRow{"FormFeedBetweenPages", "sed '3s/^/\\f/'", R, R, R},
            ChannelRow{"HardWrap", "fold -w 40", R, R, R}),
        ::testing::Values(0, 1, 2, 3)),
    row_name);

}  // namespace

namespace {

// A text of the built-in list with a fixed decoy, so that every message below is fixed too.
std::string fixed_text(const Scratch& scratch, const std::string& data) {
  scratch.write("data", data);
  ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), {"-E", "data", "cover"});
  EXPECT_EQ(encoded.status, 0) << encoded.err;
  std::string text = scratch.read("cover");
  return "Lemon" + text.substr(text.find(' '));
}

struct AroundCase {
  const char* name;
  std::function<std::string(const std::string&)> change;
  std::string err;  // {word3} stands for the first word of the third line
};

void PrintTo(const AroundCase& c, std::ostream* os) { *os << c.name; }

class TextAround : public ::testing::TestWithParam<AroundCase> {};

// What stands around a cover text (a greeting, a signature, mail quote marks, a PDF's page
// breaks) fails the run with a message that says what to take off.
TEST_P(TextAround, FailsAndSaysWhatToTakeOff) {
  const AroundCase& c = GetParam();
  Scratch scratch;
  const std::string data = random_bytes(200, 23);
  std::string text = fixed_text(scratch, data);
  std::vector<e2e::WordSpan> spans = e2e::word_spans(text);
  size_t third_line = text.find('\n', text.find('\n') + 1) + 1;
  std::string word3;
  for (const e2e::WordSpan& span : spans)
    if (span.begin == third_line) word3 = text.substr(span.begin, span.end - span.begin);
  ASSERT_FALSE(word3.empty());
  scratch.write("passed", c.change(text));
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-D", "passed"});
  EXPECT_EQ(decoded.status, 2);
  std::string err = c.err;
  for (size_t at; (at = err.find("{word3}")) != std::string::npos;) err.replace(at, 7, word3);
  EXPECT_EQ(decoded.err, err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextAround,
    ::testing::Values(
        AroundCase{"Greeting", [](const std::string& t) { return "Dear Ann,\n\n" + t; },
                   "Word \"Croat\" on line 3 gives a value that no encoder writes: the text was changed, or made with "
                   "another dictionary.\n"
                   "Words before the cover text (a greeting, say) may have been copied with it: take them off, so that "
                   "the text begins with its decoy word.\n"},
        AroundCase{"Signature", [](const std::string& t) { return t + "\nCheers,\nMary\n"; },
                   "Disaster!!  Word \"Cheers\" not found in dictionary.\n"
                   "Word \"Cheers\" would be \"cheers\" with its case ignored, but after a sentence mark the encoder "
                   "writes capitalised words itself, so this capital came from damage.\n"
                   "Words after the cover text (a signature, say) may have been copied with it: take them off, so "
                   "that the text ends with the full stop after its last word.\n"},
        AroundCase{"SignatureOfDictionaryWords", [](const std::string& t) { return t + "\nlemon apple\n"; },
                   "Damaged or incomplete cover text in input file passed.\n"
                   "Words after the cover text (a signature, say) may have been copied with it: take them off, so "
                   "that the text ends with the full stop after its last word.\n"},
        AroundCase{"MailQuote",
                   [](const std::string& t) {
                     std::string out = "> ";
                     for (char ch : t.substr(0, t.size() - 1)) out += ch == '\n' ? std::string("\n> ") : std::string(1, ch);
                     return out + "\n";
                   },
                   "Disaster!!  Word \">\" not found in dictionary.\n"
                   "The text is quoted as in a mail reply, with \"> \" before its lines: take the marks off first, "
                   "with sed -E 's/^(> ?)+//'.\n"},
        AroundCase{"FormFeed",
                   [](const std::string& t) {
                     size_t third = t.find('\n', t.find('\n') + 1) + 1;
                     return t.substr(0, third) + "\f" + t.substr(third);
                   },
                   "Disaster!!  Word \"\\x0C{word3}\" not found in dictionary.\n"
                   "The word holds a form feed, a page break: text copied out of a PDF by pdftotext in its default "
                   "mode can have its lines out of order, so copy it again with pdftotext -layout (or -raw).\n"}),
    [](const ::testing::TestParamInfo<AroundCase>& info) { return std::string(info.param.name); });

// The sed line that the mail-quote message gives reads the quoted text back exactly.
TEST(TextAround, TheQuoteMarksTakenOffGiveTheDataBack) {
  Scratch scratch;
  const std::string data = random_bytes(200, 23);
  scratch.write("cover", fixed_text(scratch, data));
  ProcessResult decoded = run_shell("cd " + e2e::quoted(scratch.dir()) + " && sed 's/^/> > /' cover | sed -E 's/^(> ?)+//' | " +
                                    e2e::verbit_command() + " -D");
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(decoded.out == data);
}

// A word that gives a value no encoder writes stops the run where it stands; -V shows it, takes
// its low bits and goes on, and the run fails at its end.
TEST(ValueNoEncoderWrites, StopsTheRunAndVerboseGoesOn) {
  Scratch scratch;
  const std::string data = random_bytes(200, 29);
  std::string text = fixed_text(scratch, data);
  std::vector<e2e::WordSpan> spans = e2e::word_spans(text);
  const size_t at = 40;  // a data word well inside the text: no note on text around it
  std::vector<std::string> candidates = {"apple", "lemon", "cheers", "dear", "kiwi", "mango", "peach", "olive",
                                         "quince", "raisin", "banana", "cherry", "date", "melon", "grape", "plum"};
  std::string word, changed, refusal;
  int64_t line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(spans[at].begin), '\n');
  for (const std::string& candidate : candidates) {
    changed = text.substr(0, spans[at].begin) + candidate + text.substr(spans[at].end);
    scratch.write("changed", changed);
    refusal = "Word \"" + candidate + "\" on line " + std::to_string(line) +
              " gives a value that no encoder writes: the text was changed, or made with another dictionary.\n";
    if (e2e::run_verbit_in(scratch.dir(), {"-D", "changed"}).err == refusal) {
      word = candidate;
      break;
    }
  }
  ASSERT_FALSE(word.empty()) << "none of the words gives a value above 16 bits there";
  ProcessResult plain = e2e::run_verbit_in(scratch.dir(), {"-D", "changed", "-"});
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err, refusal);
  // 16 bits a word: the frames of the words two and more before it are written.
  EXPECT_TRUE(plain.out == data.substr(0, (at - 3) * 2)) << plain.out.size() << " bytes";
  ProcessResult verbose = e2e::run_verbit_in(scratch.dir(), {"-D", "-V", "changed"});
  EXPECT_EQ(verbose.status, 2);
  EXPECT_NE(verbose.err.find("\n" + refusal), std::string::npos) << verbose.err;
  EXPECT_TRUE(verbose.err.ends_with("Decoding of input file changed failed: 1 words give a value that no encoder writes.\n"))
      << verbose.err;
  EXPECT_EQ(verbose.out.size(), data.size());
  EXPECT_TRUE(verbose.out.substr(0, (at - 2) * 2) == data.substr(0, (at - 2) * 2));
}

// One damaged letter on the first data word that the case step would read back: a proper noun
// of the list made a capitalised common word, or cut to a capital and a small letter. The data
// words do not depend on the decoy, so each byte gives its word at every clock second.
TEST(FirstDataWordCapital, AloneFailsAndSaysWhatItWouldHaveBeenRead) {
  struct Case {
    const char* data;
    const char* word;
    const char* damaged;
  };
  for (const Case& c : {Case{"\376", "Gaul", "Haul"}, Case{"\370", "Cathleen", "Ca"}}) {
    Scratch scratch;
    ProcessResult decoded = run_shell("cd " + e2e::quoted(scratch.dir()) + " && printf '" + c.data + "' | " +
                                      e2e::verbit_command() + " -E | sed 's/ " + c.word + " / " + c.damaged + " /' | " +
                                      e2e::verbit_command() + " -D");
    std::string small = c.damaged;
    small[0] = static_cast<char>(small[0] - 'A' + 'a');
    EXPECT_EQ(decoded.status, 2) << c.damaged;
    EXPECT_EQ(decoded.err, "Word \"" + std::string(c.damaged) + "\" on line 1 was read as \"" + small +
                               "\" for a capital on the first word after the decoy, but no other word of the text needed "
                               "its first letter made a capital: one capital alone may have been made by damage, not by a "
                               "channel.\n");
  }
}

}  // namespace
