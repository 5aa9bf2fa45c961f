// What the command line asks of the file system, where operating systems differ: who a file is, the
// standard descriptors a run starts with, outputs written beside and renamed, binary streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
// Returns the descriptors that were closed, bit d for descriptor d.
unsigned open_closed_standard_streams();

// The descriptor a name reaches the process's own descriptors by (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1, ...), or -1.
int descriptor_named(const char* name);
// Such a descriptor as a stream of its own that writes through the very open file the process
// has (so that >> appends and a pipe stays the pipe); nullptr for another name or a failure.
FILE* open_descriptor_named(const char* name);

// What a named output is, for writing it whole or not at all. Missing: no such file yet (or a
// symbolic link to nothing); Replaceable: a regular file of one link, which a new file can be
// renamed over; InPlace: anything else (several hard links, a device, a FIFO, /dev/stdout), which
// must be written where it is. A symbolic link is followed: target is where the file really is.
// A name for one of the process's own descriptors is always written in place.
enum class OutputKind { Missing, Replaceable, InPlace };
struct OutputTarget {
  OutputKind kind = OutputKind::InPlace;
  std::string target;  // the name to create or rename over
  unsigned mode = 0;   // Replaceable: the old file's permission bits
  bool keep_owner = false;
  unsigned owner = 0, group = 0;
};
OutputTarget look_at_output(const char* name);

// A new, empty file in the folder of path, opened for writing in binary mode, which nobody else can
// have opened: its name goes to temp_name. Created with the modes a plain create gives (0666 less
// the umask), or with mode when keep_mode is set. nullptr on failure, with errno set.
FILE* create_file_beside(const std::string& path, std::string& temp_name, const OutputTarget& target);
// Renames from over to, replacing it; false with errno set on failure.
bool replace_file(const std::string& from, const std::string& to);
void remove_file(const std::string& name);

// The size of an open regular file, so that it can be read in one block; 0 for any other file, or
// when the system cannot tell.
uint64_t regular_file_size(FILE* file);

// Standard input, output and error pass bytes unchanged (Windows would otherwise turn LF into
// CR LF and stop reading at a Ctrl-Z byte). Nothing to do on POSIX systems.
void use_binary_standard_streams();
