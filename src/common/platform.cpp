// The two sides of the platform helpers. POSIX: a file is its device and inode number, streams are
// binary already, and large blocks are anonymous mappings. Windows: a file is its volume serial
// number and file index, and the standard streams are switched to binary mode.
#include "common/platform.h"

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

namespace {

FileIdentity identity_of(HANDLE handle) {
  FILE_ID_INFO id;
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) == 0)
    return FileIdentity{};
  FileIdentity identity;
  identity.known = true;
  identity.volume = id.VolumeSerialNumber;
  std::memcpy(&identity.file_low, id.FileId.Identifier, 8);
  std::memcpy(&identity.file_high, id.FileId.Identifier + 8, 8);
  // Pipes and devices answer no questions about times; folders are marked as such.
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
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
  return identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

bool same_regular_file(const FileIdentity& a, const FileIdentity& b) {
  if (!a.known || !b.known || !a.regular || !b.regular || a.file_high != b.file_high || a.file_low != b.file_low)
    return false;
  if (a.volume != 0 && b.volume != 0) return a.volume == b.volume;
  return a.size == b.size && a.last_write == b.last_write;
}

// Windows keeps no identity for a pipe, so no dictionary is ever taken for standard input's pipe.
bool same_stream(const FileIdentity&, const FileIdentity&) { return false; }

void open_closed_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (_get_osfhandle(descriptor) != -1) continue;
    int opened = _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      _dup2(opened, descriptor);
      _close(opened);
    }
  }
}

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

char* map_pages(size_t) { return nullptr; }
void advise_huge_pages(char*, size_t) {}
void unmap_pages(char*, size_t) {}

#else

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileIdentity identity_of(const struct stat& info) {
  FileIdentity identity;
  identity.known = true;
  identity.regular = S_ISREG(info.st_mode);
  identity.stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.file_low = static_cast<uint64_t>(info.st_ino);
  return identity;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file_high == b.file_high && a.file_low == b.file_low;
}

}  // namespace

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

void open_closed_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and the ones below are open by now: it is this one.
    int opened = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
}

void use_binary_standard_streams() {}

char* map_pages(size_t bytes) {
  void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return area == MAP_FAILED ? nullptr : static_cast<char*>(area);
}

void advise_huge_pages(char* from, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(from, bytes, MADV_HUGEPAGE);
#else
  (void)from;
  (void)bytes;
#endif
}

void unmap_pages(char* area, size_t bytes) { munmap(area, bytes); }

#endif
