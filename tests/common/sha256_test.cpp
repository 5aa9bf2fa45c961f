// SHA-256 against the standard's examples, across the padding's edge lengths and in pieces.
#include "common/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// piece must not be 0, or the loop would never advance. Empty input makes no update at all, so its
// digest comes from finishing a fresh sum.
std::string hex_sum(const std::string& bytes, size_t piece) {
  Sha256 sum;
  for (size_t at = 0; at < bytes.size(); at += piece)
    sha256_update(sum, bytes.data() + at, std::min(piece, bytes.size() - at));
  std::string shown;
  // Two hexadecimal digits and the closing null.
  char two[3];
  for (unsigned char byte : sha256_finish(sum)) {
    std::snprintf(two, sizeof two, "%02x", byte);
    shown += two;
  }
  return shown;
}

}  // namespace

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block's padding.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The pieces go byte by byte, just short of a 64-byte block, exactly one block, and 15 blocks
  // with 40 bytes over, so data carried between updates is tested too. The digest must not depend
  // on the cutting.
  for (const Case& c : cases)
    for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}})
      EXPECT_EQ(hex_sum(c.bytes, piece), c.digest) << c.bytes.size() << " bytes in pieces of " << piece;
}
