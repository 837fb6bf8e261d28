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
  // The graphics mode's matrix columns are 11 pixels apart, which would land in text cells
  // at uneven gaps; the text rendition spaces them evenly instead. In the rows that hold
  // marks (bit row - 1), terminal column c shows PC column pc_col[c - 1]; elsewhere every
  // column is itself.
  std::uint32_t spread_rows = 0;
  std::array<std::uint8_t, pc::Screen::kCols> pc_col{};

  wchar_t at(int row, int col) const { return cells[(row - 1) * pc::Screen::kCols + col - 1]; }
  // The PC text cell whose contents the terminal cell (row, col) shows (a mouse report's
  // cell): `col` is changed in place. Positions off the screen are left alone.
  void screenCell(int row, int& col) const;
};

// The character shown for one text cell. In graphics mode a blank cell shows the dot mark
// drawn there, since a text terminal cannot show the pixels themselves.
wchar_t cellGlyph(std::uint8_t code, pc::Mark mark, bool graphics, bool utf8);

// Fills `frame` from the screen; in graphics mode the cursor is the cell holding the pixel
// cursor, and the marks' columns are spaced evenly: two cells apart where the rows' room
// allows (beside the matrix, within the screen), else side by side. Allocates nothing.
void buildFrame(const pc::Screen& screen, bool utf8, Frame& frame);

}  // namespace term
