// The word layout of checked texts: the width a list's words carry, wide symbols cut into words and
// put back with their erasures, and the payload's bits cut into data symbols and joined again.
#include "cover/checked_symbols.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cover/checked_encoder.h"
#include "support/test_support.h"

TEST(CheckedSymbols, TheLayoutFollowsTheListsSize) {
  struct Case {
    int32_t words;
    int bits;
    std::vector<int> pieces;
  };
  const Case cases[] = {
      {2, 1, std::vector<int>(16, 1)}, {3, 1, std::vector<int>(16, 1)}, {4, 2, std::vector<int>(8, 2)},
      {7, 2, std::vector<int>(8, 2)},  {8, 3, {3, 3, 3, 3, 2, 2}},       {31, 4, {4, 4, 4, 4}},
      {32, 5, {4, 4, 4, 4}},              {255, 7, {6, 5, 5}},              {256, 8, {8, 8}},
      {4095, 11, {8, 8}},              {4096, 12, {8, 8}},               {65535, 15, {8, 8}},
      {65536, 16, {16}},               {104334, 16, {16}},
  };
  for (const Case& c : cases) {
    SymbolLayout layout = symbol_layout(c.words);
    EXPECT_EQ(layout.symbol_bits, c.bits) << c.words;
    ASSERT_EQ(layout.pieces, static_cast<int>(c.pieces.size())) << c.words;
    for (int j = 0; j < layout.pieces; ++j) EXPECT_EQ(layout.piece_bits[j], c.pieces[static_cast<size_t>(j)]) << c.words;
    EXPECT_EQ(layout_is_whole(layout), c.words >= 65536) << c.words;
  }
}

TEST(CheckedSymbols, WideSymbolsAreCutHighBitsFirst) {
  SymbolLayout layout = symbol_layout(300);  // 8 bits a word: two words a wide symbol
  const uint16_t symbols[] = {0x41, 0xABCD, 0x0102};
  uint32_t values[5];
  symbols_to_values(layout, symbols, 1, 2, values);
  const uint32_t expected[] = {0x41, 0xAB, 0xCD, 0x01, 0x02};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], expected[i]) << i;
  uint16_t back[3];
  uint32_t erasures[3];
  EXPECT_EQ(values_to_symbols(layout, values, 1, 2, back, erasures, 6, 4), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], symbols[i]) << i;
}

TEST(CheckedSymbols, AWordThatNoEncoderWritesErasesItsSymbolOnce) {
  SymbolLayout layout = symbol_layout(300);  // data values 0 .. 255, pieces 0 .. 255
  struct Case {
    std::vector<uint32_t> values;  // one data word, then two wide symbols of two words each
    std::vector<uint32_t> erased;  // positions, counted from 6
    int most;
    int result;
  };
  const Case cases[] = {
      {{255, 255, 255, 0, 0}, {}, 4, 0},
      {{256, 1, 2, 3, 4}, {6}, 4, 1},
      {{1, 256, 2, 3, 4}, {7}, 4, 1},
      {{1, kNoWordValue, 299, 3, 4}, {7}, 4, 1},  // both words of one symbol: one erasure
      {{1, 2, 3, 3, kNoWordValue}, {8}, 4, 1},
      {{kNoWordValue, 2, 3, 300, 4}, {6, 8}, 4, 2},
      {{kNoWordValue, 2, 3, 300, 4}, {6}, 1, -1},  // more than allowed
  };
  for (const Case& c : cases) {
    uint16_t symbols[3];
    uint32_t erasures[3] = {};
    int erased = values_to_symbols(layout, c.values.data(), 1, 2, symbols, erasures, 6, c.most);
    ASSERT_EQ(erased, c.result) << c.values[0] << " " << c.values[1];
    for (int i = 0; i < erased; ++i) EXPECT_EQ(erasures[i], c.erased[static_cast<size_t>(i)]);
  }
  // With 65,536 words or more, a word is a symbol and only values past 16 bits are erased.
  SymbolLayout whole = symbol_layout(70000);
  const uint32_t values[] = {0xFFFF, 0x10000, 69999};
  uint16_t symbols[3];
  uint32_t erasures[3];
  EXPECT_EQ(values_to_symbols(whole, values, 1, 2, symbols, erasures, 0, 4), 2);
  EXPECT_EQ(symbols[0], 0xFFFF);
  EXPECT_EQ(erasures[0], 1u);
  EXPECT_EQ(erasures[1], 2u);
}

TEST(CheckedSymbols, ThePayloadsBitsRoundTripThroughDataSymbols) {
  std::mt19937 random(3);
  for (int32_t words : {2, 5, 8, 200, 256, 2655, 4096, 32768, 65535, 65536}) {
    SymbolLayout layout = symbol_layout(words);
    const int block = stream_symbols_per_block(layout);
    EXPECT_EQ(block * 16, 240 * layout.symbol_bits) << words;
    for (int count : {1, 2, 3, 7, block - 1, block}) {
      if (count < 1) continue;
      std::vector<uint16_t> stream(static_cast<size_t>(count));
      for (uint16_t& symbol : stream) symbol = static_cast<uint16_t>(random());
      std::vector<uint16_t> data(240);
      int packed = pack_stream(layout, stream.data(), count, data.data());
      ASSERT_EQ(packed, (16 * count + layout.symbol_bits - 1) / layout.symbol_bits) << words << " " << count;
      EXPECT_TRUE(is_packed_length(layout, packed)) << words << " " << count;
      for (int i = 0; i < packed; ++i) EXPECT_LT(data[static_cast<size_t>(i)], 1u << layout.symbol_bits);
      StreamUnpacker unpacker;
      std::vector<uint16_t> back(240);
      ASSERT_EQ(unpack_data(layout, unpacker, data.data(), packed, back.data()), count) << words << " " << count;
      back.resize(static_cast<size_t>(count));
      EXPECT_EQ(back, stream) << words << " " << count;
      EXPECT_TRUE(unpacker_holds_fill(layout, unpacker)) << words << " " << count;
    }
  }
  // A data symbol more than the stream needs, or fill that is not zero, is not what an encoder writes.
  SymbolLayout twelve = symbol_layout(4096);
  EXPECT_TRUE(is_packed_length(twelve, 2));    // one stream symbol: 16 bits in 24
  EXPECT_FALSE(is_packed_length(twelve, 1));   // 12 bits hold no stream symbol
  EXPECT_FALSE(is_packed_length(twelve, 5));   // 60 bits hold three stream symbols, which four data symbols carry
  StreamUnpacker unpacker;
  const uint16_t data[] = {0xABC, 0xD01};
  uint16_t stream[2];
  EXPECT_EQ(unpack_data(twelve, unpacker, data, 2, stream), 1);
  EXPECT_EQ(stream[0], 0xABCD);
  EXPECT_FALSE(unpacker_holds_fill(twelve, unpacker));
}

TEST(CheckedSymbols, TheEncoderRefusesAListTooSmallNamingTheLeast) {
  // The loaders refuse such a list first; the checked encoder does not rely on it.
  TestRun run;
  run.dictionary.word_count = 1;
  run.dictionary.name = "one";
  CheckedEncoder encoder;
  EXPECT_EQ(start_checked_encoder(run.state, encoder, 2, 0), kStatusFailure);
  EXPECT_EQ(run.state.failure, "The checked format needs a dictionary of at least 2 words, one for every bit; word list file one has 1.\n");
}
