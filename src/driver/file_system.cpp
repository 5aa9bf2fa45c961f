// The two sides of the file-system helpers. POSIX: a file is its device and inode number, streams
// are binary already. Windows: a file is its volume serial number and file index, streams are not.
#include "driver/file_system.h"

#include "verbit.h"

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Both the path and the stream lookups end here. An invalid handle is accepted and gives an
// unknown identity, so callers need not test theirs first, and an unknown identity matches
// nothing.
FileIdentity identity_of(HANDLE handle) {
  FILE_ID_INFO id;
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) == 0)
    return FileIdentity{};
  FileIdentity identity;
  identity.known = true;
  identity.volume = id.VolumeSerialNumber;
  // The 16-byte file identifier is kept as two 8-byte halves, and both must agree for two files to
  // match.
  std::memcpy(&identity.file_low, id.FileId.Identifier, 8);
  std::memcpy(&identity.file_high, id.FileId.Identifier + 8, 8);
  // Pipes and devices answer no questions about times; folders are marked as such.
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  // The order of the && chain matters: basic and standard are filled in by its calls, so the
  // attribute test and the block below read them only after those calls succeeded.
  identity.regular = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0 &&
                     GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) != 0 &&
                     (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (identity.regular) {
    identity.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    identity.last_write = basic.LastWriteTime.QuadPart;
  }
  return identity;
}

}  // namespace

// FILE_FLAG_BACKUP_SEMANTICS lets the call open a folder too, which then gets a known identity
// that is not regular. The handle is closed here, since the identity holds plain numbers and does
// not depend on it.
FileIdentity identify_path(const char* name) {
  if (name == nullptr) return FileIdentity{};
  // Opened for no access at all, and sharing everything, so that asking disturbs no other user.
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  FileIdentity identity = identity_of(handle);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return identity;
}

FileIdentity identify_stream(FILE* file) {
  if (file == nullptr) return FileIdentity{};
  // The handle still belongs to the stream, so it is not closed here.
  return identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (!a.known || !b.known || a.file_high != b.file_high || a.file_low != b.file_low) return false;
  if (a.volume != 0 && b.volume != 0) return a.volume == b.volume;
  return a.size == b.size && a.last_write == b.last_write;
}

bool same_regular_file(const FileIdentity& a, const FileIdentity& b) {
  return a.regular && b.regular && same_file(a, b);
}

// Windows keeps no identity for a pipe, so no dictionary is ever taken for standard input's pipe.
bool same_stream(const FileIdentity&, const FileIdentity&) { return false; }
bool same_fifo(const FileIdentity&, const FileIdentity&) { return false; }

FileIdentity identify_descriptor(int descriptor) {
  return identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

unsigned open_closed_standard_streams() {
  unsigned closed = 0;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (_get_osfhandle(descriptor) != -1) continue;
    // With input and error closed, the result is 1 | 4 = 5. The bit is set before the null device
    // is opened, so the descriptor is reported even if that open fails.
    closed |= 1u << descriptor;
    int opened = _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    // If the null device landed on another number, it is copied to the wanted one and the extra
    // descriptor is closed.
    if (opened >= 0 && opened != descriptor) {
      _dup2(opened, descriptor);
      _close(opened);
    }
  }
  return closed;
}

// The null device that stands in for a closed stream has no identity there.
int standard_descriptor_of(const FileIdentity&) { return -1; }

// Windows has no names for the process's own descriptors.
int descriptor_named(const char*) { return -1; }

FILE* open_descriptor(int descriptor) {
  int copy = _dup(descriptor);
  if (copy < 0) return nullptr;
  FILE* file = _fdopen(copy, "wb");
  if (file == nullptr) _close(copy);
  return file;
}

