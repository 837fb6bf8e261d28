#pragma once
// What the keys and the mouse ask of the editing loop: pure functions over keys and the
// matrix geometry.
#include <cstdint>
#include <optional>

#include "matrix/dot_matrix.h"
#include "matrix/dots.h"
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
    kLook,    // the character as the printer prints it
  };
  Kind kind = kKey;
  std::uint8_t code = 0;
  pc::Mouse mouse{};
  bool operator==(const Action&) const = default;
};

// The action that Esc (or Alt) and `byte` stand for: 1-9,0 are F1-F10, the shifted digits
// !@#$%^&*() Shift+F1-F10, q-p Ctrl+F1-F10; z undo, x redo, h mirror, v upside down, n invert,
// m rotate, l the printed look. Nothing for other bytes.
std::optional<Action> escapeAction(std::uint8_t byte);

// The action of a finished key (an Esc before it is already Alt on it): Alt with a key
// stands for escapeAction() of its byte, Alt with an arrow shifts the drawing, Ctrl-Z and
// Ctrl-Y undo and redo, Ctrl-L shows the printed look, extended keys run as themselves. Nothing for
// other keys.
std::optional<Action> actionFor(const pc::Key& key);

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

// PC pixels [x0, x1] by [y0, y1] of the pixel picture.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// The dot whose pixels cover most of `box` in the pixel picture, the one with the nearer
// centre between equals; nothing when none covers any of it. A dot's pixels are those on or
// within its drawn outline (kDotHalfWidths) that are nearer its centre than any other dot's, as
// drawn dots overlap their neighbours; the black between outlines is no dot's. Only for a
// layout in pixels.
std::optional<Cell> dotAt(const Layout& layout, PixelBox box);

// The matrix cell under the terminal cell (col, row), both 0-based. A terminal cell shows one
// PC text cell. In text, marks fill only their own cells and a column between two marks
// belongs to the nearer one (the cell whose share of the line, its centre plus and minus half
// a step, holds the terminal cell's middle). In the pixel picture, where the cell is 8 by 8
// PC pixels, the dot that covers most of it (dotAt). Nothing off the matrix.
std::optional<Cell> cellAt(const Layout& layout, int col, int row);

// The matrix cell under the pointer of `mouse`: its PC pixels when the terminal reports
// pixels and the layout is in pixels, else its cell.
std::optional<Cell> cellAt(const Layout& layout, const pc::Mouse& mouse);

}  // namespace matrix
