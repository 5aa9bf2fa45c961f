// Large blocks: zero-filled, usable to their last byte, from the huge-page path and the small one.
#include "common/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(LargeBlock, ZeroFilledAndWritableWhateverTheSize) {
  for (size_t bytes : {size_t{1}, size_t{4096}, size_t{600} << 10, size_t{3} << 20}) {
    LargeBlock block = allocate_large_block(bytes);
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u);
    for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(block[i], 0) << bytes;
    EXPECT_EQ(block[bytes - 1], 0);
    block[0] = 'a';
    block[bytes - 1] = 'z';
    EXPECT_EQ(block[bytes - 1], 'z');
  }
}

// A size whose rounding to huge pages, or whose header, would wrap is no block at all: on a 32-bit
// machine one just under 4 GiB came out as a few bytes, and the caller wrote past them.
TEST(LargeBlock, SizesThatWouldWrapAreRefusedAsMemory) {
  for (size_t bytes : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - (size_t{2} << 20)})
    EXPECT_THROW(allocate_large(bytes), std::bad_alloc) << bytes;
  LargeAllocator<uint64_t> allocator;
  EXPECT_THROW(allocator.allocate(SIZE_MAX / 4), std::bad_alloc);
}
