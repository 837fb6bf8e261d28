#pragma once
// What the keys and the mouse ask of the editing loop: pure functions over keys and the
// matrix geometry, with the waiting time told to them.
#include <cstdint>
#include <optional>

#include "matrix/dot_matrix.h"
#include "pc/console.h"

namespace matrix {

struct Action {
  enum Kind : std::uint8_t {
    kKey,  // `code`: an extended key code, run as the key itself
    kUndo,
    kRedo,
    kShift,   // `code`: the arrow key that gives the direction
    kMirror,  // left to right
    kFlip,    // upside down
    kInvert,
    kRotate,  // a quarter turn clockwise
    kMouse,   // `mouse`
  };
  Kind kind = kKey;
  std::uint8_t code = 0;
  pc::Mouse mouse{};
  bool operator==(const Action&) const = default;
};

// The action that Esc (or Alt) and `byte` stand for: 1-9,0 are F1-F10, the shifted digits
// !@#$%^&*() Shift+F1-F10, q-p Ctrl+F1-F10; z undo, x redo, h mirror, v upside down, n invert,
// m rotate. Nothing for other bytes.
std::optional<Action> escapeAction(std::uint8_t byte);

// An Esc waits this long for the key it goes with; then it is forgotten.
inline constexpr int kEscapeTimeoutMs = 2000;

// Turns the keys of the editing loop into actions. Besides Esc and a key, Alt with a key and a
// Latin-1 character from a terminal that sends Alt as the eighth bit (Alt+1 as U+00B1) stand
// for the same actions; Esc or Alt with an arrow key shifts the drawing.
class KeyDecoder {
 public:
  // The action of `key`, or nothing (an ignored key, or an Esc now waiting for its key).
  std::optional<Action> feed(const pc::Key& key);
  // A wait of `ms` ended without a key (-1: a wait without a bound, which tells nothing).
  void waited(int ms);
  bool escapePending() const { return escape_left_ms_ > 0; }
  // The longest the next wait may last, given the loop's own bound (-1: none).
  int timeoutMs(int loop_bound_ms) const;

 private:
  int escape_left_ms_ = 0;
};

struct Cell {
  int row = 0;
  int col = 0;
  bool operator==(const Cell&) const = default;
};

// How the matrix lies on the PC screen: the cell centres at origin + index * step, in text
// cells (1-based) or in pixels.
struct Layout {
  bool pixels = false;
  int origin_x = 0;
  int origin_y = 0;
  int step_x = 1;
  int step_y = 1;
  Bounds bounds;
};

// The matrix cell under the terminal cell (col, row), both 0-based: the cell whose share of
// the line (its centre plus and minus half a step) holds the middle of the terminal cell. A
// terminal cell shows one PC text cell, which in the pixel picture is 8 by 8 pixels. Text
// marks end the matrix at the first and last of them. Nothing off the matrix.
std::optional<Cell> cellAt(const Layout& layout, int col, int row);

}  // namespace matrix
