#pragma once
// Descriptors and paths as the programs reach them: writing everything, reading a stream in
// pieces, and what kind of thing a path names.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "pc/byte_source.h"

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

// The one reader of a file on the host: from its start in pieces, closed by its owner. A
// folder is refused (EISDIR).
class ReadFile : public ByteSource {
 public:
  enum class Opening {
    kAny,          // a file, a pipe, a device: whatever the path opens
    kRegularOnly,  // never waits at the open (a pipe swapped in is not waited for) nor takes a
                   // terminal; regular() says whether it may be read
  };
  // Opens `path`; error() says why it could not.
  explicit ReadFile(const std::string& path, Opening opening = Opening::kAny) noexcept;
  ~ReadFile() override;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  int error() const override { return error_; }
  // A regular file (not a pipe or a device).
  bool regular() const { return regular_; }
  // Up to `size` bytes into `into`: how many, 0 at the end; on failure 0 with error() set.
  std::size_t read(std::uint8_t* into, std::size_t size) noexcept override;
  // A regular file's length as it was opened.
  std::optional<std::uint64_t> size() const override { return size_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  bool regular_ = false;
  std::optional<std::uint64_t> size_;
};

// A stream the program was given (standard input as a stream, a test's bytes) as a source. Its
// failure is EIO when the system said nothing more.
class StreamSource : public ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override;
  int error() const override { return error_; }

 private:
  std::istream& in_;
  int error_ = 0;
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
