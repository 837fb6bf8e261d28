#pragma once
// Reading fonts from outside: one bound on their size for every reader, and a way for the
// user to stop a long read or parse (Ctrl-C, an ending signal) while it runs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "pc/font_import.h"

namespace formats {

// The one bound on the size of a font, as a file or unpacked from gzip.
using pc::kLargestFontFile;

// How often, in bytes of input worked through, a reader asks whether to stop.
inline constexpr std::size_t kStopCheckBytes = 4096;

class StopCheck {
 public:
  virtual ~StopCheck() = default;
  // True once the user has asked the work to end.
  virtual bool stopRequested() = 0;
};

// The work was ended by a StopCheck: not a fault of the font.
class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("stopped") {}
};

// Counts the input a reader works through and asks the check every kStopCheckBytes of it.
class Pace {
 public:
  explicit Pace(StopCheck* check) : check_(check) {}
  // Throws Stopped when the check says so.
  void advance(std::size_t bytes) {
    since_ += bytes;
    if (since_ < kStopCheckBytes) return;
    since_ = 0;
    if (check_ != nullptr && check_->stopRequested()) throw Stopped();
  }
  StopCheck* check() const { return check_; }

 private:
  StopCheck* check_;
  std::size_t since_ = 0;
};

// Where outside input comes from: a file, a pipe, an editor's input file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The whole length when it is known before reading (a regular file).
  virtual std::optional<std::uint64_t> size() = 0;
  // Up to `capacity` bytes into `buffer`; 0 at the end. Throws FormatError when it cannot.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// All of `source`. Refused with a FormatError as soon as it is known to pass
// kLargestFontFile: at once when the size is known, else after that many bytes. Throws
// Stopped when `check` asks.
std::string readBounded(ByteSource& source, StopCheck* check = nullptr);

}  // namespace formats
