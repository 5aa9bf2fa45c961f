// Everything of the library that differs between operating systems lives here: pages straight from
// the system for large blocks, and the cores a process may run on. The rest of the library never tests the platform itself.
#pragma once

#include <cstddef>

// Zero-filled pages straight from the system; nullptr where it gives none this way (Windows here),
// and the caller takes the memory from new instead. The advice asks for huge pages over a range.
char* map_pages(size_t bytes);
void advise_huge_pages(char* from, size_t bytes);
void unmap_pages(char* area, size_t bytes);

// The cores this process may run on: those of its affinity mask where the system keeps one (a
// process started under taskset, or in a container given two cores, counts those), else the
// machine's; at least 1.
unsigned usable_cores();
