// Parts through the C API: the documented part text, joining inputs fed in pieces of any size and
// in any interleaving, the refused options, and an encoder of a part started again by reset.
#include <gtest/gtest.h>

#include <random>

#include "library/library_helpers.h"
#include "support/test_support.h"

namespace {

using library_test::Result;

const verbit_dictionary* builtin() {
  static verbit_dictionary* dictionary = [] {
    verbit_dictionary* made = nullptr;
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_dictionary_builtin(0, nullptr, &made, &error), VERBIT_OK);
    return made;
  }();
  return dictionary;
}

verbit_options part_options(int data, int recovery, int part, int checked = VERBIT_CHECKED_LIGHT) {
  verbit_options options = library_test::options_with(0);
  options.checked = checked;
  options.parts_data = data;
  options.parts_recovery = recovery;
  options.part = part;
  options.part_identity = 0x0123456789abcdefull;
  return options;
}

std::vector<std::string> all_parts(int data, int recovery, const std::string& message) {
  std::vector<std::string> parts;
  for (int part = 1; part <= data + recovery; ++part) {
    Result made = library_test::encode_in_pieces(builtin(), part_options(data, recovery, part), message);
    EXPECT_EQ(made.status, VERBIT_OK) << made.message;
    parts.push_back(made.bytes);
  }
  return parts;
}

// Feeds the texts in turn, in random pieces, and returns the joined data or the failure.
Result join(const std::vector<std::string>& texts, uint32_t seed) {
  Result result;
  verbit_options options = library_test::options_with(0);
  verbit_parts* parts = nullptr;
  verbit_error* error = nullptr;
  result.status = verbit_parts_new(builtin(), &options, static_cast<int>(texts.size()), nullptr, library_test::append_to_string,
                                   &result.bytes, &parts, &error);
  if (result.status != VERBIT_OK) {
    result.message = verbit_error_message(error);
    verbit_error_free(error);
    return result;
  }
  std::mt19937 random(seed);
  std::vector<size_t> at(texts.size(), 0);
  for (bool fed = true; fed && result.status == VERBIT_OK;) {
    fed = false;
    for (size_t i = 0; i < texts.size() && result.status == VERBIT_OK; ++i) {
      size_t piece = std::min<size_t>(random() % 700 + 1, texts[i].size() - at[i]);
      if (piece == 0) continue;
      result.status = verbit_parts_feed(parts, static_cast<int>(i), texts[i].data() + at[i], piece);
      at[i] += piece;
      fed = true;
    }
  }
  if (result.status == VERBIT_OK) result.status = verbit_parts_finish(parts);
  if (result.status != VERBIT_OK) result.message = verbit_error_message(verbit_parts_error(parts));
  verbit_parts_free(parts);
  return result;
}

// docs/format.md's part vector: part 3 of 2+1, light checks, identity 0123456789abcdef, clock 0.
constexpr const char* kHelloPartThree =
    "Aachen verbit-2 287c85a4 amebas admired intoxicating thingamajigs,\n"
    "camping thrived, crown bassists rowers secedes overrunning\n"
    "foursquare mortality immodest lassies streptococcal destines\n"
    "anthologizing crisping.  Urey atmospheres doubles, sepia. \n"
    "Victorian behalves delphinium develops combines circumvents\n"
    "brewery coupe propensity torso festivals?  Westphalia Harper\n"
    "heterodoxy, modification copper feed Flory flecking farce kluged\n"
    "linoleum, observatories.\n";

}  // namespace

TEST(PartsLibrary, TheDocumentedPartText) {
  std::vector<std::string> parts = all_parts(2, 1, "Hello, world!\n");
  EXPECT_EQ(parts[2], kHelloPartThree);
  Result back = join({kHelloPartThree, parts[0]}, 1);
  ASSERT_EQ(back.status, VERBIT_OK) << back.message;
  EXPECT_EQ(back.bytes, "Hello, world!\n");
}

TEST(PartsLibrary, JoinsInputsFedInAnyPiecesAndOrder) {
  std::string data = random_bytes(5000, 21);
  std::vector<std::string> parts = all_parts(3, 2, data);
  const std::vector<std::vector<int>> choices = {{0, 1, 2}, {4, 3, 0}, {2, 4, 1, 3}, {3, 0, 4, 2, 1}};
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    for (const std::vector<int>& choice : choices) {
      std::vector<std::string> texts;
      for (int i : choice) texts.push_back(parts[static_cast<size_t>(i)]);
      Result back = join(texts, seed);
      ASSERT_EQ(back.status, VERBIT_OK) << back.message;
      ASSERT_EQ(back.bytes, data);
    }
  }
  // Too few: the data written so far is dropped, as a failing decoder drops what it holds.
  Result few = join({parts[0], parts[4]}, 1);
  EXPECT_EQ(few.status, VERBIT_ERROR_DAMAGED);
  EXPECT_EQ(few.bytes, "");
}

TEST(PartsLibrary, RefusesPartOptionsThatNameNoPart) {
  struct Case {
    int data, recovery, part;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 1, "Parts need 1 or more data parts and 0 or more recovery parts, at most 64 in all, not 0+0.\n"},
      {60, 5, 1, "Parts need 1 or more data parts and 0 or more recovery parts, at most 64 in all, not 60+5.\n"},
      {2, 1, 4, "The part to write needs a number from 1 to 3, not \"4\".\n"},
      {2, 1, 0, "The part to write needs a number from 1 to 3, not \"0\".\n"},
  };
  for (const Case& c : cases) {
    verbit_options options = part_options(c.data, c.recovery, c.part);
    verbit_encoder* encoder = nullptr;
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_encoder_new(builtin(), &options, nullptr, nullptr, &encoder, &error), VERBIT_ERROR_USAGE);
    EXPECT_STREQ(verbit_error_message(error), c.message);
    verbit_error_free(error);
  }
}

TEST(PartsLibrary, AResetPartEncoderWritesTheSameTextAgain) {
  verbit_options options = part_options(2, 1, 3);
  std::string text;
  verbit_encoder* encoder = nullptr;
  verbit_error* error = nullptr;
  ASSERT_EQ(verbit_encoder_new(builtin(), &options, library_test::append_to_string, &text, &encoder, &error), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_feed(encoder, "Hello, world!\n", 14), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
  text.clear();
  ASSERT_EQ(verbit_encoder_feed(encoder, "Hello, world!\n", 14), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
  EXPECT_EQ(text, kHelloPartThree);
  verbit_encoder_free(encoder);
}
