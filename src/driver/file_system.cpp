// The two sides of the file-system helpers. POSIX: a file is its device and inode number, streams
// are binary already. Windows: a file is its volume serial number and file index, streams are not.
#include "driver/file_system.h"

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

bool same_regular_file(const FileIdentity& a, const FileIdentity& b) {
  if (!a.known || !b.known || !a.regular || !b.regular || a.file_high != b.file_high || a.file_low != b.file_low)
    return false;
  // Volumes decide only when both are known. With volumes 0 and 7 and equal file indexes, the
  // answer comes from size and last write time instead.
  if (a.volume != 0 && b.volume != 0) return a.volume == b.volume;
  return a.size == b.size && a.last_write == b.last_write;
}

// Windows keeps no identity for a pipe, so no dictionary is ever taken for standard input's pipe.
bool same_stream(const FileIdentity&, const FileIdentity&) { return false; }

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

// Windows has no names for the process's own descriptors.
int descriptor_named(const char*) { return -1; }
FILE* open_descriptor_named(const char*) { return nullptr; }

// The kind starts as InPlace, so each early return below means the output is written where it is.
// Missing and Replaceable are set only on positive evidence.
OutputTarget look_at_output(const char* name) {
  OutputTarget target;
  target.target = name;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // Any other error, such as denied access, does not prove that the name is free, so the kind
    // stays InPlace.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) target.kind = OutputKind::Missing;
    return target;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
    return target;
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return target;
  BY_HANDLE_FILE_INFORMATION info;
  // A file with a second hard link is not plain: renaming a new file over one name would leave the
  // other name with the old contents.
  bool plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
               info.nNumberOfLinks == 1;
  CloseHandle(handle);
  // A read-only file stays read-only: it is written in place, where opening it fails as it should.
  if (plain && (attributes & FILE_ATTRIBUTE_READONLY) == 0) target.kind = OutputKind::Replaceable;
  return target;
}

namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

}  // namespace

// The old file's attributes are not carried over here, so the target goes unused. temp_name is set
// before each attempt and holds the last name tried, even on failure.
FILE* create_file_beside(const std::string& path, std::string& temp_name, const OutputTarget&) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_name = folder_of(path) + ".verbit-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) +
                ".tmp";
    int descriptor = _open(temp_name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) {
      FILE* file = _fdopen(descriptor, "wb");
      if (file == nullptr) _close(descriptor);
      return file;
    }
    // Only a name already taken is worth another attempt; any other error would meet the next name
    // as well. After 100 taken names, errno is still EEXIST from the last one.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  // MoveFileExA reports through GetLastError, while callers read errno, so the error is reduced to
  // one of two errno values.
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

void remove_file(const std::string& name) { _unlink(name.c_str()); }

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The inode number fits in file_low, so file_high stays 0 on both sides of a comparison.
FileIdentity identity_of(const struct stat& info) {
  FileIdentity identity;
  identity.known = true;
  identity.regular = S_ISREG(info.st_mode);
  identity.stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.file_low = static_cast<uint64_t>(info.st_ino);
  return identity;
}

// Inode numbers are unique only within one device, so the device number must agree as well.
bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file_high == b.file_high && a.file_low == b.file_low;
}

}  // namespace

// stat follows symbolic links, so a link and the file it leads to give the same identity.
FileIdentity identify_path(const char* name) {
  struct stat info;
  if (name == nullptr || stat(name, &info) != 0) return FileIdentity{};
  return identity_of(info);
}

FileIdentity identify_stream(FILE* file) {
  struct stat info;
  if (file == nullptr || fstat(fileno(file), &info) != 0) return FileIdentity{};
  return identity_of(info);
}

bool same_regular_file(const FileIdentity& a, const FileIdentity& b) {
  return a.regular && b.regular && same_file(a, b);
}

bool same_stream(const FileIdentity& a, const FileIdentity& b) { return a.stream && b.stream && same_file(a, b); }

unsigned open_closed_standard_streams() {
  unsigned closed = 0;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // errno is looked at only after fcntl has failed; EBADF is what tells a closed descriptor from
    // another failure.
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << descriptor;
    // The lowest free number is taken, and the ones below are open by now: it is this one.
    int opened = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  return closed;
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

FILE* open_descriptor_named(const char* name) {
  int descriptor = descriptor_named(name);
  if (descriptor < 0) return nullptr;
  // The duplicate shares the file offset and append flag with the original, yet closing the
  // returned stream leaves the process's own descriptor open. The "wb" below does not truncate, as
  // fdopen opens nothing anew.
  int copy = dup(descriptor);
  if (copy < 0) return nullptr;
  FILE* file = fdopen(copy, "wb");
  if (file == nullptr) close(copy);
  return file;
}

OutputTarget look_at_output(const char* name) {
  OutputTarget target;
  target.target = name;
  // A name for one of the process's own descriptors is the descriptor, whatever file it has open:
  // /dev/stdout >> log must append to log, not replace it.
  if (descriptor_named(name) >= 0) return target;
  struct stat info;
  // lstat describes the link itself, which is how a link is noticed; stat would already have
  // followed it.
  if (lstat(name, &info) != 0) {
    if (errno == ENOENT) target.kind = OutputKind::Missing;
    return target;
  }
  if (S_ISLNK(info.st_mode)) {
    // Beside the file the link leads to, so that the link stays a link; a link to nothing is
    // written through, as opening it would.
    char* real = realpath(name, nullptr);
    if (real == nullptr) return target;
    target.target = real;
    std::free(real);
    // info still described the link. It is refilled from the real file, so that the type, link
    // count, mode and owner below are that file's.
    if (stat(target.target.c_str(), &info) != 0) return target;
  }
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return target;
  target.kind = OutputKind::Replaceable;
  // Drops the file type and the set-id and sticky bits: 0100644 becomes 0644.
  target.mode = static_cast<unsigned>(info.st_mode & 0777);
  target.keep_owner = true;
  target.owner = static_cast<unsigned>(info.st_uid);
  target.group = static_cast<unsigned>(info.st_gid);
  return target;
}

namespace {

// The slash is kept so that a name can be appended directly: "a/b.txt" gives "a/", and "b.txt"
// gives "", which means the current folder.
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

// The new file goes in the same folder because rename cannot cross file systems. For "out/a.txt"
// and process 71, the first name tried is "out/.verbit-71-0.tmp".
FILE* create_file_beside(const std::string& path, std::string& temp_name, const OutputTarget& target) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_name = folder_of(path) + ".verbit-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    // O_EXCL makes the open fail if the name exists, even as a symbolic link, so an existing file
    // is not opened or emptied.
    int descriptor = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    if (target.kind == OutputKind::Replaceable) {
      // The old owner first (allowed to root only), as chown may clear set-id bits.
      if (target.keep_owner) {
        int ignored = fchown(descriptor, static_cast<uid_t>(target.owner), static_cast<gid_t>(target.group));
        (void)ignored;
      }
      // fchmod is not subject to the umask, so the old permission bits are applied exactly, unlike
      // the 0666 given to open.
      fchmod(descriptor, static_cast<mode_t>(target.mode));
    }
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
      // close and unlink may overwrite errno, so the reason fdopen failed is saved across the
      // cleanup.
      int error = errno;
      close(descriptor);
      unlink(temp_name.c_str());
      errno = error;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

// rename swaps the name in one step: whoever opens it finds either the old file or the new one.
bool replace_file(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

void remove_file(const std::string& name) { unlink(name.c_str()); }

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
