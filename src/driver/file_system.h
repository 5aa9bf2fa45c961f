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
  bool fifo = false;     // a pipe (named or not): what is written into it comes out of it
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
FileIdentity identify_descriptor(int descriptor);

// Two identities name the same file, of any kind: the same volume and the same file on it.
bool same_file(const FileIdentity& a, const FileIdentity& b);
// Two identities name the same regular file.
bool same_regular_file(const FileIdentity& a, const FileIdentity& b);
// Two identities name the same pipe or socket.
bool same_stream(const FileIdentity& a, const FileIdentity& b);
// Two identities name the same pipe: writing one side of a run into it would feed the other.
bool same_fifo(const FileIdentity& a, const FileIdentity& b);

// Gives each closed standard descriptor (input, output, error) a stand-in before any file is
// opened: otherwise the first file opened would take its number, and whatever the run writes to
// that stream would land in the file. Each stand-in is one end of a pipe of its own, the end that
// cannot do what the stream is for (input gets the writing end, the others the reading end), so a
// run that really uses a closed stream fails with a message, and no other name can reach the same
// file by chance: whatever reaches it is known by its identity, however it is spelt.
// Returns the descriptors that were closed, bit d for descriptor d.
unsigned open_closed_standard_streams();
// The standard descriptor (0, 1 or 2) whose open file this is, or -1.
int standard_descriptor_of(const FileIdentity& file);

// The descriptor a name reaches the process's own descriptors by (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1, ...), or -1.
int descriptor_named(const char* name);
// A descriptor as a stream of its own that writes through the very open file the process has (so
// that >> appends and a pipe stays the pipe); nullptr on failure.
FILE* open_descriptor(int descriptor);

// What a named output is, for writing it whole or not at all, decided by opening it for writing
// as a shell's > would (without emptying it), so that permissions and the kernel's rules on
// following symbolic links apply exactly as they would there.
//   Missing: no such file yet; the new file is made in the folder of the name.
//   Replaceable: a regular file of one link that the user may write; the new file is made beside
//     it (beside the file a symbolic link leads to) and renamed over it.
//   InPlace: anything else (several hard links, a device, a FIFO), opened and emptied: in_place.
//   Descriptor: one of the process's own descriptors, by a name for it or because the file the name
//     leads to is the one standard output or error has open (or a closed standard stream's stand-in).
enum class OutputKind { Missing, Replaceable, InPlace, Descriptor };
struct OutputTarget {
  OutputKind kind = OutputKind::InPlace;
  int error = 0;             // the errno that stops the output being opened at all
  int descriptor = -1;       // Descriptor: which one
  FILE* in_place = nullptr;  // InPlace: the file, opened for writing
  // Missing, Replaceable: where the new file is made and what it is renamed to. POSIX holds the
  // folder open, so that the name cannot be moved to another folder while the run writes.
  int folder = -1;
  std::string base;
  std::string path;  // Windows: the whole name to rename over
  // Replaceable: the file the user was allowed to open, held open until the new file has taken
  // over its owner, group, permissions and extended attributes.
  int old_file = -1;
  FileIdentity identity;
  bool made_empty = false;  // a symbolic link to nothing: opening it made the file it leads to
  unsigned mode = 0;
  unsigned owner = 0, group = 0;
};
// closed: the standard descriptors that were closed when verbit started (they reach a stand-in).
OutputTarget look_at_output(const char* name, unsigned closed);
// Lets go of what look_at_output holds open (once the output is renamed into place or removed).
void forget_output(OutputTarget& target);

// A new, empty file in the target's folder, opened for writing in binary mode, which nobody else
// can have opened: its name (in that folder) goes to temp_name. A new output gets what a plain
// create gives (0666 less the umask, or the folder's default ACL); a replacement is created 0600 and
// given the old file's owner, group, permissions and extended attributes before it is handed out,
// so no one can open it whom the old file did not let in. Until it is renamed or removed, an
// interrupt, hang-up, termination or broken pipe removes it and ends verbit by that signal.
// nullptr on failure, with errno set.
FILE* create_file_beside(OutputTarget& target, std::string& temp_name);
// Writes what the file holds through to the disk, so that a crash after the rename cannot leave an
// empty file under the name; 0 or the errno of the failure.
int sync_file(FILE* file);
// Renames the new file over the target, replacing it; false with errno set on failure.
bool replace_file(OutputTarget& target, const std::string& temp_name);
// Removes the new file (and a file that opening a link to nothing made), leaving the target alone.
void remove_file(OutputTarget& target, const std::string& temp_name);

// The size of an open regular file, so that it can be read in one block; 0 for any other file, or
// when the system cannot tell.
uint64_t regular_file_size(FILE* file);

// Standard input, output and error pass bytes unchanged (Windows would otherwise turn LF into
// CR LF and stop reading at a Ctrl-Z byte). Nothing to do on POSIX systems.
void use_binary_standard_streams();