OutputTarget look_at_output(const char* name, unsigned) {
  OutputTarget target;
  target.path = name;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) target.kind = OutputKind::Missing;
  }
  bool plain = false;
  if (target.kind != OutputKind::Missing &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0) {
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
              info.nNumberOfLinks == 1;
      CloseHandle(handle);
    }
  }
  // A read-only file stays read-only: it is written in place, where opening it fails as it should.
  if (plain && (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    target.kind = OutputKind::Replaceable;
  } else if (target.kind != OutputKind::Missing) {
    target.kind = OutputKind::InPlace;
    target.in_place = std::fopen(name, "wb");
    if (target.in_place == nullptr) target.error = errno != 0 ? errno : EIO;
  }
  return target;
}

void forget_output(OutputTarget&) {}

namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// A name nobody can guess, so that no one can plant files at every name the run could take.
std::string unpredictable_name() {
  static uint64_t counter = 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t value = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
                   (static_cast<uint64_t>(GetTickCount64()) << 20) ^ ++counter * 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  value ^= value >> 31;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".verbit-";
  for (int i = 0; i < 12; ++i, value /= 36) name += kLetters[value % 36];
  return name + ".tmp";
}

}  // namespace

FILE* create_file_beside(OutputTarget& target, std::string& temp_name) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_name = folder_of(target.path) + unpredictable_name();
    int descriptor = _open(temp_name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) {
      FILE* file = _fdopen(descriptor, "wb");
      if (file == nullptr) {
        _close(descriptor);
        _unlink(temp_name.c_str());
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

int sync_file(FILE* file) {
  errno = 0;
  if (std::fflush(file) != 0 || _commit(_fileno(file)) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

bool replace_file(OutputTarget& target, const std::string& temp_name) {
  if (MoveFileExA(temp_name.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

void remove_file(OutputTarget&, const std::string& temp_name) { _unlink(temp_name.c_str()); }

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FileIdentity identity_of(const struct stat& info) {
  FileIdentity identity;
  identity.known = true;
  identity.regular = S_ISREG(info.st_mode);
  identity.stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  identity.fifo = S_ISFIFO(info.st_mode);
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.file_low = static_cast<uint64_t>(info.st_ino);
  return identity;
}

}  // namespace

// stat follows symbolic links, so a link and the file it leads to give the same identity.
FileIdentity identify_path(const char* name) {
  struct stat info;
  if (name == nullptr || stat(name, &info) != 0) return FileIdentity{};
  return identity_of(info);
}

FileIdentity identify_descriptor(int descriptor) {
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0) return FileIdentity{};
  return identity_of(info);
}

FileIdentity identify_stream(FILE* file) { return file == nullptr ? FileIdentity{} : identify_descriptor(fileno(file)); }

// Inode numbers are unique only within one device, so the device number must agree as well.
bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file_high == b.file_high && a.file_low == b.file_low;
}

bool same_regular_file(const FileIdentity& a, const FileIdentity& b) {
  return a.regular && b.regular && same_file(a, b);
}

bool same_stream(const FileIdentity& a, const FileIdentity& b) { return a.stream && b.stream && same_file(a, b); }

bool same_fifo(const FileIdentity& a, const FileIdentity& b) { return a.fifo && b.fifo && same_file(a, b); }

unsigned open_closed_standard_streams() {
  unsigned closed = 0;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << descriptor;
    // The lowest free number is taken first, and the ones below are open by now: the pipe's
    // reading end is this one. Input keeps the writing end instead.
    int ends[2];
    if (pipe(ends) != 0) continue;
    int kept = descriptor == 0 ? ends[1] : ends[0];
    int other = descriptor == 0 ? ends[0] : ends[1];
    if (kept != descriptor) {
      dup2(kept, descriptor);
      close(kept);
    }
    if (other != descriptor) close(other);
  }
  return closed;
}

int standard_descriptor_of(const FileIdentity& file) {
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    if (same_file(file, identify_descriptor(descriptor))) return descriptor;
  return -1;
}

// Works on the text of the name alone: the descriptor it returns need not be open.
int descriptor_named(const char* name) {
  static const char* const kStreams[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    if (std::strcmp(name, kStreams[descriptor]) == 0) return descriptor;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    size_t length = std::strlen(folder);
    if (std::strncmp(name, folder, length) != 0) continue;
    const char* number = name + length;
    // Nine digits at most keep the sum below within an int: 999999999 is less than 2147483647. A
    // bare folder name has no number and is refused.
    if (*number == '\0' || std::strlen(number) > 9) return -1;
    int descriptor = 0;
    for (; *number != '\0'; ++number) {
      if (*number < '0' || *number > '9') return -1;
      // For "/dev/fd/12" the value goes 0, 1, then 1 * 10 + 2 = 12.
      descriptor = descriptor * 10 + (*number - '0');
    }
    return descriptor;
  }
  return -1;
}

FILE* open_descriptor(int descriptor) {
  int copy = dup(descriptor);
  if (copy < 0) return nullptr;
  FILE* file = fdopen(copy, "wb");
  if (file == nullptr) close(copy);
  return file;
}

namespace {

#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Splits a path into its folder (held open in target.folder) and its last name.
bool hold_folder_of(const std::string& path, OutputTarget& target) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  target.base = slash == std::string::npos ? path : path.substr(slash + 1);
  target.folder = open(folder.c_str(), kFolderFlags);
  if (target.folder < 0) target.error = errno;
  return target.folder >= 0;
}

void write_in_place(OutputTarget& target, int descriptor, const struct stat& info) {
  target.kind = OutputKind::InPlace;
  // What > does: a regular file is emptied (one with several links, for every name it has).
  if (S_ISREG(info.st_mode) && ftruncate(descriptor, 0) != 0) {
    target.error = errno;
    close(descriptor);
    return;
  }
  target.in_place = fdopen(descriptor, "wb");
  if (target.in_place == nullptr) {
    target.error = errno;
    close(descriptor);
  }
}

// The file the user may write, as > would open it; a symbolic link to nothing is followed to make
// the file it leads to, as > would (and where the kernel lets it).
int open_as_a_redirect(const char* name, bool is_link, bool& made) {
  int descriptor = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0 && errno == ENOENT && is_link) {
    descriptor = open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    made = descriptor >= 0;
  }
  return descriptor;
}

}  // namespace

OutputTarget look_at_output(const char* name, unsigned closed) {
  OutputTarget target;
  target.path = name;
  // A name for one of the process's own descriptors is the descriptor, whatever file it has open:
  // /dev/stdout >> log must append to log, not replace it.
  target.descriptor = descriptor_named(name);
  if (target.descriptor >= 0) {
    target.kind = OutputKind::Descriptor;
    return target;
  }
  struct stat info;
  if (lstat(name, &info) != 0) {
    if (errno != ENOENT) {
      target.error = errno;
    } else if (hold_folder_of(name, target)) {
      target.kind = OutputKind::Missing;
    }
    return target;
  }
  bool is_link = S_ISLNK(info.st_mode);
  int descriptor = open_as_a_redirect(name, is_link, target.made_empty);
  if (descriptor < 0) {
    // Gone since it was looked at: a new output after all.
    if (errno == ENOENT && !is_link && hold_folder_of(name, target)) target.kind = OutputKind::Missing;
    else target.error = errno;
    return target;
  }
  if (fstat(descriptor, &info) != 0) {
    target.error = errno;
    close(descriptor);
    return target;
  }
  target.identity = identity_of(info);
  // Any spelling of standard output or error (/dev/./stdout, the file it was sent to) writes
  // through it; any spelling of a closed one reaches its stand-in, and is refused.
  int standard = standard_descriptor_of(target.identity);
  if (standard >= 0 && (standard > 0 || (closed & 1u) != 0)) {
    target.kind = OutputKind::Descriptor;
    target.descriptor = standard;
    close(descriptor);
    return target;
  }
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
    write_in_place(target, descriptor, info);
    return target;
  }
  // Beside the file a link leads to, so that the link stays a link. The folder is held open and the
  // name in it must still be the file just opened: a link changed in between is written in place,
  // into the file the kernel let the user open.
  std::string real = name;
  if (is_link) {
    char* resolved = realpath(name, nullptr);
    if (resolved != nullptr) real = resolved;
    std::free(resolved);
  }
  struct stat there;
  if (!hold_folder_of(real, target) || fstatat(target.folder, target.base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !same_file(identity_of(there), target.identity)) {
    if (target.folder >= 0) close(target.folder);
    target.folder = -1;
    target.error = 0;
    target.made_empty = false;
    write_in_place(target, descriptor, info);
    return target;
  }
  // In a sticky folder (/tmp) only root and the owners of the folder and of the file may rename over
  // it: found out now, the run fails before its work rather than at the rename.
  struct stat folder;
  uid_t user = geteuid();
  if (fstat(target.folder, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && user != 0 && user != folder.st_uid &&
      user != info.st_uid) {
    target.error = EPERM;
    close(descriptor);
    return target;
  }
  target.kind = OutputKind::Replaceable;
  target.old_file = descriptor;
  target.mode = static_cast<unsigned>(info.st_mode & 0777);
  target.owner = static_cast<unsigned>(info.st_uid);
  target.group = static_cast<unsigned>(info.st_gid);
  return target;
}

void forget_output(OutputTarget& target) {
  if (target.old_file >= 0) close(target.old_file);
  if (target.folder >= 0) close(target.folder);
  target.old_file = -1;
  target.folder = -1;
}

namespace {

// The new files an interrupted run must remove, one a part of a message in parts. A signal handler
// sees only what is static, so these records are: each is filled while the signals are held back,
// and emptied before its new file is renamed or removed.
struct PendingRemoval {
  volatile sig_atomic_t armed = 0;
  int folder = -1;
  char temp[64] = {};
  char made[NAME_MAX + 1] = {};
};
constexpr int kMostPendingRemovals = VERBIT_MOST_PARTS + 1;
PendingRemoval pending_removals[kMostPendingRemovals];

// The record of this new file, or a free one for it.
PendingRemoval& pending_for(int folder, const std::string& temp_name) {
  for (PendingRemoval& pending : pending_removals)
    if (pending.armed != 0 && pending.folder == folder && temp_name == pending.temp) return pending;
  for (PendingRemoval& pending : pending_removals)
    if (pending.armed == 0) return pending;
  return pending_removals[0];
}
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void remove_and_end(int signal_number) {
  for (PendingRemoval& pending : pending_removals) {
    if (pending.armed == 0) continue;
    unlinkat(pending.folder, pending.temp, 0);
    if (pending.made[0] != '\0') unlinkat(pending.folder, pending.made, 0);
  }
  // Ended by the signal itself, so that the parent sees 128 + signal as it would have.
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  raise(signal_number);
}

// A signal the parent set to be ignored (nohup) stays ignored.
void install_removal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : kEndingSignals) {
    struct sigaction old = {};
    if (sigaction(signal_number, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
      continue;
    struct sigaction handler = {};
    handler.sa_handler = remove_and_end;
    sigemptyset(&handler.sa_mask);
    for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
    sigaction(signal_number, &handler, nullptr);
  }
}

sigset_t hold_ending_signals() {
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal_number : kEndingSignals) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &before);
  return before;
}

void arm_removal(const OutputTarget& target, const std::string& temp_name) {
  PendingRemoval& pending = pending_for(target.folder, temp_name);
  pending.folder = target.folder;
  std::snprintf(pending.temp, sizeof pending.temp, "%s", temp_name.c_str());
  pending.made[0] = '\0';
  if (target.made_empty && target.base.size() < sizeof pending.made)
    std::snprintf(pending.made, sizeof pending.made, "%s", target.base.c_str());
  pending.armed = 1;
}

// A name nobody can guess, so that no one can plant files at every name the run could take.
uint64_t unpredictable_number() {
  static uint64_t counter = 0;
  uint64_t value = 0;
  int source = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (source >= 0) {
    if (read(source, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) value = 0;
    close(source);
  }
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  value ^= static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
           (static_cast<uint64_t>(getpid()) << 42) ^ ++counter * 0x9E3779B97F4A7C15ull;
  // A mixing step, so that the clock's and counter's bits spread over the whole name.
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

std::string unpredictable_name() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t value = unpredictable_number();
  std::string name = ".verbit-";
  for (int i = 0; i < 12; ++i, value /= 36) name += kLetters[value % 36];
  return name + ".tmp";
}

#if defined(__linux__)
// ACLs live among the extended attributes. A file capability is not carried over: it belongs to a
// program's contents, and writing the file in place would have dropped it too.
void copy_extended_attributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  size = flistxattr(from, names.data(), names.size());
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* attribute = names.data() + at;
    if (std::strcmp(attribute, "security.capability") == 0) continue;
    ssize_t length = fgetxattr(from, attribute, nullptr, 0);
    if (length < 0) continue;
    std::string value(static_cast<size_t>(length), '\0');
    length = fgetxattr(from, attribute, value.data(), value.size());
    if (length >= 0) fsetxattr(to, attribute, value.data(), static_cast<size_t>(length), 0);
  }
}
#else
void copy_extended_attributes(int, int) {}
#endif

