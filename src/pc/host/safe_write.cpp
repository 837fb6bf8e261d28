#include "pc/host/safe_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "pc/host/file_io.h"

namespace pc {
namespace {

// Ending signals wait while the call runs, so that no way out but SIGKILL leaves a temporary
// file or a half-written target; they are delivered when the guard goes. A file-size limit is
// the write's error meanwhile, not the end of the program.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old_xfsz_);
  }
  ~SignalsHeld() {
    ::sigaction(SIGXFSZ, &old_xfsz_, nullptr);
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_mask_;
  struct sigaction old_xfsz_ {};
};

class Steps {
 public:
  explicit Steps(const WriteStepHook* hook) : hook_(hook) {}
  // 0 to go on; else the errno the step is to fail with.
  int before(WriteStep step) const { return hook_ != nullptr && *hook_ ? (*hook_)(step) : 0; }

 private:
  const WriteStepHook* hook_;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  // Writes [from, from + n) at the descriptor's position.
  int writeRange(int fd, std::size_t from, std::size_t n) const {
    if (file == nullptr) return writeAll(fd, bytes.substr(from, n));
    std::array<std::uint8_t, 1 << 14> piece{};
    while (n > 0) {
      const std::size_t got = file->readAt(from, piece.data(), std::min(n, piece.size()));
      if (got == 0) return file->error() != 0 ? file->error() : EIO;
      const std::string_view view(reinterpret_cast<const char*>(piece.data()), got);
      if (const int e = writeAll(fd, view); e != 0) return e;
      from += got;
      n -= got;
    }
    return 0;
  }
};

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the name itself is in place
  ::close(fd);
}

// `prefix` and six letters that are new each time.
std::string freshName(const std::string& prefix) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 6> random{};
  if (::getentropy(random.data(), random.size()) != 0) {
    // No entropy source: time and process id still make a collision unlikely, and a
    // collision only costs another try.
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 2654435761u +
                         static_cast<std::uint64_t>(::time(nullptr));
    for (auto& r : random) r = static_cast<std::uint8_t>(seed >>= 5);
  }
  std::string name = prefix;
  for (const std::uint8_t r : random) name.push_back(kLetters[r % kLetters.size()]);
  return name;
}

// A file being made in a folder: without a name where the file system allows it, so that
// nothing is left if the program dies before it is complete; else under a hidden name from
// the start. Removed on every way out of the call unless it was placed.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty() && !placed_) ::unlink(name_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the file in `folder`; a named one is called `prefix` and six letters.
  int open(const std::string& folder, const std::string& prefix, const Steps& steps) {
    if (steps.before(WriteStep::kOpenUnnamed) == 0) {
      fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      // Linking it needs /proc; without it the file could not be given a name.
      if (fd_ >= 0 && ::access(procPath().c_str(), F_OK) == 0) return 0;
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
    if (const int e = steps.before(WriteStep::kOpenNamed); e != 0) return e;
    std::string name = prefix + "XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    name_ = std::move(name);
    return 0;
  }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  // Gives a file without a name the name `prefix` and six letters (a named file has one).
  int giveName(const std::string& prefix) {
    for (int attempt = 0; name_.empty() && attempt < 100; ++attempt) {
      const int e = link(freshName(prefix));
      if (e != EEXIST) return e;
    }
    return name_.empty() ? EEXIST : 0;
  }
  // Links a file without a name as `path`, which must not exist (EEXIST when it does).
  int link(const std::string& path) {
    if (::linkat(AT_FDCWD, procPath().c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return errno;
    }
    name_ = path;
    return 0;
  }
  // Closes the descriptor: errno, 0 when the file system reported nothing.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc != 0 && errno != EINTR ? errno : 0;
  }
  // The name now belongs to the target: nothing is removed at the end.
  void keep() { placed_ = true; }
  bool named() const { return !name_.empty(); }

 private:
  std::string procPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

  int fd_ = -1;
  std::string name_;
  bool placed_ = false;
};

// Writes the new file's contents, syncs it and gives it `mode` (a new file without a name or
// made by mkostemp has 0600).
int fillNewFile(const NewFile& file, mode_t mode, const Content& bytes, const Steps& steps) {
  if (const int e = steps.before(WriteStep::kWriteNew); e != 0) return e;
  if (const int e = bytes.writeTo(file.fd()); e != 0) return e;
  if (::fsync(file.fd()) != 0) return errno;
  if (::fchmod(file.fd(), mode) != 0) return errno;
  return 0;
}

