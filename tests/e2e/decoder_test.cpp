// The decoder on cover texts that a user may hand it: short ones, re-laid-out ones, ones with a
// word it does not know, and damaged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::DictionaryKind;
using e2e::Scratch;

std::string encode(const Scratch& scratch, const e2e::DictionaryFile& dictionary, const std::string& data) {
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-E", dictionary.option, dictionary.path}, data);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Decodes the text from a file named "cover" (so messages name "input file cover").
ProcessResult decode_file(const Scratch& scratch, const e2e::DictionaryFile& dictionary, const std::string& text,
                          bool verbose = false) {
  scratch.write("cover", text);
  std::vector<std::string> arguments = {"-D", dictionary.option, dictionary.path, "cover"};
  if (verbose) arguments.insert(arguments.begin(), "-V");
  return e2e::run_verbit_in(scratch.dir(), arguments);
}

// ---------------------------------------------------------------------------------------------
// Outcome by the number of words: the decoy is never looked up, the count word never written.

struct TokenCase {
  const char* name;
  std::function<std::string(const std::string& cover_of_empty, const std::string& cover_of_one_byte)> text;
  std::string written;
  bool damaged = false;  // fewer than two words: only damage leaves a text without its count word
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class DecoderWordCount : public ::testing::TestWithParam<TokenCase> {};

TEST_P(DecoderWordCount, WritesWhatTheWordsCarry) {
  const TokenCase& c = GetParam();
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::Generated, scratch);
  std::string text = c.text(encode(scratch, dictionary, ""), encode(scratch, dictionary, "\xC3"));
  ProcessResult result = decode_file(scratch, dictionary, text);
  EXPECT_EQ(result.status, c.damaged ? 2 : 0);
  EXPECT_EQ(result.err, c.damaged ? "Damaged or incomplete cover text in input file cover.\n" : "");
  EXPECT_EQ(result.out, c.written);
  EXPECT_EQ(scratch.read("cover"), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderWordCount,
    ::testing::Values(
        // The encoder always writes a decoy and a count word: fewer words are a damaged text.
        TokenCase{"NoText", [](auto&, auto&) { return std::string(); }, "", true},
        TokenCase{"OnlyDelimiters", [](auto&, auto&) { return std::string(" ,.;:\n\n\r\n(){}[]\"`?!\n"); }, "", true},
        // The first word of the first line is dropped unread, in the dictionary or not.
        TokenCase{"OnlyADecoyNotInTheDictionary", [](auto&, auto&) { return std::string("Zz9zz\n"); }, "", true},
        TokenCase{"OnlyADecoyWithoutLineFeed", [](auto&, auto&) { return std::string("Zz9zz"); }, "", true},
        TokenCase{"OnlyTheDecoyOfATextOfEmptyData",
                  [](auto& empty, auto&) { return e2e::cover_words(empty)[0] + ".\n"; }, "", true},
        TokenCase{"EncodedEmptyData", [](auto& empty, auto&) { return empty; }, ""},
        TokenCase{"EncodedEmptyDataOnTwoLines",
                  [](auto& empty, auto&) { return e2e::join_words(empty, "\n") + ".\n"; }, ""}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(DecoderWordCount, OneDataWordGivesTheTopBitsOfItsFrame) {
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::Generated, scratch);
  std::string text = encode(scratch, dictionary, "\xC3");
  EXPECT_EQ(e2e::cover_words(text).size(), 3u);
  ProcessResult result = decode_file(scratch, dictionary, text, true);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\xC3");
  EXPECT_EQ(result.err,
            "26000 words in dictionary: 14 bits per word\n"
            "8 bits of data in last 14 bit frame.\n"
            "Input:  8 bits, 1 bytes.\n");
}

TEST(DecoderWordCount, VerboseWithoutDataWordsReportsNothingDecoded) {
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::Generated, scratch);
  for (const std::string& text : {std::string(), std::string("Zz9zz\n"), encode(scratch, dictionary, "")}) {
    ProcessResult result = decode_file(scratch, dictionary, text, true);
    bool damaged = e2e::cover_words(text).size() < 2;
    EXPECT_EQ(result.status, damaged ? 2 : 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              std::string("26000 words in dictionary: 14 bits per word\n"
                          "Input:  0 bits, 0 bytes.\n") +
                  (damaged ? "Damaged or incomplete cover text in input file cover.\n" : ""));
  }
}

// ---------------------------------------------------------------------------------------------
// The decoder reads words, not layout: any layout that keeps the words and the decoy first on
// the first line decodes the same.

struct LayoutChange {
  const char* name;
  std::function<std::string(const std::string&)> change;
};

void PrintTo(const LayoutChange& c, std::ostream* os) { *os << c.name; }

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string without_punctuation(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '.' || c == '?' || c == '!'; }),
             text.end());
  return text;
}

