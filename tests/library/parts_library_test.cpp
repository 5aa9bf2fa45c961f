// Parts through the C API: the documented part text, joining inputs fed in pieces of any size and
// in any interleaving, the refused options, and an encoder of a part started again by reset.
#include <gtest/gtest.h>

#include <random>

#include "common/streams.h"
#include "cover/checked_encoder.h"
#include "library/library_dictionary.h"
#include "library/library_helpers.h"
#include "support/test_support.h"

namespace {

using library_test::Result;
using library_test::builtin;

// Every part of a message gets the same fixed identity, so texts made by separate encoder runs can
// be joined as one message and compared with stored text.
verbit_options part_options(int data, int recovery, int part, int checked = VERBIT_CHECKED_LIGHT) {
  verbit_options options = library_test::options_with(0);
  options.checked = checked;
  options.parts_data = data;
  options.parts_recovery = recovery;
  options.part = part;
  options.part_identity = 0x0123456789abcdefull;
  return options;
}

// Runs a fresh encoder over the whole message for each part. Part numbers count from 1 and the
// vector from 0, so for 2+1 parts[2] holds part 3.
std::vector<std::string> all_parts(int data, int recovery, const std::string& message) {
  std::vector<std::string> parts;
  for (int part = 1; part <= data + recovery; ++part) {
    Result made = library_test::encode_in_pieces(builtin(), part_options(data, recovery, part), message);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a
    // void function.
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
  // The joiner gets the address of result.bytes as its write context, so result must stay in place
  // until verbit_parts_free.
  result.status = verbit_parts_new(builtin(), &options, static_cast<int>(texts.size()), nullptr, library_test::append_to_string,
                                   &result.bytes, &parts, &error);
  // Here there is no joiner to ask, so the message comes from the separate error object, which the
  // caller frees after copying the text.
  if (result.status != VERBIT_OK) {
    result.message = verbit_error_message(error);
    verbit_error_free(error);
    return result;
  }
  std::mt19937 random(seed);
  // at[i] counts the bytes of texts[i] already fed.
  std::vector<size_t> at(texts.size(), 0);
  // Goes round the texts until a whole round feeds nothing, which means all are used up, or until
  // a call fails.
  for (bool fed = true; fed && result.status == VERBIT_OK;) {
    fed = false;
    for (size_t i = 0; i < texts.size() && result.status == VERBIT_OK; ++i) {
      // A draw gives 1 to 700 bytes, cut to what is left: with 1400 of 1500 bytes fed, a draw of
      // 350 becomes 100. It is 0 only for a text that is used up.
      size_t piece = std::min<size_t>(random() % 700 + 1, texts[i].size() - at[i]);
      if (piece == 0) continue;
      result.status = verbit_parts_feed(parts, static_cast<int>(i), texts[i].data() + at[i], piece);
      at[i] += piece;
      fed = true;
    }
  }
  if (result.status == VERBIT_OK) result.status = verbit_parts_finish(parts);
  // The text is copied into result while the joiner that reported the error still exists, so this
  // must come before the free.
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

// A part text whose payload is any bytes: what no encoder of parts writes, as a hostile sender may.
std::string part_text_with_payload(const std::string& payload) {
  // Drives the internal checked encoder directly, with no part options, so the payload goes in
  // without passing through the code that writes real part fields.
  RunState state;
  attach_for_run(state, dictionary_for_run(nullptr));
  std::string text;
  state.output.sink = library_test::append_to_string;
  state.output.sink_context = &text;
  CheckedEncoder encoder;
  // Set before the encoder starts, so that the whole text is written as a part's text.
  encoder.part_text = true;
  EXPECT_EQ(start_checked_encoder(state, encoder, VERBIT_CHECKED_LIGHT, 0), 0);
  take_input(state.input, payload.data(), payload.size());
  EXPECT_EQ(checked_encode_fed(state, encoder), 0);
  EXPECT_EQ(finish_checked_encoder(state, encoder), 0);
  // Output collects in a block first, so without this flush the end of the text could be absent
  // from the returned string.
  flush_output(state.output);
  return text;
}

// Writes each value as two bytes, high byte first: 0x4865 becomes 0x48 0x65, the letters "He".
std::string symbols(const std::vector<uint16_t>& values) {
  std::string bytes;
  for (uint16_t value : values) bytes += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
  return bytes;
}

}  // namespace

TEST(PartsLibrary, PartsNoEncoderWritesFailWithoutHarm) {
  std::vector<std::string> parts = all_parts(2, 1, "Hello, world!\n");
  // In order: part 1, 2 data parts, 1 recovery part, then the identity from part_options in four
  // 16-bit pieces. The crafted text thus claims to belong with parts[1].
  const std::vector<uint16_t> fields = {1, 2, 1, 0x0123, 0x4567, 0x89ab, 0xcdef};
  struct Case {
    const char* name;
    std::string payload;
    const char* message_start;
  };
  // The seven fields take 14 bytes, so cutting at 9 leaves four whole symbols and half of the
  // fifth. In the third case 60 and 10 make 70 parts, over the limit of 64.
  const Case cases[] = {
      {"no rows and no trailer", symbols(fields), "Cannot rebuild the message: it needs 2 of its 2+1 parts, and only part 2 is whole"},
      {"a cut field", symbols(fields).substr(0, 9), "Cannot rebuild the message"},
      {"too many parts", symbols({1, 60, 10, 0x0123, 0x4567, 0x89ab, 0xcdef}), "Input file x holds part fields that no verbit writes."},
      {"a length its rows do not hold",
       symbols({1, 2, 1, 0x0123, 0x4567, 0x89ab, 0xcdef, 0x4865, 0x6f2c, 0x6f72, 0x210a, 0, 0, 0x00ff, 0x7b55, 0xa718}),
       "The parts of the message give a length that their rows do not hold."},
  };
  for (const Case& c : cases) {
    std::string crafted = part_text_with_payload(c.payload);
    Result back;
    verbit_options options = library_test::options_with(0);
    verbit_parts* joiner = nullptr;
    // The names take the place of file names in messages, which is why the third case expects
    // "Input file x".
    const char* names[] = {"x", "y"};
    ASSERT_EQ(verbit_parts_new(builtin(), &options, 2, names, library_test::append_to_string, &back.bytes, &joiner, nullptr), VERBIT_OK);
    verbit_status status = verbit_parts_feed(joiner, 0, crafted.data(), crafted.size());
    // The damage may show at either feed or only at the finish. Each call runs only after a
    // success, so status keeps the first failure.
    if (status == VERBIT_OK) status = verbit_parts_feed(joiner, 1, parts[1].data(), parts[1].size());
    if (status == VERBIT_OK) status = verbit_parts_finish(joiner);
    EXPECT_EQ(status, VERBIT_ERROR_DAMAGED) << c.name;
    std::string message = verbit_error_message(verbit_parts_error(joiner));
    EXPECT_NE(message.find(c.message_start), std::string::npos) << c.name << ": " << message;
    // No byte may reach the caller from a failed join, at whichever call it failed.
    EXPECT_EQ(back.bytes, "") << c.name;
    verbit_parts_free(joiner);
  }
}

TEST(PartsLibrary, TheDocumentedPartText) {
  std::vector<std::string> parts = all_parts(2, 1, "Hello, world!\n");
  EXPECT_EQ(parts[2], kHelloPartThree);
  // Joins the stored text, not the one just encoded, so the reading side is checked on its own.
  // Part 3 comes first and part 2 is left out, so an input's position need not match its part
  // number.
  Result back = join({kHelloPartThree, parts[0]}, 1);
  ASSERT_EQ(back.status, VERBIT_OK) << back.message;
  EXPECT_EQ(back.bytes, "Hello, world!\n");
}

TEST(PartsLibrary, JoinsInputsFedInAnyPiecesAndOrder) {
  std::string data = random_bytes(5000, 21);
  std::vector<std::string> parts = all_parts(3, 2, data);
  // Indexes into parts, counted from 0: {4, 3, 0} is parts 5, 4 and 1. With 3+2 any three parts
  // are enough, and the longer choices check that spare ones do no harm.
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
  // Indexes 0 and 4 are parts 1 and 5, two parts where three are needed.
  EXPECT_EQ(few.status, VERBIT_ERROR_DAMAGED);
  EXPECT_EQ(few.bytes, "");
}

TEST(PartsLibrary, RefusesPartOptionsThatNameNoPart) {
  struct Case {
    int data, recovery, part;
    const char* message;
  };
  // The cases sit just outside the limits: 60+5 is 65 parts against 64, and for 2+1 the part
  // numbers 4 and 0 lie on either side of 1 to 3.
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
    // The options are refused when the encoder is made, before any output, so no write callback is
    // given and only the error is freed.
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
  // The first message is fed but never finished, so the reset has to drop a run that is still
  // under way.
  ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
  // Cleared after the reset, since bytes already handed to the callback stay in the string.
  text.clear();
  ASSERT_EQ(verbit_encoder_feed(encoder, "Hello, world!\n", 14), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
  // An exact match shows that the part number, counts and identity outlive the reset and that
  // nothing of the first feed does.
  EXPECT_EQ(text, kHelloPartThree);
  verbit_encoder_free(encoder);
}