// A new file beside the target, synced, put in its place: linked as the target when there is
// none, else renamed over it. Returns errno, 0 when done.
int replaceByRename(const std::string& target, const std::string& folder, mode_t mode,
                    bool target_exists, const Content& bytes, const Steps& steps) {
  const std::string hidden = folder + "/.glyphcraft-";
  NewFile file;
  if (const int e = file.open(folder, hidden, steps); e != 0) return e;
  if (const int e = fillNewFile(file, mode, bytes, steps); e != 0) return e;
  bool placed = false;
  if (!file.named()) {
    if (const int e = steps.before(WriteStep::kNameNew); e != 0) return e;
    int e = target_exists ? EEXIST : file.link(target);
    placed = e == 0;
    if (e == EEXIST) e = file.giveName(hidden);  // there is a file to be replaced
    if (e != 0) return e;
  }
  if (const int e = file.close(); e != 0) return e;
  if (!placed) {
    if (const int e = steps.before(WriteStep::kRename); e != 0) return e;
    if (::rename(file.name().c_str(), target.c_str()) != 0) return errno;
  }
  file.keep();
  steps.before(WriteStep::kSyncFolder);
  syncFolder(folder);
  return 0;
}

// Copies `size` bytes from the start of `from` to the position of `to`. Returns errno.
int copyBytes(int from, int to, off_t size) {
  std::array<char, 1 << 14> piece{};
  for (off_t at = 0; at < size;) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(size - at, piece.size()));
    const ssize_t n = ::pread(from, piece.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the file became shorter under us
    if (const int e = writeAll(to, std::string_view(piece.data(), static_cast<std::size_t>(n)));
        e != 0) {
      return e;
    }
    at += n;
  }
  return 0;
}

// Folders a copy of the old contents may go to: beside the file, else $HOME, else the
// temporary folder.
std::vector<std::string> copyFolders(const std::string& target_folder) {
  std::vector<std::string> folders{target_folder};
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') folders.emplace_back(home);
  const char* tmp = std::getenv("TMPDIR");
  folders.emplace_back(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  return folders;
}

// The old contents of a file written in place, kept until the new ones are written and
// synced. Removed when it goes, unless kept.
class OldCopy {
 public:
  // Copies `size` bytes of `from`, the target `target`. Returns errno, 0 when the copy is
  // complete, synced and named.
  int make(int from, off_t size, const std::string& target, const Steps& steps) {
    int error = 0;
    for (const std::string& folder : copyFolders(folderOf(target))) {
      error = makeIn(folder, from, size, baseOf(target), steps);
      if (error == 0) return 0;
      file_.reset();
    }
    return error;
  }
  // Writes the old contents back over `to`, cut to their length and synced. Returns errno.
  int putBack(int to) const {
    if (::lseek(to, 0, SEEK_SET) != 0) return errno;
    if (const int e = copyBytes(file_->fd(), to, size_); e != 0) return e;
    if (::ftruncate(to, size_) != 0) return errno;
    return ::fsync(to) != 0 ? errno : 0;
  }
  // Leaves the copy where it is; its name.
  std::string keep() {
    file_->keep();
    return file_->name();
  }

 private:
  int makeIn(const std::string& folder, int from, off_t size, const std::string& base,
             const Steps& steps) {
    file_.emplace();
    size_ = size;
    const std::string prefix = folder + "/" + base + ".glyphcraft-old-";
    if (const int e = file_->open(folder, prefix, steps); e != 0) return e;
    if (const int e = copyBytes(from, file_->fd(), size); e != 0) return e;
    if (::fsync(file_->fd()) != 0) return errno;
    if (const int e = file_->giveName(prefix); e != 0) return e;
    syncFolder(folder);
    return 0;
  }

  std::optional<NewFile> file_;  // removed when it goes, unless kept
  off_t size_ = 0;
};

// The file system cannot reserve: the copy of the old contents covers a failure.
bool cannotReserve(int error) {
  return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == ENODEV;
}

// Reserves `length` bytes for `fd` without changing it: its length stays until the new bytes
// are written, so that a program killed before then leaves the old file exactly. Blocks kept
// past the end do not count against the file-size limit, which is therefore asked here: the
// write would meet it after the file had begun to change. Returns errno.
int reserve(int fd, std::size_t length, const Steps& steps) {
  int error = steps.before(WriteStep::kReserve);
  if (error != 0 || length == 0) return cannotReserve(error) ? 0 : error;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      length > limit.rlim_cur) {
    return EFBIG;
  }
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) error = errno;
  return cannotReserve(error) ? 0 : error;
}

