#pragma once
// What the terminal shows for the PC screen: one character per text cell and the cursor.
#include <array>
#include <cstdint>

#include "pc/screen.h"

namespace term {

struct Frame {
  std::array<wchar_t, pc::Screen::kRows * pc::Screen::kCols> cells{};
  int cursor_row = 1;  // 1-based, like the PC screen
  int cursor_col = 1;

  wchar_t at(int row, int col) const { return cells[(row - 1) * pc::Screen::kCols + col - 1]; }
};

// The character shown for one text cell. In graphics mode a blank cell shows the dot mark
// drawn there, since a text terminal cannot show the pixels themselves.
wchar_t cellGlyph(std::uint8_t code, pc::Mark mark, bool graphics, bool utf8);

// Fills `frame` from the screen; in graphics mode the cursor is the cell holding the pixel
// cursor. Allocates nothing.
void buildFrame(const pc::Screen& screen, bool utf8, Frame& frame);

}  // namespace term
