/*
 * Moves bytes through raw descriptors and reports failure as an errno value instead of throwing.
 * Calls interrupted by a signal are repeated in the open, read and write loops, so EINTR from them
 * does not reach a caller. The reading and scratch classes keep their first error in error_, and
 * once it is set their reads and appends do nothing more. ScratchFile builds on writeAll both to
 * grow and to copy itself out, and its size_ marks where the copy ends.
 */
#include "pc/host/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pc {

// A write may take only part of the bytes, so the view shrinks by what was taken and the rest goes
// round again. On an error, earlier parts have already reached fd.
int writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

PathKind pathKind(const std::string& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISREG(st.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return PathKind::kFifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return PathKind::kDevice;
  if (S_ISSOCK(st.st_mode)) return PathKind::kSocket;
  return PathKind::kOther;
}

bool pathExists(const std::string& path) noexcept {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isExecutableFile(const std::string& path) noexcept {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ownDirectory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  const std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  // The root keeps its slash: "/prog" gives "/", while "/usr/bin/prog" gives "/usr/bin".
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

ReadFile::ReadFile(const std::string& path, Opening opening) noexcept {
  const int flags =
      O_RDONLY | O_CLOEXEC | (opening == Opening::kRegularOnly ? O_NOCTTY | O_NONBLOCK : 0);
  do {
    fd_ = ::open(path.c_str(), flags);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // Looked at through the descriptor: the name may have changed since the caller looked.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
  } else if (S_ISDIR(st.st_mode)) {
    // The descriptor stays open here; read() refuses because error_ is set, and the destructor
    // closes it.
    error_ = EISDIR;
  } else {
    regular_ = S_ISREG(st.st_mode);
    if (regular_) size_ = static_cast<std::uint64_t>(st.st_size);
  }
}

ReadFile::~ReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t ReadFile::read(std::uint8_t* into, std::size_t size) noexcept {
  if (error_ != 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
}

std::size_t StreamSource::read(std::uint8_t* into, std::size_t size) {
  if (error_ != 0 || size == 0) return 0;
  // A stream need not set errno when it fails, so a stale value is cleared first.
  errno = 0;
  in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
  if (in_.bad()) error_ = errno != 0 ? errno : EIO;
  // Bytes that arrived before a failure are still handed over.
  return static_cast<std::size_t>(in_.gcount());
}

std::string scratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

ScratchFile::ScratchFile() noexcept {
  const std::string folder = scratchFolder();
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Not every file system makes nameless files: a named one, unlinked at once.
    std::string name = folder + "/.glyphcraft-scratch-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) error_ = errno;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::append(std::string_view bytes) noexcept {
  if (error_ != 0) return false;
  // After a failed write some bytes may be in the file, but size_ does not count them.
  error_ = writeAll(fd_, bytes);
  if (error_ != 0) return false;
  size_ += bytes.size();
  return true;
}

std::size_t ScratchFile::readAt(std::size_t offset, std::uint8_t* into,
                                std::size_t size) const noexcept {
  if (error_ != 0) return 0;
  for (;;) {
    // pread leaves the file position alone, so a later append still lands at the end.
    const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
}

int ScratchFile::copyTo(int fd) const noexcept {
  if (error_ != 0) return error_;
  std::uint8_t piece[1 << 16];
  for (std::size_t at = 0; at < size_;) {
    const std::size_t n = readAt(at, piece, sizeof piece);
    // Running dry before size_ bytes is an error, not an end.
    if (n == 0) return error_ != 0 ? error_ : EIO;
    if (const int e = writeAll(fd, std::string_view(reinterpret_cast<char*>(piece), n)); e != 0) {
      // A failure of the target is not stored in error_, so the scratch file stays usable.
      return e;
    }
    at += n;
  }
  return 0;
}

}  // namespace pc
