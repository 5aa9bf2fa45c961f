// A part's payload: the fields, the data's symbols striped over the data parts, each recovery
// part's sum of a row, and the message's trailer, as the format's page gives them.
#include "cover/checked_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint16_t> payload_symbols(const PartFields& fields, const std::string& data, size_t piece) {
  PartWriter writer;
  start_part_writer(writer, fields);
  std::string bytes;
  for (size_t at = 0; at < data.size(); at += piece)
    part_writer_fed(writer, reinterpret_cast<const unsigned char*>(data.data()) + at, std::min(piece, data.size() - at), bytes);
  finish_part_writer(writer, bytes);
  std::vector<uint16_t> symbols;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    symbols.push_back(static_cast<uint16_t>(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1])));
  if (bytes.size() % 2 == 1) symbols.push_back(static_cast<uint16_t>(static_cast<unsigned char>(bytes.back()) << 8));
  return symbols;
}

}  // namespace

TEST(CheckedParts, TheDocumentedPayloadsOfTwoPlusOne) {
  const uint64_t identity = 0x0123456789abcdefull;
  const std::vector<uint16_t> trailer = {0x0000, 0x0000, 0x000e, 0x7b55, 0xa718};
  struct Case {
    int part;
    std::vector<uint16_t> rows;
  };
  // "Hello, world!\n" is seven symbols: four rows of two, the last filled with a zero.
  const Case cases[] = {
      {1, {0x4865, 0x6f2c, 0x6f72, 0x210a}},
      {2, {0x6c6c, 0x2077, 0x6c64, 0x0000}},
      {3, {0x2409, 0x4f5b, 0x0316, 0x210a}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> expected = {static_cast<uint16_t>(c.part), 2, 1, 0x0123, 0x4567, 0x89ab, 0xcdef};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    // Pieces of one byte cut every symbol in two: the payload is the same.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{14}})
      EXPECT_EQ(payload_symbols(PartFields{c.part, 2, 1, identity}, "Hello, world!\n", piece), expected) << c.part << " " << piece;
  }
}

TEST(CheckedParts, OneDataPartCarriesTheDataItselfInEveryPart) {
  for (int part : {1, 2, 3}) {
    std::vector<uint16_t> symbols = payload_symbols(PartFields{part, 1, 2, 7}, "abc", 2);
    const std::vector<uint16_t> expected = {static_cast<uint16_t>(part), 1, 2, 0, 0, 0, 7, 0x6162, 0x6300};
    EXPECT_EQ(symbols, expected) << part;
  }
}
