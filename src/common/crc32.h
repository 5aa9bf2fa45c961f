// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320, start and final xor all
// ones): the checked format's sum of the whole payload.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a running CRC (0 for none yet) over size more bytes.
uint32_t crc32_update(uint32_t crc, const void* bytes, size_t size);
