// The Reed-Solomon code: code words have the generator's roots, and random words with errors and
// erasures up to the limit are mended while those beyond it are refused or left detectably wrong.
#include "common/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Works by Horner's rule, the first symbol being the coefficient of the highest power and XOR the
// field's addition. The word 1, 6, 8 at x = 2 goes 1, then 2 ^ 6 = 4, then 8 ^ 8 = 0, so 2 is a
// root of it.
uint16_t evaluate_word(const std::vector<uint16_t>& word, uint16_t x) {
  const FieldTables& t = field_tables();
  uint16_t value = 0;
  for (uint16_t symbol : word) value = static_cast<uint16_t>(field_multiply(t, value, x) ^ symbol);
  return value;
}

// The data stand first and the check symbols directly after them, the layout the decoder is given
// too. The draws come from the caller's seeded generator, so a failing word comes back on the next
// run.
std::vector<uint16_t> random_code_word(std::mt19937& random, const ReedSolomonCode& code, size_t data) {
  std::vector<uint16_t> word(data + static_cast<size_t>(code.check_count));
  for (size_t i = 0; i < data; ++i) word[i] = static_cast<uint16_t>(random());
  reed_solomon_encode(code, word.data(), data, word.data() + data);
  return word;
}

// Distinct random positions of a word.
std::vector<uint32_t> random_positions(std::mt19937& random, size_t length, int count) {
  // count must not exceed length, since resize would then pad with zeros and repeat position 0.
  // The tightest call takes 16 positions from a word of 17.
  std::vector<uint32_t> all(length);
  for (size_t i = 0; i < length; ++i) all[i] = static_cast<uint32_t>(i);
  std::shuffle(all.begin(), all.end(), random);
  all.resize(static_cast<size_t>(count));
  return all;
}

}  // namespace

TEST(ReedSolomon, CodeWordsVanishAtTheRoots) {
  const FieldTables& t = field_tables();
  std::mt19937 random(1);
  for (int r : {2, 8, 16, 32}) {
    ReedSolomonCode code = make_reed_solomon(r);
    std::vector<uint16_t> word = random_code_word(random, code, 240);
    // The roots are the powers of two from the first to the r-th; the zeroth, which is 1, is not
    // among them.
    for (int j = 1; j <= r; ++j) EXPECT_EQ(evaluate_word(word, field_power_of_two(t, j)), 0) << r << " root " << j;
    // One power further is no root of the generator. A random word could still vanish there by
    // chance, but the fixed seed gives the same words on every run.
    EXPECT_NE(evaluate_word(word, field_power_of_two(t, r + 1)), 0);
  }
}

TEST(ReedSolomon, SmallKnownCodeWord) {
  // generator(x) = (x + 2)(x + 4) = x^2 + 6x + 8; the message 1 gives x^2 mod generator = 6x + 8.
  ReedSolomonCode code = make_reed_solomon(2);
  // The generator is stored lowest power first, so its leading 1 stands at index 2.
  EXPECT_EQ(code.generator[0], 8);
  EXPECT_EQ(code.generator[1], 6);
  EXPECT_EQ(code.generator[2], 1);
  uint16_t message[1] = {1};
  uint16_t check[kMostCheckSymbols];
  reed_solomon_encode(code, message, 1, check);
  // Check symbols run the other way, highest power first: 6 belongs to x and 8 to the constant.
  // The whole word 1, 6, 8 therefore reads as the generator itself.
  EXPECT_EQ(check[0], 6);
  EXPECT_EQ(check[1], 8);
}

