#pragma once
// Undo and redo of the drawing and of the font in memory, in one history so that the steps come
// back in the order the user took them. All its storage is taken once, when it is made.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "matrix/dot_matrix.h"

namespace matrix {

// Values that go with the font besides its table: the last slot in use, the remembered
// character value and one of the editor's own.
inline constexpr int kFontValues = 3;
using FontValues = std::array<int, kFontValues>;

// A fixed table's bytes in place, as the history keeps and swaps them.
template <typename Table>
std::span<std::byte> tableBytes(Table& table) {
  static_assert(std::is_trivially_copyable_v<Table>);
  return std::as_writable_bytes(std::span<Table, 1>(&table, 1));
}

class UndoHistory {
 public:
  // Changes remembered; the oldest is forgotten when one more comes.
  static constexpr int kSteps = 256;
  // Of those, the most that hold a font. A font is tens of kilobytes where a drawing is 192
  // bytes, so only these few copies are kept (with the steps, about 0.5 MB for the normal,
  // two-pass and LQ fonts of 27-31 KB, 0.2 MB for the sideways font of 8.5 KB); recording one
  // more forgets every step up to the oldest font step, so that an undo never passes a font
  // change it can no longer take back.
  static constexpr int kFontSteps = 16;

  // `font_size`: the bytes of the editor's font, 0 for an editor without one.
  explicit UndoHistory(std::size_t font_size = 0);

  // The bytes all the history's storage takes.
  std::size_t storageBytes() const;

  // One change of the drawing alone happened; `before` is the drawing as it was. What was
  // undone can no longer be redone.
  void record(const Snapshot& before);

  // Before a command that may change the font: keeps the font (`font_size` bytes) and its
  // values as they are now, for recordCommand.
  void noteFont(std::span<const std::byte> font, const FontValues& values);
  // After a command, with the drawing `before` it and `after` it and the font and values as
  // they are now: one step when the drawing, or the font or values noted (when they were),
  // changed; none otherwise. True when the step holds a change of the font.
  bool recordCommand(const Snapshot& before, const Snapshot& after, std::span<const std::byte> font,
                     const FontValues& values);
  void dropNote();

  // The editor's state as a step takes it back or brings it again: the drawing, the font's bytes
  // in place and its values, each changed where the step says.
  struct Live {
    Snapshot& drawing;
    std::span<std::byte> font;
    FontValues& values;
  };
  enum class Moved { kNothing, kDrawing, kFont };
  // Takes back the last change. kNothing when there is nothing to take back (`live` unchanged);
  // kFont when the step changed the font or its values.
  Moved undo(Live live);
  // Makes the last change taken back again.
  Moved redo(Live live);

 private:
  // A step holds the other side of its change: the state before it while it is done, the state
  // after it while it is undone, so undo and redo both swap it with the editor's.
  struct Step {
    Snapshot drawing{};
    int font = -1;             // the buffer of the font's other side; -1: the font did not change
    std::uint8_t changed = 0;  // bit i: values[i] changed
    FontValues values{};
  };

  Step& at(int n) { return (*steps_)[static_cast<std::size_t>((first_ + n) % kSteps)]; }
  std::span<std::byte> buffer(int index);
  int takeBuffer();
  void releaseBuffer(int index);
  void forgetOldest();
  void forgetUndone();
  void push(const Step& step);
  Moved swap(Step& step, Live& live);

  std::unique_ptr<std::array<Step, kSteps>> steps_;
  int first_ = 0;  // the oldest step's place in the ring
  int count_ = 0;  // steps held, done and undone
  int done_ = 0;   // steps done: undo takes at(done_ - 1), redo at(done_)

  // kFontSteps + 1 buffers: the steps' fonts and the one a note takes before a command.
  std::size_t font_size_ = 0;
  std::unique_ptr<std::byte[]> fonts_;
  std::array<int, kFontSteps + 1> free_{};
  int free_count_ = 0;
  int noted_ = -1;  // the buffer holding the noted font
  FontValues noted_values_{};
};

}  // namespace matrix
