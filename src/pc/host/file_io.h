#pragma once
// Descriptors and paths as the programs reach them: writing everything, reading a stream in
// pieces, and what kind of thing a path names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Writes all of `bytes` to `fd`, again after an interruption. Returns errno, 0 when written.
[[nodiscard]] int writeAll(int fd, std::string_view bytes) noexcept;

enum class PathKind { kMissing, kRegular, kFolder, kFifo, kDevice, kSocket, kOther };

// What `path` names once symbolic links are followed (kMissing also when it cannot be looked at).
PathKind pathKind(const std::string& path) noexcept;
// Whether `path` itself exists, a dangling symbolic link included.
bool pathExists(const std::string& path) noexcept;
// A regular file that this user may run.
bool isExecutableFile(const std::string& path) noexcept;
// The folder that holds the running program; empty when unknown.
std::string ownDirectory();

// A file read from its start in pieces, closed by its owner. A folder is refused.
class ReadFile {
 public:
  // Opens `path`; error() says why it could not (EISDIR for a folder).
  explicit ReadFile(const std::string& path) noexcept;
  ~ReadFile();
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  int error() const { return error_; }
  // A regular file (not a pipe or a device).
  bool regular() const { return regular_; }
  // Up to `size` bytes into `into`: how many, 0 at the end; on failure 0 with error() set.
  std::size_t read(std::uint8_t* into, std::size_t size) noexcept;

 private:
  int fd_ = -1;
  int error_ = 0;
  bool regular_ = false;
};

// The folder scratch files are made in: $TMPDIR, else /tmp.
std::string scratchFolder();

// A temporary file without a name, gone when its owner closes it: for bytes that would
// otherwise have to be held in memory. In scratchFolder().
class ScratchFile {
 public:
  ScratchFile() noexcept;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // errno of the first failure (of making the file or of a write); 0 while all is well.
  int error() const { return error_; }
  std::size_t size() const { return size_; }
  // Adds `bytes` at the end; false (error() set) when they could not be written.
  bool append(std::string_view bytes) noexcept;
  // Up to `size` bytes from `offset`; 0 at the end or on failure (error() set).
  std::size_t readAt(std::size_t offset, std::uint8_t* into, std::size_t size) const noexcept;
  // Writes the whole content to `fd`: errno, 0 when written.
  int copyTo(int fd) const noexcept;

 private:
  int fd_ = -1;
  mutable int error_ = 0;
  std::size_t size_ = 0;
};

}  // namespace pc
