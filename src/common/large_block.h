// Memory for the large tables of a run (the dictionary text, the word lookup table), taken from the
// system in 2 MiB huge pages where it offers them: one fault a page costs more than filling it.
#pragma once

#include <cstddef>
#include <memory>

struct LargeBlockRelease {
  size_t bytes = 0;  // 0: the block came from new[]
  void operator()(char* block) const;
};

using LargeBlock = std::unique_ptr<char[], LargeBlockRelease>;

// A zero-filled block of at least bytes bytes.
LargeBlock allocate_large_block(size_t bytes);
