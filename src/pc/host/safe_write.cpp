#include "pc/host/safe_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>

#include "pc/host/file_io.h"

namespace pc {
namespace {

// Ending signals wait while a temporary file exists, so that no way out leaves one behind;
// they are delivered when the guard goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a chain of symbolic links ends at (which need not exist); nothing on a loop.
std::optional<std::string> followLinks(std::string path, int& error) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, PATH_MAX> buf{};
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) {
      error = errno;
      return std::nullopt;
    }
    const std::string link(buf.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : folderOf(path) + "/" + link;
  }
  error = ELOOP;
  return std::nullopt;
}

// What is written: bytes in memory or the content of a scratch file.
struct Content {
  std::string_view bytes;
  const ScratchFile* file = nullptr;
  std::size_t size() const { return file != nullptr ? file->size() : bytes.size(); }
  int writeTo(int fd) const { return file != nullptr ? file->copyTo(fd) : writeAll(fd, bytes); }
};

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has happened
  ::close(fd);
}

// Temporary beside the target, synced, renamed over it. Returns errno, 0 when done.
int replaceByRename(const std::string& target, const std::string& folder, mode_t mode,
                    const Content& bytes) {
  SignalsHeld held;
  std::string temp = folder + "/.glyphcraft-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = bytes.writeTo(fd);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // mkstemp made the file 0600; give it the mode the target had or would get.
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  syncFolder(folder);
  return 0;
}

// Over the old bytes, then cut to length: keeps owner, group, links and mode, and needs no
// room beyond the longer of the two contents.
int writeInPlace(const std::string& target, const Content& bytes) {
  SignalsHeld held;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  int err = bytes.writeTo(fd);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

bool mayWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The group a file made in `folder` gets: the folder's when it is set-group-ID.
gid_t groupOfNewFile(const struct stat& folder) {
  return (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
}

WriteResult writeContent(const std::string& path, const Content& bytes) noexcept {
  WriteResult result;
  if (path.empty()) {
    result.error = ENOENT;
    return result;
  }
  try {
    const std::optional<std::string> resolved = followLinks(path, result.error);
    if (!resolved) return result;
    const std::string& target = *resolved;
    const std::string folder = folderOf(target);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
      result.error = errno;
      return result;
    }
    const bool folder_writable =
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;

    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        result.error = errno;
        return result;
      }
      result.error =
          folder_writable ? replaceByRename(target, folder, newFileMode(), bytes) : EACCES;
      return result;
    }
    if (!S_ISREG(st.st_mode)) {
      result.not_regular = true;
      return result;
    }
    if (!mayWrite(target)) {
      result.error = EACCES;
      return result;
    }
    const bool rename_keeps_all = folder_writable && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
                                  st.st_gid == groupOfNewFile(dir);
    if (!rename_keeps_all) {
      result.error = writeInPlace(target, bytes);
      return result;
    }
    result.error = replaceByRename(target, folder, st.st_mode & 07777, bytes);
    // No room for a second copy: a file that does not grow can still be written over.
    if ((result.error == ENOSPC || result.error == EDQUOT) &&
        bytes.size() <= static_cast<std::size_t>(st.st_size)) {
      result.error = writeInPlace(target, bytes);
    }
    return result;
  } catch (...) {
    result.error = ENOMEM;
    return result;
  }
}

}  // namespace

WriteResult writeFileSafely(const std::string& path, std::string_view bytes) noexcept {
  return writeContent(path, Content{bytes});
}

WriteResult writeFileSafely(const std::string& path, const ScratchFile& content) noexcept {
  if (content.error() != 0) return WriteResult{content.error()};
  return writeContent(path, Content{{}, &content});
}

}  // namespace pc