constexpr std::size_t kPiece = 1024;

// The new bytes over the old, in pieces, then cut to length and synced. Returns errno.
int overwrite(int fd, const Content& bytes, const Steps& steps) {
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  do {
    const int e = steps.before(at == 0 ? WriteStep::kWriteFirst : WriteStep::kWriteMore);
    if (e != 0) return e;
    const std::size_t n = std::min(kPiece, size - at);
    if (const int w = bytes.writeRange(fd, at, n); w != 0) return w;
    at += n;
  } while (at < size);
  if (const int e = steps.before(WriteStep::kCut); e != 0) return e;
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
  return ::fsync(fd) != 0 ? errno : 0;
}

// After a failed write in place: the old contents back from the copy, or the copy kept.
void restore(int fd, OldCopy& copy, const Steps& steps, WriteResult& result) {
  int error = steps.before(WriteStep::kPutBack);
  if (error == 0) error = copy.putBack(fd);
  if (error == 0) {
    result.put_back = true;
  } else {
    result.old_copy = copy.keep();
  }
}

// Over the old bytes of `fd`, then cut to length: keeps owner, group, links and mode. A copy of
// the old contents is kept until the new ones are synced, and the new length is reserved
// first, so that the usual failures (a full disk, a file-size limit) come before anything
// changes. Returns errno.
int overwriteKeepingCopy(int fd, const std::string& target, const Content& bytes,
                         const Steps& steps, WriteResult& result) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (const int e = steps.before(WriteStep::kCopyOld); e != 0) return e;
  OldCopy copy;
  if (const int e = copy.make(fd, st.st_size, target, steps); e != 0) return e;
  // A refused reservation changed nothing.
  if (const int e = reserve(fd, bytes.size(), steps); e != 0) return e;
  if (const int e = overwrite(fd, bytes, steps); e != 0) {
    restore(fd, copy, steps, result);
    return e;
  }
  steps.before(WriteStep::kRemoveCopy);
  return 0;
}

void writeInPlace(const std::string& target, const Content& bytes, const Steps& steps,
                  WriteResult& result) {
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = errno;
    return;
  }
  result.error = overwriteKeepingCopy(fd, target, bytes, steps, result);
  if (::close(fd) != 0 && result.error == 0 && errno != EINTR) result.error = errno;
}

bool mayWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The group a file made in `folder` gets: the folder's when it is set-group-ID.
gid_t groupOfNewFile(const struct stat& folder) {
  return (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
}

// An existing regular file: renamed over where that keeps everything, else written in place.
void writeExisting(const std::string& target, const std::string& folder, const struct stat& st,
                   const struct stat& dir, bool folder_writable, const Content& bytes,
                   const Steps& steps, WriteResult& result) {
  const bool rename_keeps_all = folder_writable && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
                                st.st_gid == groupOfNewFile(dir);
  if (!rename_keeps_all) {
    writeInPlace(target, bytes, steps, result);
    return;
  }
  result.error = replaceByRename(target, folder, st.st_mode & 07777, true, bytes, steps);
  // No room for a second file: one that does not grow can still be written over, with its
  // old contents copied where there is room.
  if ((result.error == ENOSPC || result.error == EDQUOT) &&
      bytes.size() <= static_cast<std::size_t>(st.st_size)) {
    writeInPlace(target, bytes, steps, result);
  }
}

WriteResult writeContent(const std::string& path, const Content& bytes,
                         const Steps& steps) noexcept {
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
    const SignalsHeld held;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        result.error = errno;
        return result;
      }
      result.error = folder_writable
                         ? replaceByRename(target, folder, newFileMode(), false, bytes, steps)
                         : EACCES;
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
    writeExisting(target, folder, st, dir, folder_writable, bytes, steps, result);
    return result;
  } catch (...) {
    result.error = ENOMEM;
    return result;
  }
}

}  // namespace

WriteResult writeFileSafely(const std::string& path, std::string_view bytes) noexcept {
  return writeContent(path, Content{bytes}, Steps(nullptr));
}

WriteResult writeFileSafely(const std::string& path, const ScratchFile& content) noexcept {
  if (content.error() != 0) return WriteResult{content.error()};
  return writeContent(path, Content{{}, &content}, Steps(nullptr));
}

WriteResult writeFileSafely(const std::string& path, std::string_view bytes,
                            const WriteStepHook& before_step) noexcept {
  return writeContent(path, Content{bytes}, Steps(&before_step));
}

}  // namespace pc
