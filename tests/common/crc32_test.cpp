// CRC-32 against the published check values, whole and in pieces.
#include "common/crc32.h"

#include <gtest/gtest.h>

#include <string>

// Checks crc32_update against known checksums, and that a result passed back in as the starting
// value continues the sum over the next bytes.
TEST(Crc32, KnownValues) {
  struct Case {
    std::string bytes;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1, '\0'), 0xD202EF8Du},
  };
  for (const Case& c : cases) EXPECT_EQ(crc32_update(0, c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
}

TEST(Crc32, PiecesGiveTheSumOfTheWhole) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  // The cut runs from 0 to 43, the whole length, so each piece is empty once.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    uint32_t crc = crc32_update(0, text.data(), cut);
    crc = crc32_update(crc, text.data() + cut, text.size() - cut);
    ASSERT_EQ(crc, 0x414FA339u) << cut;
  }
}
