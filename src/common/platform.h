// Everything that differs between operating systems lives here: what a file is, so that two names
// or streams can be told to be the same file, the standard descriptors a run starts with, binary
// streams, and pages straight from the system. The rest of the code never tests the platform itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Who a file is, as far as the system can tell. known is false when the file could not be asked
// (it does not exist, or the system keeps no identity for it); such a file matches nothing.
struct FileIdentity {
  bool known = false;
  bool regular = false;  // a plain file: only these can be emptied or fed back by mistake
  bool stream = false;   // a pipe or socket: what one reader takes, no other reader sees
  uint64_t volume = 0;
  uint64_t file_high = 0;
  uint64_t file_low = 0;
  // Where the volume cannot be read (0: Wine's inherited standard streams), the file's size and
  // last write time must agree too, so that a file index alone never refuses a run.
  uint64_t size = 0;
  int64_t last_write = 0;
};

FileIdentity identify_path(const char* name);
FileIdentity identify_stream(FILE* file);

// Two identities name the same regular file.
bool same_regular_file(const FileIdentity& a, const FileIdentity& b);
// Two identities name the same pipe or socket.
bool same_stream(const FileIdentity& a, const FileIdentity& b);

// Gives each closed standard descriptor (input, output, error) the null device, before any file
// is opened: otherwise the first file opened would take its number, and whatever the run writes
// to that stream would land in the file. Input gets it write-only and the others read-only, so that
// a run that really uses a closed stream still fails with a message instead of losing its data.
void open_closed_standard_streams();

// Standard input, output and error pass bytes unchanged (Windows would otherwise turn LF into
// CR LF and stop reading at a Ctrl-Z byte). Nothing to do on POSIX systems.
void use_binary_standard_streams();

// Zero-filled pages straight from the system; nullptr where it gives none this way (Windows here),
// and the caller takes the memory from new instead. The advice asks for huge pages over a range.
char* map_pages(size_t bytes);
void advise_huge_pages(char* from, size_t bytes);
void unmap_pages(char* area, size_t bytes);
