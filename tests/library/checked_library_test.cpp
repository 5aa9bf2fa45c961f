// The checked format through the C API: the option and its refusal, the documented test vectors,
// decoding in pieces of any size (the marker cut anywhere), and corrections reported through the
// message callback.
#include <gtest/gtest.h>

#include "library/library_helpers.h"
#include "support/test_support.h"

namespace {

using library_test::Cutting;
using library_test::Result;
using library_test::builtin;

// Everything but `checked` comes from options_with. The clock defaults to second 0, the one the
// documented vectors use. The decoding tests pass 0 for `checked` and still read checked texts:
// the strength matters for writing, and a reader need not be told it.
verbit_options checked_options(int checked, int64_t clock = 0, int verbose = 0) {
  verbit_options options = library_test::options_with(clock, verbose);
  options.checked = checked;
  return options;
}

// docs/format.md's vectors: the built-in list at clock second 0.
constexpr const char* kHelloText =
    "Aachen verbit-2 287c85a4 amble.  Matthews, wackiness moribund\n"
    "Guadeloupe convolutions regencies tunelessly clownishness\n"
    "captures lords quaintly cavorted humpbacks vocalized facile\n"
    "resurrect fertility pharmacy, impropriety congested immoderately,\n"
    "pouring imposition.\n"
    "\n"
    "Karla.\n"
    "\n"
    "Fukuoka deliberate markup soporific nightclubbed found oblation\n"
    "potters buoyant jalopies, bonanza impetuses, lets.  Foucault\n"
    "medium hallucinate rearing solemnest, wore, colanders.\n";

constexpr const char* kEmptyText =
    "Aachen verbit-2 287c85a4 amble.  Matthews, wackiness moribund\n"
    "Guadeloupe convolutions regencies tunelessly clownishness\n"
    "captures lords quaintly cavorted humpbacks vocalized facile\n"
    "resurrect anthologize crispier Urdu ascots Tarantino, recovers. \n"
    "Aug titters defuse doth dampening espouse pettifog accenting\n"
    "trans.\n"
    "\n"
    "Lancashire mispronouncing geniality, basketballs syllabify,\n"
    "pediatrician.\n";

}  // namespace

TEST(CheckedLibrary, TheDocumentedVectors) {
  Result hello = library_test::encode_in_pieces(builtin(), checked_options(VERBIT_CHECKED), "Hello, world!\n");
  ASSERT_EQ(hello.status, VERBIT_OK) << hello.message;
  EXPECT_EQ(hello.bytes, kHelloText);
  // No data still makes a full checked text: nine lines, one of them blank.
  Result empty = library_test::encode_in_pieces(builtin(), checked_options(VERBIT_CHECKED), "");
  ASSERT_EQ(empty.status, VERBIT_OK) << empty.message;
  EXPECT_EQ(empty.bytes, kEmptyText);
  // Plain options read the checked text back. The empty message string shows that an undamaged
  // text reports no correction.
  Result back = library_test::decode_in_pieces(builtin(), checked_options(0), kHelloText);
  ASSERT_EQ(back.status, VERBIT_OK) << back.message;
  EXPECT_EQ(back.bytes, "Hello, world!\n");
  EXPECT_EQ(back.messages, "");
}

// Each strength is encoded once, and that text is then decoded with four different cuttings.
// Pieces of one byte put a cut between every two bytes, so the marker and the words are split too.
// The text is written at clock second 99 but read with options for second 0, so decoding must not
// depend on the clock option.
TEST(CheckedLibrary, AnyPiecesAnyStrength) {
  std::string data = random_bytes(7000, 12);
  for (int checked : {VERBIT_CHECKED_LIGHT, VERBIT_CHECKED, VERBIT_CHECKED_HEAVY}) {
    Result text = library_test::encode_in_pieces(builtin(), checked_options(checked, 99), data, Cutting{333, 1, false});
    ASSERT_EQ(text.status, VERBIT_OK) << text.message;
    for (Cutting cutting : {Cutting{1, 1, false}, Cutting{7, 1, true}, Cutting{-1, 5, false}, Cutting{0, 1, true}}) {
      Result back = library_test::decode_in_pieces(builtin(), checked_options(0), text.bytes, cutting);
      ASSERT_EQ(back.status, VERBIT_OK) << checked << " in pieces of " << cutting.piece << ": " << back.message;
      ASSERT_EQ(back.bytes, data);
    }
  }
}

