#pragma once
// Undo and redo of the drawing: the drawings before each change, in fixed rings taken once.
#include <array>
#include <memory>

#include "matrix/dot_matrix.h"

namespace matrix {

class UndoHistory {
 public:
  // Changes remembered; the oldest is forgotten when one more comes.
  static constexpr int kSteps = 256;

  UndoHistory();

  // One change happened; `before` is the drawing as it was. What was undone can no longer be
  // redone.
  void record(const Snapshot& before);
  // Takes back the last change: `current` becomes the drawing before it. False when there is
  // nothing to take back (current unchanged).
  bool undo(Snapshot& current);
  // Makes the last change taken back again. False when there is none.
  bool redo(Snapshot& current);

 private:
  class Ring {
   public:
    void push(const Snapshot& s);
    bool pop(Snapshot& s);
    void clear() { count_ = 0; }

   private:
    std::array<Snapshot, kSteps> slots_{};
    int next_ = 0;  // where the next push goes
    int count_ = 0;
  };

  std::unique_ptr<Ring> undo_;
  std::unique_ptr<Ring> redo_;
};

}  // namespace matrix
