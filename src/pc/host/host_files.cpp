#include "pc/host/host_files.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "pc/charset.h"
#include "pc/host/file_io.h"
#include "pc/host/host_errors.h"
#include "pc/host/safe_write.h"

namespace pc {
namespace {

// An editor's input file: the host's file reader, its failures as the editor's error numbers.
class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(const std::string& path) : file_(path, ReadFile::Opening::kRegularOnly) {
    if (file_.error() != 0) raiseHostError(file_.error(), HostOp::kOpenRead);
    if (!file_.regular()) throw Error(ErrorNumber::kBadFileName);
  }

  std::optional<std::uint64_t> size() const override { return file_.size(); }

  std::optional<std::uint8_t> next() override {
    if (pos_ == len_) {
      len_ = read(buf_.data(), buf_.size());
      pos_ = 0;
      if (len_ == 0) return std::nullopt;
    }
    return buf_[pos_++];
  }

  // What next() holds first, then straight from the file.
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    if (pos_ < len_) {
      const std::size_t n = std::min(size, len_ - pos_);
      std::memcpy(into, buf_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    const std::size_t n = file_.read(into, size);
    if (n == 0 && file_.error() != 0) raiseHostError(file_.error(), HostOp::kTransfer);
    return n;
  }

 private:
  ReadFile file_;
  std::array<std::uint8_t, 8192> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Writes all of `data` to `fd`, or throws the mapped error.
void writeAllOrRaise(int fd, std::string_view data) {
  if (const int error = writeAll(fd, data); error != 0) raiseHostError(error, HostOp::kTransfer);
}

// The whole file is kept in memory until commit(), so that nothing reaches the disk while
// the questions of a save are asked and a save that is given up leaves no trace.
class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(std::string target, const WriteStepHook& before_step,
                 std::vector<std::string>& notes)
      : target_(std::move(target)), before_step_(before_step), notes_(notes) {}

  void write(std::string_view bytes) override {
    if (done_) throw Error(ErrorNumber::kOtherDosError);  // written after commit
    bytes_.append(bytes);
  }

  void commit() override {
    if (done_) throw Error(ErrorNumber::kOtherDosError);
    done_ = true;
    const WriteResult result = before_step_ ? writeFileSafely(target_, bytes_, before_step_)
                                            : writeFileSafely(target_, bytes_);
    bytes_.clear();
    bytes_.shrink_to_fit();
    if (result.not_regular) throw Error(ErrorNumber::kBadFileName);
    if (result.put_back) {
      notes_.push_back("saving " + target_ +
                       " failed after the file had begun to change; its old contents were "
                       "written back");
    } else if (!result.old_copy.empty()) {
      notes_.push_back("saving " + target_ +
                       " failed and its old contents could not be written back: they are in " +
                       result.old_copy);
    }
    if (result.error != 0) raiseHostError(result.error, HostOp::kOpenWrite);
  }

 private:
  std::string target_;
  const WriteStepHook& before_step_;
  std::vector<std::string>& notes_;
  std::string bytes_;
  bool done_ = false;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string hostPathFor(const std::string& name) {
  std::string path;
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  const bool ascii_locale = std::string_view(::nl_langinfo(CODESET)) == "ANSI_X3.4-1968";
  for (const char byte : name) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code >= 0x20 && code < 0x7F) {
      path.push_back(static_cast<char>(code));  // printable ASCII is the same in every locale
      continue;
    }
    const char32_t c = cp437ToUnicode(code);
    const std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(c), &state);
    if (n != static_cast<std::size_t>(-1)) {
      path.append(buf, n);
    } else if (ascii_locale && c >= 0xA0 && c <= 0xFF) {
      // The C locale: the keyboard read such bytes as Latin-1, so they go back as they came.
      path.push_back(static_cast<char>(c));
    } else {
      throw Error(ErrorNumber::kBadFileName);  // no such character in the locale
    }
  }
  return path;
}

std::unique_ptr<InputFile> HostFileSystem::openRead(const std::string& name) {
  const std::string path = hostPathFor(name);
  if (path.empty()) throw Error(ErrorNumber::kBadFileName);
  // A folder, a pipe or a device is refused before it is opened: 64.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) raiseHostError(errno, HostOp::kOpenRead);
  if (!S_ISREG(st.st_mode)) throw Error(ErrorNumber::kBadFileName);
  return std::make_unique<HostInputFile>(path);
}

