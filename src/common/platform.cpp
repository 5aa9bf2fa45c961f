// The POSIX side of the platform helpers: a file is its device and inode number.
// Other systems give their own definitions of the same functions here.
#include "common/platform.h"

#include <fcntl.h>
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

namespace {

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file_high == b.file_high && a.file_low == b.file_low;
}

}  // namespace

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