// The old file's owner first (allowed to root only; chown may clear set-id bits), or at least its
// group where the user is a member of it, then its extended attributes, and its permissions last.
// A group that cannot be kept gets no permissions: they were meant for the old group.
void take_over_attributes(const OutputTarget& target, int descriptor) {
  unsigned mode = target.mode;
  if (fchown(descriptor, static_cast<uid_t>(target.owner), static_cast<gid_t>(target.group)) != 0 &&
      fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(target.group)) != 0) {
    struct stat info;
    if (fstat(descriptor, &info) != 0 || info.st_gid != static_cast<gid_t>(target.group)) mode &= ~070u;
  }
  copy_extended_attributes(target.old_file, descriptor);
  fchmod(descriptor, static_cast<mode_t>(mode));
}

}  // namespace

FILE* create_file_beside(OutputTarget& target, std::string& temp_name) {
  mode_t first_mode = target.kind == OutputKind::Replaceable ? 0600 : 0666;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_name = unpredictable_name();
    install_removal_handlers();
    sigset_t before = hold_ending_signals();
    int descriptor =
        openat(target.folder, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, first_mode);
    int error = errno;
    if (descriptor >= 0) arm_removal(target, temp_name);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (descriptor < 0) {
      if (error == EEXIST) continue;
      errno = error;
      return nullptr;
    }
    if (target.kind == OutputKind::Replaceable) take_over_attributes(target, descriptor);
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
      error = errno;
      close(descriptor);
      remove_file(target, temp_name);
      errno = error;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

int sync_file(FILE* file) {
  errno = 0;
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

bool replace_file(OutputTarget& target, const std::string& temp_name) {
  pending_for(target.folder, temp_name).armed = 0;
  if (renameat(target.folder, temp_name.c_str(), target.folder, target.base.c_str()) != 0) return false;
  // The rename itself reaches the disk with the folder; a folder that cannot be opened to sync it
  // still holds the renamed file.
  int folder = openat(target.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  target.made_empty = false;
  return true;
}

void remove_file(OutputTarget& target, const std::string& temp_name) {
  pending_for(target.folder, temp_name).armed = 0;
  unlinkat(target.folder, temp_name.c_str(), 0);
  struct stat there;
  if (target.made_empty && fstatat(target.folder, target.base.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      same_file(identity_of(there), target.identity) && there.st_size == 0)
    unlinkat(target.folder, target.base.c_str(), 0);
  target.made_empty = false;
}

void use_binary_standard_streams() {}

#endif

uint64_t regular_file_size(FILE* file) {
  struct stat info;
  // An empty file also gives 0, so a caller cannot take 0 as proof of an empty file or of an
  // irregular one. Testing the sign first keeps a negative size from turning into a huge unsigned
  // one.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}