std::string with_zero_byte_line(const std::string& text) {
  // A zero byte hides the rest of its line: the words behind it are never looked up.
  size_t second_line = text.find('\n') + 1;
  return text.substr(0, second_line) + std::string("\0Zz9zz qq8qq\n", 13) + text.substr(second_line);
}

std::string word_across_column(const std::string& text, size_t column) {
  // All words on one line, with the first data word of two letters or more padded to start one
  // character before the column, so that it runs across it.
  std::vector<std::string> words = e2e::cover_words(text);
  std::string line = words[0];
  bool placed = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (!placed && words[i].size() >= 2 && line.size() + 1 < column) {
      line += std::string(column - 1 - line.size(), ' ');
      placed = true;
    } else {
      line += ' ';
    }
    line += words[i];
  }
  return line + "\n";
}

class DecoderLayout : public ::testing::TestWithParam<std::tuple<DictionaryKind, LayoutChange>> {};

TEST_P(DecoderLayout, ChangesNothingDecoded) {
  auto [kind, c] = GetParam();
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(kind, scratch);
  const std::string data = random_bytes(3000, 71);
  std::string cover = encode(scratch, dictionary, data);
  std::string changed = c.change(cover);
  ASSERT_NE(changed, cover);
  ProcessResult result = decode_file(scratch, dictionary, changed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == data) << "decoded " << result.out.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderLayout,
    ::testing::Combine(
        ::testing::Values(DictionaryKind::Generated, DictionaryKind::System),
        ::testing::Values(
            LayoutChange{"AllOnOneLine", [](const std::string& t) { return e2e::join_words(t, " ") + "\n"; }},
            LayoutChange{"OneWordPerLine", [](const std::string& t) { return e2e::join_words(t, "\n") + "\n"; }},
            LayoutChange{"PunctuationRemoved", without_punctuation},
            LayoutChange{"CarriageReturnLineFeed", [](const std::string& t) { return replace_all(t, "\n", "\r\n"); }},
            LayoutChange{"OtherDelimiters", [](const std::string& t) { return e2e::join_words(t, " (\"[{`;:}])\r ") + "!"; }},
            LayoutChange{"ExtraEmptyLines", [](const std::string& t) { return replace_all(t, "\n", "\n\n\n"); }},
            LayoutChange{"NoLineFeedAtTheEnd", [](const std::string& t) { return t.substr(0, t.size() - 1); }},
            LayoutChange{"DecoyAloneOnTheFirstLine",
                         [](const std::string& t) { return t.substr(0, t.find(' ')) + "\n" + t.substr(t.find(' ') + 1); }},
            LayoutChange{"DecoyNotInTheDictionary", [](const std::string& t) { return e2e::replace_word(t, 0, "Zz9zz"); }},
            LayoutChange{"ZeroByteHidesTheRestOfItsLine", with_zero_byte_line},
            LayoutChange{"WordAcrossColumn4096", [](const std::string& t) { return word_across_column(t, 4096); }})),
    [](const ::testing::TestParamInfo<std::tuple<DictionaryKind, LayoutChange>>& info) {
      return std::string(e2e::name_of(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// Layouts that lose the decoy drop or add a word: the words are taken in other roles, so the
// run fails or gives other bytes, but never the data.
TEST(DecoderLayout, LosingTheDecoyDropOrAddingAWordSpoilsTheData) {
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::Generated, scratch);
  const std::string data = random_bytes(300, 73);
  std::string cover = encode(scratch, dictionary, data);
  std::vector<std::string> words = e2e::cover_words(cover);
  for (const std::string& changed : {std::string("\0\n", 2) + cover, "x\n" + cover, cover + words[3] + ".\n"}) {
    ProcessResult result = decode_file(scratch, dictionary, changed);
    EXPECT_FALSE(result.status == 0 && result.out == data) << changed.substr(0, 40);
    EXPECT_TRUE(result.status == 0 || result.status == 2);
  }
}

// Mail and chat clients put empty lines, or lines of a space, a tab, a full stop or a no-break
// space, on top of a text: the decoy is still the first word.
TEST(DecoderLayout, EmptyLinesBeforeTheDecoyKeepIt) {
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::Generated, scratch);
  const std::string data = random_bytes(300, 74);
  std::string cover = encode(scratch, dictionary, data);
  for (const std::string& changed : {"\n" + cover, "\r\n\r\n\n" + cover, "\n\n" + e2e::join_words(cover, "\n") + "\n",
                                      ",,, ;\n" + cover, " \n\t\n.\n\xC2\xA0\n" + cover}) {
    ProcessResult result = decode_file(scratch, dictionary, changed);
    EXPECT_EQ(result.status, 0) << changed.substr(0, 40);
    EXPECT_EQ(result.err, "") << changed.substr(0, 40);
    EXPECT_TRUE(result.out == data) << changed.substr(0, 40);
  }
}

// ---------------------------------------------------------------------------------------------
// A word not in the dictionary ends the run with status 2. Values are written one word late and
// the last two are held back, so after an unknown word as the k-th word after the decoy, the
// frames of words 1 .. k-3 have been written: their whole bytes stay on standard output. A named
// output never appears: the bytes went into a new file beside it, which the failure removes.

struct UnknownCase {
  const char* name;
  DictionaryKind dictionary;
  size_t position;  // of the unknown word, counted after the decoy
  size_t bytes_kept;
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownWord : public ::testing::TestWithParam<std::tuple<UnknownCase, bool>> {};

// The files make_dictionary writes into the scratch folder, as ls lists them.
std::string extra_files(DictionaryKind kind) {
  switch (kind) {
    case DictionaryKind::PowerOfTwo: return "words-1024\n";
    case DictionaryKind::Generated: return "words-26000\n";
    case DictionaryKind::Prose: return "prose\n";
    case DictionaryKind::System: return "";
  }
  return "";
}

TEST_P(UnknownWord, EndsTheRunAndKeepsTheBytesWrittenBeforeIt) {
  auto [c, to_standard_output] = GetParam();
  Scratch scratch;
  scratch.write("copy", "the copy as it was\n");
  e2e::DictionaryFile dictionary = e2e::make_dictionary(c.dictionary, scratch);
  const std::string data = random_bytes(20, 79);
  scratch.write("cover", e2e::replace_word(encode(scratch, dictionary, data), c.position, "zz9zz"));
  std::vector<std::string> arguments = {"-D", dictionary.option, dictionary.path, "cover"};
  if (!to_standard_output) arguments.push_back("copy");
  ProcessResult result = e2e::run_verbit_in(scratch.dir(), arguments);
  EXPECT_EQ(result.status, 2);
  // Among the first three words, an unknown word is as likely a sign of another dictionary.
  EXPECT_EQ(result.err, std::string("Disaster!!  Word \"zz9zz\" not found in dictionary.\n") +
                            (c.position <= 3 ? "The text may have been made with another dictionary.\n" : ""));
  if (to_standard_output) {
    EXPECT_TRUE(result.out == data.substr(0, c.bytes_kept)) << result.out.size() << " bytes kept";
  } else {
    EXPECT_EQ(scratch.read("copy"), "the copy as it was\n");
    EXPECT_EQ(run_shell("ls -A " + e2e::quoted(scratch.dir())).out, "copy\ncover\n" + extra_files(c.dictionary));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownWord,
    ::testing::Combine(
        ::testing::Values(UnknownCase{"SixteenBitsFirstWord", DictionaryKind::System, 1, 0},
                          UnknownCase{"SixteenBitsThirdWord", DictionaryKind::System, 3, 0},
                          UnknownCase{"SixteenBitsAfterThreeWords", DictionaryKind::System, 4, 2},
                          UnknownCase{"SixteenBitsSeventhWord", DictionaryKind::System, 7, 8},
                          // 20 bytes are ten 16-bit words; the count word is the eleventh.
                          UnknownCase{"SixteenBitsCountWord", DictionaryKind::System, 11, 16},
                          UnknownCase{"FourteenBitsAfterThreeWords", DictionaryKind::Generated, 4, 1},
                          UnknownCase{"FourteenBitsFifthWord", DictionaryKind::Generated, 5, 3},
                          UnknownCase{"FourteenBitsSixthWord", DictionaryKind::Generated, 6, 5},
                          UnknownCase{"NineBitsAfterThreeWords", DictionaryKind::PowerOfTwo, 4, 1},
                          UnknownCase{"NineBitsSixthWord", DictionaryKind::PowerOfTwo, 6, 3},
                          UnknownCase{"ProseTenthWord", DictionaryKind::Prose, 10, 10}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<UnknownCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_ToStandardOutput" : "_ToFile");
    });

// Words are shown with their control bytes escaped, so a cover text cannot drive the terminal.
struct ShownCase {
  const char* name;
  std::string word;
  std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class UnknownWordShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(UnknownWordShown, WithControlBytesEscaped) {
  const ShownCase& c = GetParam();
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::System, scratch);
  std::string text = e2e::replace_word(encode(scratch, dictionary, "some data"), 2, c.word);
  ProcessResult result = decode_file(scratch, dictionary, text);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Disaster!!  Word \"" + c.shown + "\" not found in dictionary.\n" "The text may have been made with another dictionary.\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownWordShown,
    ::testing::Values(ShownCase{"Escape", "ab\x1B" "cd", "ab\\x1Bcd"},
                      ShownCase{"TerminalReset", "\x1B" "cReset\x07", "\\x1B" "cReset\\x07"},
                      ShownCase{"Delete", "x\x7Fy", "x\\x7Fy"},
                      ShownCase{"TabIsNoDelimiter", "cxt\tdxg", "cxt\\x09dxg"},
                      ShownCase{"Latin1AsItIs", "caf\xE9", "caf\xE9"},
                      ShownCase{"Apostrophes", "'tis'", "'tis'"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// With -V every unknown word is reported, decoding goes on with index 0, and the run fails at
// the end.
TEST(UnknownWord, VerboseReportsEveryOneAndFailsAtTheEnd) {
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(DictionaryKind::System, scratch);
  const std::string data = random_bytes(20, 83);
  std::string text = e2e::replace_word(e2e::replace_word(encode(scratch, dictionary, data), 2, "zz9zz"), 5, "Qq\x1B");
  ProcessResult result = decode_file(scratch, dictionary, text, true);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "104334 words in dictionary: 16 bits per word\n"
            "Disaster!!  Word \"zz9zz\" not found in dictionary.\n"
            "Disaster!!  Word \"Qq\\x1B\" not found in dictionary.\n"
            "16 bits of data in last 16 bit frame.\n"
            "Input:  160 bits, 20 bytes.\n"
            "Decoding of input file cover failed: 2 words not found in dictionary.\n" "The text may have been made with another dictionary.\n");
  // Only the frames of the two unknown words (bytes 2-3 and 8-9) are wrong.
  ASSERT_EQ(result.out.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    if (i / 2 != 1 && i / 2 != 4) {
      EXPECT_EQ(result.out[i], data[i]) << "byte " << i;
    }
  }

  ProcessResult piped = e2e::run_verbit_in(scratch.dir(), {"-V", "-D", dictionary.option, dictionary.path}, text);
  EXPECT_EQ(piped.status, 2);
  const std::string last = "Decoding of standard input failed: 2 words not found in dictionary.\n" "The text may have been made with another dictionary.\n";
  ASSERT_GE(piped.err.size(), last.size());
  EXPECT_EQ(piped.err.substr(piped.err.size() - last.size()), last);
}

// ---------------------------------------------------------------------------------------------
// A damaged text: its count word cannot be right, or its bits make no whole bytes. The run fails
// and what was decoded before stays in the output.

struct DamageCase {
  const char* name;
  DictionaryKind dictionary;
  std::function<std::string(const std::string&)> damage;
  size_t intact_words;  // data words before the damage: their whole bytes are kept
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedText : public ::testing::TestWithParam<std::tuple<DamageCase, bool>> {};

TEST_P(DamagedText, IsReportedAndKeepsTheBytesBeforeTheDamage) {
  auto [c, from_standard_input] = GetParam();
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(c.dictionary, scratch);
  const std::string data = random_bytes(400, 89);
  std::string text = c.damage(encode(scratch, dictionary, data));
  ProcessResult result;
  if (from_standard_input) {
    result = e2e::run_verbit_in(scratch.dir(), {"-D", dictionary.option, dictionary.path}, text);
  } else {
    result = decode_file(scratch, dictionary, text);
  }
  EXPECT_EQ(result.status, 2);
  // A lost word puts the keystream out of step: a word after it may give a value that no encoder
  // writes, which stops the run there, with the two values before it still held.
  const std::string refused_end = " gives a value that no encoder writes: the text was changed, or made with another dictionary.\n";
  bool refused = result.err.starts_with("Word \"") && result.err.ends_with(refused_end);
  if (!refused) {
    EXPECT_EQ(result.err, from_standard_input ? "Damaged or incomplete cover text in standard input.\n"
                                              : "Damaged or incomplete cover text in input file cover.\n");
  }
  size_t kept = (c.intact_words - (refused ? 2 : 0)) * static_cast<size_t>(dictionary.bits) / 8;
  ASSERT_GE(result.out.size(), kept);
  EXPECT_TRUE(result.out.substr(0, kept) == data.substr(0, kept));
  EXPECT_LE(result.out.size(), data.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedText,
    ::testing::Combine(
        ::testing::Values(
            // 400 bytes are 200 words of 16 bits, 229 of 14 bits (the last holding 2 bits).
            DamageCase{"SixteenBitsCutAfterFiveWords", DictionaryKind::System,
                       [](const std::string& t) { return e2e::keep_words(t, 6); }, 3},
            DamageCase{"SixteenBitsCountWordLost", DictionaryKind::System,
                       [](const std::string& t) { return e2e::keep_words(t, 201); }, 198},
            DamageCase{"SixteenBitsLastTwoWordsLost", DictionaryKind::System,
                       [](const std::string& t) { return e2e::keep_words(t, 200); }, 197},
            DamageCase{"SixteenBitsCutMidLine", DictionaryKind::System,
                       [](const std::string& t) { return t.substr(0, t.find('\n', t.size() / 2) + 1); }, 40},
            DamageCase{"SixteenBitsWordRemoved", DictionaryKind::System,
                       [](const std::string& t) { return e2e::remove_word(t, 50); }, 49},
            DamageCase{"FourteenBitsCutAfterTenWords", DictionaryKind::Generated,
                       [](const std::string& t) { return e2e::keep_words(t, 11); }, 8},
            DamageCase{"FourteenBitsCountWordLost", DictionaryKind::Generated,
                       [](const std::string& t) { return e2e::keep_words(t, 230); }, 227},
            DamageCase{"FourteenBitsWordRemoved", DictionaryKind::Generated,
                       [](const std::string& t) { return e2e::remove_word(t, 100); }, 99},
            DamageCase{"NineBitsCutAfterThreeWords", DictionaryKind::PowerOfTwo,
                       [](const std::string& t) { return e2e::keep_words(t, 4); }, 1},
            DamageCase{"ProseWordRemoved", DictionaryKind::Prose,
                       [](const std::string& t) { return e2e::remove_word(t, 20); }, 19}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DamageCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_FromStandardInput" : "_FromFile");
    });

// With one bit per word a lost data word leaves 7 bits, or 6: never whole bytes.
TEST(DamagedText, LostWordLeavesNoWholeBytes) {
  Scratch scratch;
  e2e::DictionaryFile dictionary{"-F", scratch.write("four", e2e::word_list_text({"north", "east", "South", "west"})), 1};
  std::string text = encode(scratch, dictionary, "Z");
  ASSERT_EQ(e2e::cover_words(text).size(), 10u);
  for (size_t lost = 1; lost <= 8; ++lost) {
    ProcessResult result = decode_file(scratch, dictionary, e2e::remove_word(text, lost));
    EXPECT_EQ(result.status, 2) << "word " << lost;
    // Values past one bit are refused where they come, or, when the count word gives one, say
    // that the text is not this dictionary's, so the note may follow.
    const std::string damaged = "Damaged or incomplete cover text in input file cover.\n";
    bool refused = result.err.starts_with("Word \"") &&
                   result.err.ends_with(" gives a value that no encoder writes: the text was changed, or made with another dictionary.\n");
    EXPECT_TRUE(refused || result.err == damaged || result.err == damaged + "The text may have been made with another dictionary.\n") << result.err << "word " << lost;
    EXPECT_EQ(result.out, "") << "word " << lost;
  }
}

}  // namespace
