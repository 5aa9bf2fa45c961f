// Large blocks come straight from mmap, aligned to 2 MiB and marked for huge pages; small ones from
// new[]. Fresh anonymous pages are zero already, so nothing is written before it is used.
#include "common/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kWorthHugePages = size_t{512} << 10;

}  // namespace

void LargeBlockRelease::operator()(char* block) const {
  if (bytes == 0) {
    delete[] block;
    return;
  }
  // The mapping starts where the block's alignment began; the offset is kept in front of it.
  size_t offset;
  std::memcpy(&offset, block - sizeof offset, sizeof offset);
  munmap(block - offset, bytes);
}

LargeBlock allocate_large_block(size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= kWorthHugePages) {
    size_t mapped = bytes + kHugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area != MAP_FAILED) {
      uintptr_t start = reinterpret_cast<uintptr_t>(area);
      uintptr_t aligned = (start + sizeof(size_t) + kHugePage - 1) & ~(kHugePage - 1);
      madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
      size_t offset = aligned - start;
      char* block = reinterpret_cast<char*>(aligned);
      std::memcpy(block - sizeof offset, &offset, sizeof offset);
      return LargeBlock(block, LargeBlockRelease{mapped});
    }
  }
#endif
  return LargeBlock(new char[bytes](), LargeBlockRelease{0});
}