std::unique_ptr<OutputFile> HostFileSystem::openWrite(const std::string& name) {
  const std::string path = hostPathFor(name);
  if (path.empty() || path.back() == '/') throw Error(ErrorNumber::kBadFileName);
  // What is sure to fail is refused before any question is asked: a folder, a device or a pipe
  // (64), a folder that is not there (64), a file or folder the user may not write (70). The
  // rest is decided when the bytes are written.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw Error(ErrorNumber::kBadFileName);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      raiseHostError(errno, HostOp::kOpenWrite);
    }
  } else if (errno != ENOENT) {
    raiseHostError(errno, HostOp::kOpenWrite);
  } else if (::lstat(path.c_str(), &st) != 0) {  // not a dangling link: a new file
    const std::string folder = folderOf(path);
    if (::stat(folder.c_str(), &st) != 0) raiseHostError(errno, HostOp::kOpenWrite);
    if (!S_ISDIR(st.st_mode)) throw Error(ErrorNumber::kBadFileName);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      raiseHostError(errno, HostOp::kOpenWrite);
    }
  }
  return std::make_unique<HostOutputFile>(path, before_step_, save_notes_);
}

namespace {

// Creates `path` new (never following or replacing anything) and writes `bytes`; false when it
// exists; throws the mapped error otherwise.
bool writeNew(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    raiseHostError(errno, HostOp::kOpenWrite);
  }
  try {
    writeAllOrRaise(fd, bytes);
    if (::fsync(fd) != 0) raiseHostError(errno, HostOp::kTransfer);
    if (::close(fd) != 0 && errno != EINTR) raiseHostError(errno, HostOp::kTransfer);
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
  return true;
}

constexpr int kMaxRescueNumber = 99;

// `base` for 0, else the number before the extension: "rescue.fnt", "rescue-1.fnt"...
std::string numbered(const std::string& base, int n) {
  if (n == 0) return base;
  const std::size_t dot = base.rfind('.');
  const std::size_t slash = base.rfind('/');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "-" + std::to_string(n);
  return has_ext ? base.substr(0, dot) + suffix + base.substr(dot) : base + suffix;
}

std::string writeNumbered(const std::string& base, std::string_view bytes) {
  for (int n = 0; n <= kMaxRescueNumber; ++n) {
    const std::string path = numbered(base, n);
    if (writeNew(path, bytes)) return path;
  }
  throw Error(ErrorNumber::kTooManyFiles);
}

// The most recently written rescue file of the numbered names in one folder.
std::optional<std::string> newestOf(const std::string& base) {
  std::optional<std::string> found;
  struct timespec newest {};
  for (int n = 0; n <= kMaxRescueNumber; ++n) {
    const std::string path = numbered(base, n);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // On a tie of times (coarse clocks) the higher number, made later, wins.
    const bool newer = !found || st.st_mtim.tv_sec > newest.tv_sec ||
                       (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec >= newest.tv_nsec);
    if (newer) {
      found = path;
      newest = st.st_mtim;
    }
  }
  return found;
}

std::optional<std::string> homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home);
}

}  // namespace

std::string HostFileSystem::writeRescue(const std::string& stem, std::string_view bytes) {
  rescue_failure_.clear();
  try {
    return writeNumbered(stem, bytes);
  } catch (const Error&) {
    std::array<char, 4096> cwd{};
    const std::string here =
        ::getcwd(cwd.data(), cwd.size()) != nullptr ? cwd.data() : "the working folder";
    const std::string lost = "the unsaved font could not be written to a rescue file in " + here;
    const std::optional<std::string> home = homeFolder();
    if (!home) {
      rescue_failure_ = lost + ", and $HOME is not set";
      throw;
    }
    try {
      return writeNumbered(*home + "/" + stem, bytes);
    } catch (const Error&) {
      rescue_failure_ = lost + " nor in " + *home;
      throw;
    }
  }
}

std::optional<std::string> HostFileSystem::findRescue(const std::string& stem) {
  if (auto here = newestOf(stem)) return here;
  if (const std::optional<std::string> home = homeFolder()) return newestOf(*home + "/" + stem);
  return std::nullopt;
}

}  // namespace pc
