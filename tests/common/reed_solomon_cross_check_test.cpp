// A cross-check of the Reed-Solomon code against Debian's libfec, built only where the tests find
// it: the same field, roots and order give the same check symbols, and each decoder mends what the
// other's encoder made.
#if defined(VERBIT_HAVE_LIBFEC)
#include <gtest/gtest.h>

extern "C" {
#include <fec.h>
}

#include <random>
#include <vector>

#include "common/reed_solomon.h"

TEST(ReedSolomonCrossCheck, SameCheckSymbolsAndMendsTheSame) {
  std::mt19937 random(5);
  for (int r : {8, 16, 32}) {
    const int data = 240;
    // A shortened code: the padding is the unsent leading zeros of a 65535-symbol word.
    void* other = init_rs_int(16, static_cast<int>(kFieldPolynomial), 1, 1, r, 65535 - data - r);
    ASSERT_NE(other, nullptr);
    ReedSolomonCode code = make_reed_solomon(r);
    for (int round = 0; round < 20; ++round) {
      std::vector<unsigned int> theirs(static_cast<size_t>(data + r));
      std::vector<uint16_t> ours(theirs.size());
      for (int i = 0; i < data; ++i) ours[i] = static_cast<uint16_t>(theirs[i] = random() & 0xFFFF);
      encode_rs_int(other, theirs.data(), theirs.data() + data);
      reed_solomon_encode(code, ours.data(), data, ours.data() + data);
      for (int i = 0; i < data + r; ++i) ASSERT_EQ(ours[i], theirs[i]) << r << " checks, symbol " << i;
      // Damage both alike: errors and erasures together at the limit.
      int erasures = round % (r + 1);
      int errors = (r - erasures) / 2;
      std::vector<int> their_erasures;
      std::vector<uint32_t> our_erasures;
      std::vector<uint16_t> sent = ours;
      for (int k = 0; k < errors + erasures; ++k) {
        int at = (k * 37 + round) % (data + r);
        uint16_t flip = static_cast<uint16_t>(1 + random() % 65535);
        ours[at] ^= flip;
        theirs[at] ^= flip;
        if (k >= errors) {
          their_erasures.push_back(at);
          our_erasures.push_back(static_cast<uint32_t>(at));
        }
      }
      // libfec writes the positions it mended back into the erasure array: room for all of them.
      their_erasures.resize(static_cast<size_t>(r));
      int their_count = decode_rs_int(other, theirs.data(), their_erasures.data(), erasures);
      ReedSolomonResult result = reed_solomon_decode(code, ours.data(), ours.size(), our_erasures.data(), our_erasures.size());
      ASSERT_EQ(their_count, errors + erasures);
      ASSERT_TRUE(result.decoded);
      for (int i = 0; i < data + r; ++i) ASSERT_EQ(ours[i], theirs[i]);
      EXPECT_EQ(ours, sent);
    }
    free_rs_int(other);
  }
}
#endif
