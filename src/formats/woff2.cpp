#include "formats/woff2.h"

#include <fcntl.h>
#include <unistd.h>
#include <woff2/encode.h>

#include <array>
#include <cstdint>

#include "formats/format_error.h"

namespace formats {
namespace {

// The encoder reports each font's sizes on standard error, which is this program's own to
// answer on: while it runs, that report goes into a pipe of this process's and is dropped.
class QuietStderr {
 public:
  QuietStderr() {
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || ::dup2(pipe_[1], 2) < 0) restore();
  }
  ~QuietStderr() { restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    for (int& fd : pipe_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  std::array<int, 2> pipe_{-1, -1};
  int saved_ = -1;
};

}  // namespace

std::string toWoff2(std::string_view ttf) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(ttf.data());
  std::size_t size = woff2::MaxWOFF2CompressedSize(data, ttf.size());
  std::string out(size, '\0');
  const QuietStderr quiet;
  if (!woff2::ConvertTTFToWOFF2(data, ttf.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                                &size)) {
    throw FormatError("the WOFF2 encoder refused the font");
  }
  out.resize(size);
  return out;
}

}  // namespace formats
