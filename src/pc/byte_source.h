#pragma once
// The one way bytes are read from outside: a file, a pipe, standard input, an editor's input
// file, bytes in memory. Read once from the start, in pieces, with a way for the user to stop a
// long read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "pc/console.h"

namespace pc {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `into`: how many, 0 only at the end or after a failure. A source
  // that fails says so by error(); an editor's input file throws pc::Error instead.
  virtual std::size_t read(std::uint8_t* into, std::size_t size) = 0;
  // errno of the failure that ended the reading; 0 while all is well.
  virtual int error() const { return 0; }
  // The whole length, where it is known before reading (a regular file).
  virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

// Why a source failed, in the same words for every command: "it is a folder" for EISDIR,
// else the system's words for `error`.
std::string readFailure(int error);

// Bytes in memory, as a source.
class SpanSource : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override;
  std::optional<std::uint64_t> size() const override { return whole_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t whole_ = bytes_.size();
};

// How often, in bytes of input worked through, a reader asks whether to stop.
inline constexpr std::size_t kStopCheckBytes = 4096;

class StopCheck {
 public:
  virtual ~StopCheck() = default;
  // True once the user has asked the work to end. An editor's check throws pc::Break or
  // pc::Hangup itself, so that they reach the editor as they would from a key wait.
  virtual bool stopRequested() = 0;
};

// Ctrl-C and the ending signals as an editor's console raises them (pc::Break, pc::Hangup):
// they unwind the reader like any error and reach the editor as they would from a key wait.
// A command without a terminal gives no check: the signal's own action ends it, at once, even
// in a read that waits on a pipe.
class ConsoleStop : public StopCheck {
 public:
  explicit ConsoleStop(Console& console) : console_(console) {}
  bool stopRequested() override {
    console_.checkInterrupt();
    return false;
  }

 private:
  Console& console_;
};

// The work was ended by a StopCheck: not a fault of the input.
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

}  // namespace pc
