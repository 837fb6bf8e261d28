/*
 * Keeps an editor's changes as a ring of steps, and undoes or redoes one by swapping the side it
 * holds with the live state. A change of the drawing alone goes through record; a command that may
 * change the font is preceded by noteFont, and recordCommand then compares the noted copy with the
 * font as it is now. The buffers move between the free list, the note and the steps by index, so a
 * noted font becomes part of a step without a second copy.
 */
#include "matrix/history.h"

#include <algorithm>
#include <utility>

namespace matrix {

UndoHistory::UndoHistory(std::size_t font_size)
    : steps_(std::make_unique<std::array<Step, kSteps>>()), font_size_(font_size) {
  if (font_size_ > 0) {
    // Left as the system gives it: a buffer is always written before it is read, and untouched
    // pages cost the start nothing.
    fonts_ = std::make_unique_for_overwrite<std::byte[]>(font_size_ *
                                                         static_cast<std::size_t>(kFontSteps + 1));
  }
  for (int i = 0; i <= kFontSteps; ++i) free_[static_cast<std::size_t>(i)] = i;
  free_count_ = kFontSteps + 1;
}

std::size_t UndoHistory::storageBytes() const {
  return sizeof(*this) + sizeof(*steps_) + font_size_ * static_cast<std::size_t>(kFontSteps + 1);
}

std::span<std::byte> UndoHistory::buffer(int index) {
  if (font_size_ == 0) return {};
  return {fonts_.get() + static_cast<std::size_t>(index) * font_size_, font_size_};
}

int UndoHistory::takeBuffer() {
  // Steps hold at most kFontSteps buffers, so one is always free for a note.
  return free_[static_cast<std::size_t>(--free_count_)];
}

void UndoHistory::releaseBuffer(int index) {
  if (index >= 0) free_[static_cast<std::size_t>(free_count_++)] = index;
}

// Lowers done_ along with count_, so the oldest step must be a done one; both callers run
// forgetUndone first.
void UndoHistory::forgetOldest() {
  releaseBuffer(at(0).font);
  at(0).font = -1;
  first_ = (first_ + 1) % kSteps;
  --count_;
  --done_;
}

void UndoHistory::forgetUndone() {
  for (int n = done_; n < count_; ++n) {
    releaseBuffer(at(n).font);
    at(n).font = -1;
  }
  count_ = done_;
}

// With 5 steps held and 3 done, at(3) and at(4) are forgotten, the new step becomes at(3), and
// both counts end at 4.
void UndoHistory::push(const Step& step) {
  forgetUndone();
  if (count_ == kSteps) forgetOldest();
  at(count_) = step;
  ++count_;
  done_ = count_;
}

void UndoHistory::record(const Snapshot& before) {
  Step step;
  step.drawing = before;
  push(step);
}

void UndoHistory::noteFont(std::span<const std::byte> font, const FontValues& values) {
  // A note still pending is overwritten in its own buffer, so repeated notes take no more than
  // one.
  if (noted_ < 0) noted_ = takeBuffer();
  const std::span<std::byte> kept = buffer(noted_);
  std::copy_n(font.begin(), std::min(font.size(), kept.size()), kept.begin());
  noted_values_ = values;
}

void UndoHistory::dropNote() {
  releaseBuffer(noted_);
  noted_ = -1;
}

bool UndoHistory::recordCommand(const Snapshot& before, const Snapshot& after,
                                std::span<const std::byte> font, const FontValues& values) {
  Step step;
  step.drawing = before;
  bool font_changed = false;
  if (noted_ >= 0) {
    const std::span<const std::byte> kept = buffer(noted_);
    font_changed = !std::equal(kept.begin(), kept.end(), font.begin(), font.end());
    for (int i = 0; i < kFontValues; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (noted_values_[k] != values[k]) step.changed |= static_cast<std::uint8_t>(1u << i);
    }
    step.values = noted_values_;
    if (font_changed) {
      step.font = noted_;
      // The step owns the buffer now; releasing it here would let a later note overwrite the
      // step's font.
      noted_ = -1;
    } else {
      dropNote();
    }
  }
  if (!font_changed && step.changed == 0) {
    if (before != after) push(step);
    return false;
  }
  forgetUndone();
  // The next note needs a free buffer: the oldest steps go until one is.
  while (free_count_ == 0) forgetOldest();
  push(step);
  return true;
}

UndoHistory::Moved UndoHistory::swap(Step& step, Live& live) {
  std::swap(step.drawing, live.drawing);
  if (step.font >= 0) {
    const std::span<std::byte> kept = buffer(step.font);
    std::swap_ranges(kept.begin(), kept.begin() + std::min(kept.size(), live.font.size()),
                     live.font.begin());
  }
  for (int i = 0; i < kFontValues; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Unflagged values stay as they are live: changed == 5 swaps values 0 and 2 and leaves 1.
    if ((step.changed >> i) & 1u) std::swap(step.values[k], live.values[k]);
  }
  return step.font >= 0 || step.changed != 0 ? Moved::kFont : Moved::kDrawing;
}

UndoHistory::Moved UndoHistory::undo(Live live) {
  if (done_ == 0) return Moved::kNothing;
  // With 3 steps done, undo swaps at(2) and leaves done_ at 2; a redo then swaps the same at(2)
  // back.
  --done_;
  return swap(at(done_), live);
}

UndoHistory::Moved UndoHistory::redo(Live live) {
  if (done_ == count_) return Moved::kNothing;
  ++done_;
  return swap(at(done_ - 1), live);
}

}  // namespace matrix
