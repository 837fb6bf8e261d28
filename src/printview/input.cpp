/*
 * Hands the stream on in pieces and holds just the part being looked at. ReplayedSource::read
 * copies what passes until replay(), then gives the copy back and frees it before reading on from
 * the source. InputWindow::ensure drops released bytes, grows its buffer and reads until the
 * wanted range is held.
 */
#include "printview/input.h"

#include <algorithm>
#include <cstring>

namespace printview {

std::size_t ReplayedSource::read(std::uint8_t* into, std::size_t size) {
  if (keeping_) {
    const std::size_t n = inner_.read(into, size);
    if (n > 0) {
      const std::size_t from = kept_.size();
      kept_.resize(from + n);
      std::memcpy(kept_.data() + from, into, n);
    }
    return n;
  }
  if (at_ < kept_.size()) {
    const std::size_t n = std::min(size, kept_.size() - at_);
    std::memcpy(into, kept_.data() + at_, n);
    at_ += n;
    if (at_ == kept_.size()) {
      kept_.clear();
      kept_.shrink_to_fit();
      at_ = 0;
    }
    return n;
  }
  return inner_.read(into, size);
}

bool InputWindow::ensure(std::size_t from, std::size_t n) {
  const std::size_t want = from + n;  // the first offset not needed
  if (from >= base_ && want <= base_ + length_) return true;
  if (at_end_) return false;
  // What is no longer needed makes room: the window holds one command, not the stream.
  if (released_ > base_) {
    // A release can run past the bytes held; the drop then stops at length_, so that base_ +
    // length_ stays the count of bytes read and the gap is read through below.
    const std::size_t drop = std::min(released_ - base_, length_);
    std::memmove(bytes_.data(), bytes_.data() + drop, length_ - drop);
    base_ += drop;
    length_ -= drop;
  }
  if (from < base_) return false;  // released: never asked again by a careful reader
  const std::size_t needed = want - base_;
  if (bytes_.size() < needed + piece_) {
    if (!bytes_.empty()) piece_ = std::min(2 * piece_, kLargestPiece);
    bytes_.resize(std::max(needed, piece_) + piece_);
  }
  while (length_ < needed) {
    const std::size_t got = source_.read(bytes_.data() + length_, bytes_.size() - length_);
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    length_ += got;
  }
  return true;
}

}  // namespace printview
