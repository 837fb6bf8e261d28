#include "pc/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pc/host/host_errors.h"

namespace pc {
namespace {

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(int fd) : fd_(fd) {}
  ~HostInputFile() override { closeQuietly(fd_); }
  HostInputFile(const HostInputFile&) = delete;
  HostInputFile& operator=(const HostInputFile&) = delete;

  std::optional<std::uint8_t> next() override {
    if (pos_ == len_) {
      if (at_end_) return std::nullopt;
      fill();
      if (pos_ == len_) return std::nullopt;
    }
    return buf_[pos_++];
  }

 private:
  void fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raiseHostError(errno, HostOp::kTransfer);
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      at_end_ = n == 0;
      return;
    }
  }

  int fd_;
  std::array<std::uint8_t, 8192> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool at_end_ = false;
};

// Writes all of `data` to `fd`, or throws the mapped error.
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) raiseHostError(errno, HostOp::kTransfer);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

class HostOutputFile : public OutputFile {
 public:
  // `temp_path` empty: `fd` is the target itself (a device or pipe), written in place.
  HostOutputFile(int fd, std::string temp_path, std::string target, mode_t mode)
      : fd_(fd), temp_(std::move(temp_path)), target_(std::move(target)), mode_(mode) {
    buf_.reserve(kBufSize);
  }
  ~HostOutputFile() override { discard(); }
  HostOutputFile(const HostOutputFile&) = delete;
  HostOutputFile& operator=(const HostOutputFile&) = delete;

  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Error(ErrorNumber::kOtherDosError);  // written after commit or failure
    try {
      if (buf_.size() + bytes.size() > kBufSize) {
        flush();
        if (bytes.size() >= kBufSize) {
          writeAll(fd_, bytes);
          return;
        }
      }
      buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    } catch (...) {
      discard();
      throw;
    }
  }

  void commit() override {
    if (fd_ < 0) throw Error(ErrorNumber::kOtherDosError);
    try {
      flush();
      if (!temp_.empty()) {
        if (::fsync(fd_) != 0) raiseHostError(errno, HostOp::kTransfer);
        // mkstemp made the file 0600; give it the mode the target had or would get.
        if (::fchmod(fd_, mode_) != 0) raiseHostError(errno, HostOp::kTransfer);
      }
      const int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0 && errno != EINTR) raiseHostError(errno, HostOp::kTransfer);
      if (!temp_.empty()) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
          raiseHostError(errno, HostOp::kOpenWrite);
        }
        temp_.clear();
      }
    } catch (...) {
      discard();
      throw;
    }
  }

 private:
  static constexpr std::size_t kBufSize = 64 * 1024;

  void flush() {
    writeAll(fd_, std::string_view(buf_.data(), buf_.size()));
    buf_.clear();
  }

  // Drops whatever was written: the target keeps its earlier contents.
  void discard() noexcept {
    closeQuietly(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
      ::unlink(temp_.c_str());
      temp_.clear();
    }
    buf_.clear();
  }

  int fd_;
  std::string temp_;
  std::string target_;
  mode_t mode_;
  std::vector<char> buf_;
};

mode_t defaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<InputFile> HostFileSystem::openRead(const std::string& name) {
  if (name.empty()) throw Error(ErrorNumber::kBadFileName);
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) raiseHostError(errno, HostOp::kOpenRead);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    raiseHostError(err, HostOp::kOpenRead);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(ErrorNumber::kBadFileName);
  }
  return std::make_unique<HostInputFile>(fd);
}

std::unique_ptr<OutputFile> HostFileSystem::openWrite(const std::string& name) {
  if (name.empty() || name.back() == '/') throw Error(ErrorNumber::kBadFileName);

  // Replace what a symbolic link points at, not the link.
  std::string target = name;
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(name.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }

  mode_t mode = defaultMode();
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error(ErrorNumber::kBadFileName);
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe cannot be replaced by renaming; write into it.
      const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) raiseHostError(errno, HostOp::kOpenWrite);
      return std::make_unique<HostOutputFile>(fd, std::string(), target, mode);
    }
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    raiseHostError(errno, HostOp::kOpenWrite);
  }

  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string temp = dir + ".glyphcraft-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) raiseHostError(errno, HostOp::kOpenWrite);
  return std::make_unique<HostOutputFile>(fd, std::move(temp), std::move(target), mode);
}

namespace {

// Creates `path` new (never following or replacing anything) and writes `bytes`; false when it
// exists; throws the mapped error otherwise.
bool writeNew(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    raiseHostError(errno, HostOp::kOpenWrite);
  }
  try {
    writeAll(fd, bytes);
    if (::fsync(fd) != 0) raiseHostError(errno, HostOp::kTransfer);
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) raiseHostError(errno, HostOp::kTransfer);
  return true;
}

std::string writeNumbered(const std::string& base, std::string_view bytes) {
  for (int n = 0; n < 1000; ++n) {
    const std::string path = n == 0 ? base : base + "." + std::to_string(n);
    if (writeNew(path, bytes)) return path;
  }
  throw Error(ErrorNumber::kOtherDosError);
}

}  // namespace

std::string HostFileSystem::writeRescue(const std::string& stem, std::string_view bytes) {
  try {
    return writeNumbered(stem, bytes);
  } catch (const Error&) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') throw;
    return writeNumbered(std::string(home) + "/" + stem, bytes);
  }
}

std::optional<std::string> HostFileSystem::findRescue(const std::string& stem) {
  struct stat st {};
  if (::lstat(stem.c_str(), &st) == 0) return stem;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    const std::string path = std::string(home) + "/" + stem;
    if (::lstat(path.c_str(), &st) == 0) return path;
  }
  return std::nullopt;
}

}  // namespace pc
