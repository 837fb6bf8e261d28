/*
 * Keeps undo and redo as two rings of whole drawings; a step pops from one and pushes the current
 * drawing onto the other.
 */
#include "matrix/history.h"

namespace matrix {

UndoHistory::UndoHistory() : undo_(std::make_unique<Ring>()), redo_(std::make_unique<Ring>()) {}

void UndoHistory::Ring::push(const Snapshot& s) {
  slots_[static_cast<std::size_t>(next_)] = s;
  // Once full, the ring overwrites its oldest slot and the count stays at 256.
  next_ = (next_ + 1) % kSteps;
  if (count_ < kSteps) ++count_;
}

bool UndoHistory::Ring::pop(Snapshot& s) {
  if (count_ == 0) return false;
  // Adding kSteps - 1 steps back without going negative: 0 becomes 255.
  next_ = (next_ + kSteps - 1) % kSteps;
  --count_;
  s = slots_[static_cast<std::size_t>(next_)];
  return true;
}

void UndoHistory::record(const Snapshot& before) {
  undo_->push(before);
  redo_->clear();
}

bool UndoHistory::undo(Snapshot& current) {
  Snapshot previous;
  if (!undo_->pop(previous)) return false;
  redo_->push(current);
  current = previous;
  return true;
}

bool UndoHistory::redo(Snapshot& current) {
  Snapshot next;
  if (!redo_->pop(next)) return false;
  undo_->push(current);
  current = next;
  return true;
}

}  // namespace matrix