TEST(ReedSolomon, MendsErrorsAndErasuresUpToTheLimit) {
  std::mt19937 random(7);
  struct Case {
    int check_count;
    size_t data;
  };
  // The short words press the limit against the length: with 16 checks and one data symbol, 16
  // erasures leave a single symbol of 17 to rebuild the rest from.
  const Case cases[] = {{8, 240}, {16, 240}, {32, 240}, {16, 5}, {16, 1}};
  for (const Case& c : cases) {
    ReedSolomonCode code = make_reed_solomon(c.check_count);
    for (int erasures = 0; erasures <= c.check_count; ++erasures) {
      // An error costs two checks, one to find it and one to mend it, and an erasure costs one.
      // With 8 checks and 3 erasures this gives 2 errors, using 7 checks and leaving one spare.
      int errors = (c.check_count - erasures) / 2;
      for (int round = 0; round < 4; ++round) {
        std::vector<uint16_t> sent = random_code_word(random, code, c.data);
        std::vector<uint16_t> got = sent;
        std::vector<uint32_t> places = random_positions(random, got.size(), errors + erasures);
        // The XOR value runs from 1 to 65535 and is never 0, so every chosen symbol really
        // changes; otherwise the count of errors expected below would be too high.
        for (int k = 0; k < errors + erasures; ++k) got[places[k]] ^= static_cast<uint16_t>(1 + random() % 65535);
        // An erased symbol may hold anything, its right value included.
        if (erasures > 0) got[places[errors]] = sent[places[errors]];
        // The first places are the errors, which the decoder must find for itself; just the rest
        // are named to it as erased.
        std::vector<uint32_t> erased(places.begin() + errors, places.end());
        ReedSolomonResult result = reed_solomon_decode(code, got.data(), got.size(), erased.data(), erased.size());
        ASSERT_TRUE(result.decoded) << c.check_count << " checks, " << errors << " errors, " << erasures << " erasures";
        ASSERT_EQ(result.errors, errors);
        // Erasures are counted as handed in, including the one whose symbol was already right.
        ASSERT_EQ(result.erasures, erasures);
        ASSERT_EQ(got, sent);
      }
    }
  }
}

TEST(ReedSolomon, BeyondTheLimitNeverGivesBackOtherDataUnnoticed) {
  std::mt19937 random(11);
  ReedSolomonCode code = make_reed_solomon(16);
  int refused = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint16_t> sent = random_code_word(random, code, 240);
    std::vector<uint16_t> got = sent;
    // From 9 to 16 errors, while 16 checks mend 8 at most.
    int errors = 9 + round % 8;
    for (uint32_t place : random_positions(random, got.size(), errors)) got[place] ^= static_cast<uint16_t>(1 + random() % 65535);
    std::vector<uint16_t> before = got;
    ReedSolomonResult result = reed_solomon_decode(code, got.data(), got.size(), nullptr, 0);
    if (!result.decoded) {
      ++refused;
      ASSERT_EQ(got, before) << "a refused word was changed";
    } else {
      // Mended into another code word: that takes at least 17 - errors changes, so more than 8.
      ASSERT_NE(got, sent);
      ASSERT_LE(2 * result.errors, 16);
    }
  }
  // Few damaged words fall within 8 symbols of another code word, so nearly all must be refused;
  // the bound leaves room for 5 in 200.
  EXPECT_GE(refused, 195);
}

TEST(ReedSolomon, FixedSymbolsAreNeverChanged) {
  std::mt19937 random(3);
  ReedSolomonCode code = make_reed_solomon(16);
  std::vector<uint16_t> sent = random_code_word(random, code, 100);
  std::vector<uint16_t> got = sent;
  got[2] ^= 0x55;
  // The 6 holds the first six symbols, 0 to 5, to be right. The single error at 2 is well within
  // the code's strength, but mending it would change a fixed symbol, so the word is refused.
  ReedSolomonResult result = reed_solomon_decode(code, got.data(), got.size(), nullptr, 0, 6);
  EXPECT_FALSE(result.decoded);
  got = sent;
  // Index 6 is the first symbol that may change, so the same damage is mended here.
  got[6] ^= 0x55;
  EXPECT_TRUE(reed_solomon_decode(code, got.data(), got.size(), nullptr, 0, 6).decoded);
  EXPECT_EQ(got, sent);
}

