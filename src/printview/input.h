#pragma once
// The printer stream as it is read: from a source in pieces, through a window that holds the
// command being read and no more, so that memory does not grow with the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/byte_source.h"

namespace printview {

// Where the bytes come from: a file, standard input, or bytes in memory. Read as they come,
// without a bound on the stream's length; a failure ends the stream and is said afterwards.
using pc::ByteSource;
using pc::SpanSource;

// A stream that can be read only once (a pipe), read twice: what is read while keep() holds
// is kept in memory, and once replay() is called it is handed out again before the rest of the
// stream, which is then read as it comes. What is kept is bounded by what the first reader
// reads (the guess reads at most its look-ahead).
class ReplayedSource : public ByteSource {
 public:
  explicit ReplayedSource(ByteSource& inner) : inner_(inner) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override;
  int error() const override { return inner_.error(); }
  void replay() { keeping_ = false; }
  std::size_t kept() const { return kept_.size(); }

 private:
  ByteSource& inner_;
  std::vector<std::uint8_t> kept_;
  std::size_t at_ = 0;  // the next kept byte to hand out again
  bool keeping_ = true;
};

// Bytes by their offset from the start of the stream. Offsets below the last release() are
// gone; a byte is there once ensure() has said so, until the next ensure().
class InputWindow {
 public:
  explicit InputWindow(ByteSource& source) : source_(source) {}

  // True when the bytes [from, from + n) are in the window, reading on as needed.
  bool ensure(std::size_t from, std::size_t n);
  // Nothing at `offset` or after it.
  bool endsAt(std::size_t offset) { return !ensure(offset, 1); }
  std::uint8_t at(std::size_t offset) const { return bytes_[offset - base_]; }
  const std::uint8_t* data(std::size_t offset) const { return &bytes_[offset - base_]; }
  // The bytes before `offset` are needed no more.
  void release(std::size_t offset) {
    if (offset > released_) released_ = offset;
  }
  // The stream's length, once its end has been read.
  std::size_t end() const { return base_ + length_; }

 private:
  // Reads go in pieces that start small, so that a short stream costs little, and double up
  // to the largest, so that a long one is read in few calls.
  static constexpr std::size_t kFirstPiece = std::size_t{1} << 12;
  static constexpr std::size_t kLargestPiece = std::size_t{1} << 16;

  ByteSource& source_;
  std::vector<std::uint8_t> bytes_;
  std::size_t base_ = 0;      // the offset of bytes_[0]
  std::size_t length_ = 0;    // bytes held from base_
  std::size_t released_ = 0;  // the first offset still needed
  bool at_end_ = false;
  std::size_t piece_ = kFirstPiece;
};

}  // namespace printview
