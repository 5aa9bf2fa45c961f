// Memory for the large tables of a run (the dictionary text, the word list, the lookup table),
// taken from the system in 2 MiB huge pages where it offers them: a fault for every 4 KiB page
// costs more than filling the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>

// At least bytes zero-filled bytes, aligned for any object; release with the same byte count.
// Throws std::bad_alloc, as new does, when there is no such memory (or no size_t can count it).
char* allocate_large(size_t bytes);
void release_large(char* block, size_t bytes);

struct LargeBlockRelease {
  size_t bytes = 0;
  void operator()(char* block) const { release_large(block, bytes); }
};

using LargeBlock = std::unique_ptr<char[], LargeBlockRelease>;

inline LargeBlock allocate_large_block(size_t bytes) {
  return LargeBlock(allocate_large(bytes), LargeBlockRelease{bytes});
}

// Lets a std::vector keep its elements in such memory.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return reinterpret_cast<T*>(allocate_large(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { release_large(reinterpret_cast<char*>(p), n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};
