#include "formats/woff2.h"

#include <fcntl.h>
#include <unistd.h>
#include <woff2/encode.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "formats/format_error.h"
#include "pc/host/shared_library.h"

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

// The encoder, loaded when the first web font is written: the editors, which reach this code
// through their font import, never write one. Its functions are C++, so they are found by the
// names the library exports for them (its ABI, fixed for the soname, which is the whole
// version).
using MaxSize = std::size_t (*)(const std::uint8_t*, std::size_t);
using Convert = bool (*)(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t*);
// The header's own declarations, so that a change of theirs stops the build.
static_assert(
    std::is_same_v<MaxSize, decltype(static_cast<MaxSize>(&woff2::MaxWOFF2CompressedSize))>);
static_assert(std::is_same_v<Convert, decltype(static_cast<Convert>(&woff2::ConvertTTFToWOFF2))>);

struct Woff2Encoder {
  MaxSize max_size = nullptr;
  Convert convert = nullptr;
  void fill(pc::shared_library::Resolver& resolve) {
    resolve(max_size, "_ZN5woff222MaxWOFF2CompressedSizeEPKhm");
    resolve(convert, "_ZN5woff217ConvertTTFToWOFF2EPKhmPhPm");
  }
};

}  // namespace

std::string toWoff2(std::string_view ttf, const std::string& soname) {
  std::string why;
  const Woff2Encoder* encoder = pc::sharedLibrary<Woff2Encoder>(soname, &why);
  if (encoder == nullptr) {
    throw FormatError(pc::notInstalled("the WOFF2 encoder", why, "libwoff1"));
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(ttf.data());
  std::size_t size = encoder->max_size(data, ttf.size());
  std::string out(size, '\0');
  const QuietStderr quiet;
  if (!encoder->convert(data, ttf.size(), reinterpret_cast<std::uint8_t*>(out.data()), &size)) {
    throw FormatError("the WOFF2 encoder refused the font");
  }
  out.resize(size);
  return out;
}

}  // namespace formats
