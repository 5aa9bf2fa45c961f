// The two sides of the page helpers: POSIX gives large blocks as anonymous mappings, with huge
// pages where the system has them; Windows gives none this way, and the blocks come from new.
#include "common/platform.h"

#if defined(_WIN32)

char* map_pages(size_t) { return nullptr; }
void advise_huge_pages(char*, size_t) {}
void unmap_pages(char*, size_t) {}

#else

#include <sys/mman.h>

char* map_pages(size_t bytes) {
  void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return area == MAP_FAILED ? nullptr : static_cast<char*>(area);
}

void advise_huge_pages(char* from, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(from, bytes, MADV_HUGEPAGE);
#else
  (void)from;
  (void)bytes;
#endif
}

void unmap_pages(char* area, size_t bytes) { munmap(area, bytes); }

#endif

#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>

unsigned usable_cores() {
#if defined(__linux__)
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}
