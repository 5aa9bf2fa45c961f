// The built-in seed of the keystream, shared by encoder and decoder.
// It is part of the cover-text format: a text decodes only with the seed that wrote it, so it never changes.
#pragma once

#include <cstdint>

inline constexpr uint32_t kKeystreamSeed = 0x2545F491u;
