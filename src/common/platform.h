// Everything of the library that differs between operating systems lives here: pages straight from
// the system for large blocks. The rest of the library never tests the platform itself.
#pragma once

#include <cstddef>

// Zero-filled pages straight from the system; nullptr where it gives none this way (Windows here),
// and the caller takes the memory from new instead. The advice asks for huge pages over a range.
char* map_pages(size_t bytes);
void advise_huge_pages(char* from, size_t bytes);
void unmap_pages(char* area, size_t bytes);
