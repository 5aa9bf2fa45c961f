// SHA-256, fed in pieces: the checked format names a dictionary by the first 32 bits of the sum
// of its word list as -W writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct Sha256 {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block[64] = {};
  size_t used = 0;        // bytes waiting in block
  uint64_t total = 0;     // bytes fed so far
};

void sha256_update(Sha256& sum, const void* bytes, size_t size);
std::array<unsigned char, 32> sha256_finish(Sha256& sum);
