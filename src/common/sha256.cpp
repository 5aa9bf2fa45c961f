// The compression function on 64-byte blocks, big-endian words, with the standard's round
// constants; the end pads with 0x80, zeros and the length in bits.
#include "common/sha256.h"

#include <cstring>

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
uint32_t rotate_right(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Reads exactly 64 bytes at block and changes only sum.h; used and total are left to
// sha256_update.
void compress(Sha256& sum, const unsigned char* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) | (uint32_t{block[4 * i + 2]} << 8) |
           uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotate_right(w[i - 15], 7) ^ rotate_right(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotate_right(w[i - 2], 17) ^ rotate_right(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // The rounds work on copies because the old sum.h is still needed afterwards, when the results
  // are added to it.
  uint32_t a = sum.h[0], b = sum.h[1], c = sum.h[2], d = sum.h[3], e = sum.h[4], f = sum.h[5], g = sum.h[6], h = sum.h[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Shifted from h down to a, so that each variable takes its neighbour's value from before this
    // round.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  sum.h[0] += a;
  sum.h[1] += b;
  sum.h[2] += c;
  sum.h[3] += d;
  sum.h[4] += e;
  sum.h[5] += f;
  sum.h[6] += g;
  sum.h[7] += h;
}

}  // namespace

// On return used is below 64, as a full block is compressed at once; sha256_finish relies on this.
void sha256_update(Sha256& sum, const void* bytes, size_t size) {
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  sum.total += size;
  while (size > 0) {
    // With used at 50 and 100 bytes given, the passes take 14, 64 and 22, compressing twice and
    // leaving 22 waiting.
    size_t take = 64 - sum.used < size ? 64 - sum.used : size;
    std::memcpy(sum.block + sum.used, at, take);
    sum.used += take;
    at += take;
    size -= take;
    if (sum.used == 64) {
      compress(sum, sum.block);
      sum.used = 0;
    }
  }
}

// The padding goes into sum itself, so a further message needs a fresh Sha256.
std::array<unsigned char, 32> sha256_finish(Sha256& sum) {
  // Taken before the padding is fed, because sha256_update adds that to total too.
  uint64_t bits = sum.total * 8;
  // 72 bytes is the longest case: used at 56 gives a pad_length of 64, plus 8 for the length.
  unsigned char pad[72] = {0x80};
  // Brings the length field to the end of a block: used at 3 gives 53 (3 + 53 + 8 = 64), while 60
  // gives 60 and spills into a second block (128).
  size_t pad_length = (sum.used < 56 ? 56 - sum.used : 120 - sum.used);
  for (int i = 0; i < 8; ++i) pad[pad_length + static_cast<size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  // This fills the last block exactly, so everything is compressed and sum.h is final.
  sha256_update(sum, pad, pad_length + 8);
  std::array<unsigned char, 32> digest{};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) digest[static_cast<size_t>(4 * i + k)] = static_cast<unsigned char>(sum.h[i] >> (24 - 8 * k));
  return digest;
}