TEST(ReedSolomon, RefusesMoreErasuresThanChecks) {
  ReedSolomonCode code = make_reed_solomon(8);
  std::vector<uint16_t> word(20, 0);
  std::vector<uint32_t> erased = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  // The word of zeros is a code word, so one symbol is changed to leave something to mend. Nine
  // erasures against 8 checks must then be refused.
  word[3] = 1;
  EXPECT_FALSE(reed_solomon_decode(code, word.data(), word.size(), erased.data(), erased.size()).decoded);
}

TEST(ReedSolomon, ALowerLimitRefusesWhatTheCodeCouldMend) {
  std::mt19937 random(13);
  ReedSolomonCode code = make_reed_solomon(16);
  struct Case {
    int errors;
    int erasures;
    int most;
    bool decoded;
  };
  // The limit applies to twice the errors plus the erasures: 3 and 8 make 14 and pass a limit of
  // 14, while 4 and 7 make 15 and do not. Each case would fit the code's full 16.
  const Case cases[] = {{8, 0, 16, true}, {8, 0, 14, false}, {7, 0, 14, true}, {0, 14, 14, true}, {0, 15, 14, false}, {3, 8, 14, true}, {4, 7, 14, false}};
  for (const Case& c : cases) {
    std::vector<uint16_t> sent = random_code_word(random, code, 240);
    std::vector<uint16_t> got = sent;
    std::vector<uint32_t> places = random_positions(random, got.size(), c.errors + c.erasures);
    for (uint32_t place : places) got[place] ^= static_cast<uint16_t>(1 + random() % 65535);
    std::vector<uint32_t> erased(places.begin() + c.errors, places.end());
    ReedSolomonResult result = reed_solomon_decode(code, got.data(), got.size(), erased.data(), erased.size(), 0, c.most);
    EXPECT_EQ(result.decoded, c.decoded) << c.errors << " errors, " << c.erasures << " erasures, limit " << c.most;
    if (c.decoded) {
      EXPECT_EQ(got, sent);
    }
  }
}

TEST(ReedSolomon, TheRegisterInBulkIsTheRegisterStepByStep) {
  std::mt19937 random(17);
  for (int r : {2, 8, 16, 32}) {
    ReedSolomonCode code = make_reed_solomon(r);
    std::vector<uint16_t> message(300);
    for (uint16_t& symbol : message) symbol = static_cast<uint16_t>(random());
    uint16_t bulk[kMostCheckSymbols] = {0};
    uint16_t steps[kMostCheckSymbols] = {0};
    reed_solomon_absorb_all(code, bulk, message.data(), message.size());
    for (uint16_t symbol : message) reed_solomon_absorb(code, steps, symbol);
    for (int j = 0; j < r; ++j) ASSERT_EQ(bulk[j], steps[j]) << r << " checks, symbol " << j;
    // Four side by side, each from a register already under way.
    uint16_t four[4][kMostCheckSymbols] = {};
    uint16_t one[4][kMostCheckSymbols] = {};
    uint16_t* registers[4];
    const uint16_t* messages[4];
    for (int w = 0; w < 4; ++w) {
      for (int j = 0; j < r; ++j) one[w][j] = four[w][j] = static_cast<uint16_t>(random());
      registers[w] = four[w];
      // The messages overlap, starting at 0, 20, 40 and 60; the last ends at 60 + 240 = 300,
      // exactly the message's length.
      messages[w] = message.data() + 20 * w;
      reed_solomon_absorb_all(code, one[w], messages[w], 240);
    }
    // The expected registers come from reed_solomon_absorb_all, which was itself checked against
    // single steps just above.
    reed_solomon_absorb_four(code, registers, messages, 240);
    for (int w = 0; w < 4; ++w)
      for (int j = 0; j < r; ++j) ASSERT_EQ(four[w][j], one[w][j]) << r << " checks, register " << w << ", symbol " << j;
  }
}