TEST(CheckedLibrary, CorrectionsComeThroughTheMessageCallback) {
  // Both replacements below are five letters for five letters, so no other byte moves and the
  // reported lines are those of kHelloText.
  std::string text = kHelloText;
  // "lords" on line 3 becomes another dictionary word, "Karla" on line 7 no word at all.
  text.replace(text.find("lords"), 5, "apple");
  text.replace(text.find("Karla"), 5, "Krala");
  // Corrected damage leaves the status at VERBIT_OK and the data whole; only the summary tells of
  // it.
  Result quiet = library_test::decode_in_pieces(builtin(), checked_options(0), text);
  ASSERT_EQ(quiet.status, VERBIT_OK) << quiet.message;
  EXPECT_EQ(quiet.bytes, "Hello, world!\n");
  EXPECT_EQ(quiet.messages, "2 words corrected, on lines 3 and 7.\n");
  // With verbose 1, a line for each corrected word comes before the same summary, in the order of
  // the text.
  Result loud = library_test::decode_in_pieces(builtin(), checked_options(0, 0, 1), text);
  ASSERT_EQ(loud.status, VERBIT_OK) << loud.message;
  EXPECT_EQ(loud.messages,
            "Word \"apple\" on line 3 corrected to \"lords\".\n"
            "Word \"Krala\" on line 7 corrected to \"Karla\".\n"
            "2 words corrected, on lines 3 and 7.\n");
}

TEST(CheckedLibrary, AnUnknownStrengthIsRefused) {
  // 4 is the first value above the accepted range of 0 to 3. It must be refused with a message
  // that quotes it, not lowered to 3.
  Result refused = library_test::encode_in_pieces(builtin(), checked_options(4), "x");
  EXPECT_EQ(refused.status, VERBIT_ERROR_USAGE);
  EXPECT_EQ(refused.message, "The checked format's strength needs 0 (plain), 1 (light), 2 or 3 (heavy), not \"4\".\n");
}

TEST(CheckedLibrary, CorrectionsAsData) {
  std::string text = kHelloText;
  text.replace(text.find("lords"), 5, "apple");
  text.replace(text.find("Karla"), 5, "Krala");
  // "facile" dropped: the word after it moves up, and the check restores it.
  text.erase(text.find(" facile"), 7);
  // The decoder is driven by hand because the corrections are asked of the decoder itself, after
  // finish and before it is freed.
  verbit_decoder* decoder = nullptr;
  std::string data;
  verbit_options options = checked_options(0);
  ASSERT_EQ(verbit_decoder_new(builtin(), &options, library_test::append_to_string, &data, &decoder, nullptr), VERBIT_OK);
  ASSERT_EQ(verbit_decoder_feed(decoder, text.data(), text.size()), VERBIT_OK);
  ASSERT_EQ(verbit_decoder_finish(decoder), VERBIT_OK);
  EXPECT_EQ(data, "Hello, world!\n");
  ASSERT_EQ(verbit_decoder_corrections(decoder), 3u);
  struct Expected {
    int64_t line;
    const char* found;
    const char* corrected;
  };
  const Expected expected[] = {{3, "apple", "lords"}, {3, "", "facile"}, {7, "Krala", "Karla"}};
  for (size_t i = 0; i < 3; ++i) {
    int64_t line = 0;
    const char* found = nullptr;
    const char* corrected = nullptr;
    ASSERT_EQ(verbit_decoder_correction(decoder, i, &line, &found, &corrected), 0);
    EXPECT_EQ(line, expected[i].line) << i;
    EXPECT_STREQ(found, expected[i].found) << i;
    EXPECT_STREQ(corrected, expected[i].corrected) << i;
  }
  // Valid indexes are 0 to 2. One past the last gives -1, here with no out parameters at all, and
  // a null decoder below counts as having no corrections.
  EXPECT_EQ(verbit_decoder_correction(decoder, 3, nullptr, nullptr, nullptr), -1);
  verbit_decoder_free(decoder);
  EXPECT_EQ(verbit_decoder_corrections(nullptr), 0u);
}
