// Large blocks come straight from mmap, aligned to 2 MiB and marked for huge pages; small ones from
// operator new. Fresh anonymous pages are zero already, so nothing is written before it is used.
#include "common/large_block.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "common/platform.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kWorthHugePages = size_t{512} << 10;
constexpr size_t kHeader = 16;  // in front of a large block: how far its mapping starts before it
// Blocks are aligned to 16 bytes on every machine; plain new promises only 8 on some 32-bit ones (armhf).
constexpr std::align_val_t kAlignment{16};

void set_header(char* block, size_t offset) { std::memcpy(block - kHeader, &offset, sizeof offset); }

size_t header_of(const char* block) {
  size_t offset;
  std::memcpy(&offset, block - kHeader, sizeof offset);
  return offset;
}

size_t rounded_to_pages(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Room to align the block to a huge page, with its header in front, and to round it up.
size_t mapped_size(size_t bytes) { return rounded_to_pages(bytes) + kHugePage; }

}  // namespace

char* allocate_large(size_t bytes) {
  // The rounding and the header below must not wrap: on a 32-bit machine a size just under 4 GiB
  // would come out as a few bytes. No machine has such a block to give.
  if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  if (bytes < kWorthHugePages) {
    char* block = static_cast<char*>(::operator new(bytes, kAlignment));
    std::memset(block, 0, bytes);
    return block;
  }
  // Only whole huge pages inside the advised range are used, so the range is rounded up to them.
  char* area = map_pages(mapped_size(bytes));
  if (area != nullptr) {
    uintptr_t start = reinterpret_cast<uintptr_t>(area);
    uintptr_t aligned = (start + kHeader + kHugePage - 1) & ~(kHugePage - 1);
    char* block = area + (aligned - start);
    advise_huge_pages(block, rounded_to_pages(bytes));
    set_header(block, aligned - start);
    return block;
  }
  // Without mapped pages the header says 0: the block came from operator new.
  char* base = static_cast<char*>(::operator new(bytes + kHeader, kAlignment));
  std::memset(base, 0, bytes + kHeader);
  return base + kHeader;
}

void release_large(char* block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes < kWorthHugePages) {
    ::operator delete(block, kAlignment);
    return;
  }
  size_t offset = header_of(block);
  if (offset == 0) {
    ::operator delete(block - kHeader, kAlignment);
    return;
  }
  unmap_pages(block - offset, mapped_size(bytes));
}
