/*
 * Turns the PC screen into the grid of characters a terminal shows. buildFrame picks a glyph per
 * cell, places the cursor, resets the column map and, in graphics mode, has spreadMarks move the
 * marks and the cursor to even steps. That pass rearranges cells already filled, so it comes last.
 * It leaves spread_rows and pc_col behind, from which screenCell turns a terminal column back into
 * a PC one.
 */
#include "term/frame.h"

#include <algorithm>

#include "term/cp437.h"

namespace term {
namespace {

using pc::Screen;

bool blankCode(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 255;
}

// The same test as in cellGlyph: a mark counts only where the cell shows it, not under text.
bool holdsMark(const Screen& screen, int row, int col) {
  return screen.markAtCell(row, col) != pc::Mark::kNone && blankCode(screen.charAt(row, col));
}

// Moves the marks of the graphics matrix to even steps; see Frame.
void spreadMarks(const Screen& screen, Frame& frame) {
  std::array<int, Screen::kCols> lattice{};  // the columns that hold a mark in some row
  int count = 0;
  std::uint32_t rows = 0;
  for (int col = 1; col <= Screen::kCols; ++col) {
    bool used = false;
    for (int row = 1; row <= Screen::kRows; ++row) {
      if (!holdsMark(screen, row, col)) continue;
      used = true;
      rows |= 1u << (row - 1);
    }
    if (used) lattice[count++] = col;
  }
  if (count < 2) return;
  const int first = lattice[0];
  const int last = lattice[count - 1];
  // Two apart is tried first: marks in columns 10, 11, 13 and 14 would go to 10, 12, 14 and 16.
  // Passing the screen's edge, or text right of the last mark in a row with marks, forces 1.
  int step = 2;
  const int wide_end = first + 2 * (count - 1);
  if (wide_end > Screen::kCols) step = 1;
  for (int row = 1; step == 2 && row <= Screen::kRows; ++row) {
    if ((rows >> (row - 1) & 1u) == 0) continue;
    for (int col = last + 1; col <= wide_end; ++col) {
      if (!blankCode(screen.charAt(row, col))) step = 1;
    }
  }
  if (step == 1 && last - first + 1 == count) return;  // already side by side
  // Takes in the old last column, so that closing up leaves no stale mark there.
  const int end = std::max(last, first + step * (count - 1));
  for (int row = 1; row <= Screen::kRows; ++row) {
    if ((rows >> (row - 1) & 1u) == 0) continue;
    auto cell = [&frame, row](int col) -> wchar_t& {
      return frame.cells[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)];
    };
    // Copied out before the blanking, since old and new columns overlap.
    std::array<wchar_t, Screen::kCols> marks{};
    for (int k = 0; k < count; ++k) marks[k] = cell(lattice[k]);
    for (int col = first; col <= end; ++col) cell(col) = L' ';
    for (int k = 0; k < count; ++k) cell(first + step * k) = marks[k];
  }
  frame.spread_rows = rows;
  // In the example above, terminal columns 12 and 13 both give PC column 11. At step 1 the clamp
  // gives blanked columns past the last mark that mark's column.
  for (int col = first; col <= end; ++col) {
    // A mark and the gap right of it stand for the mark's column.
    const int k = std::clamp((col - first) / step, 0, count - 1);
    frame.pc_col[col - 1] = static_cast<std::uint8_t>(lattice[k]);
  }
  // The cursor sits on a mark's cell: it moves with the mark.
  if ((rows >> (frame.cursor_row - 1) & 1u) != 0) {
    for (int k = 0; k < count; ++k) {
      if (lattice[k] == frame.cursor_col) {
        frame.cursor_col = first + step * k;
        break;
      }
    }
  }
}

}  // namespace

void Frame::screenCell(int row, int& col) const {
  // Must come first: the shift and the index below need positions on the screen.
  if (row < 1 || row > Screen::kRows || col < 1 || col > Screen::kCols) return;
  if ((spread_rows >> (row - 1) & 1u) != 0) col = pc_col[col - 1];
}

wchar_t cellGlyph(std::uint8_t code, pc::Mark mark, bool graphics, bool utf8) {
  if (graphics && blankCode(code) && mark != pc::Mark::kNone) {
    if (mark == pc::Mark::kSet) return utf8 ? L'\u2588' : L'#';
    return utf8 ? L'\u00B7' : L'.';
  }
  if (utf8) return static_cast<wchar_t>(cp437ToUnicode(code));
  return static_cast<wchar_t>(cp437ToAscii(code));
}

void buildFrame(const pc::Screen& screen, bool utf8, Frame& frame) {
  const bool graphics = screen.graphicsMode();
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      frame.cells[(row - 1) * Screen::kCols + col - 1] =
          cellGlyph(screen.charAt(row, col), screen.markAtCell(row, col), graphics, utf8);
      if (!utf8 && col < Screen::kCols && screen.charAt(row, col) == 24 &&
          screen.charAt(row, col + 1) == 'F') {
        frame.cells[(row - 1) * Screen::kCols + col - 1] = kShiftMarkAscii;
      }
    }
  }
  if (screen.cursorIsPixel()) {
    frame.cursor_row = std::clamp(screen.pixelCursorY() / Screen::kCellPx + 1, 1, Screen::kRows);
    frame.cursor_col = std::clamp(screen.pixelCursorX() / Screen::kCellPx + 1, 1, Screen::kCols);
  } else {
    frame.cursor_row = screen.visibleCursorRow();
    frame.cursor_col = screen.visibleCursorCol();
  }
  // Reset on every call, since spreadMarks may return early and a reused frame would keep its old
  // map.
  frame.spread_rows = 0;
  for (int col = 1; col <= Screen::kCols; ++col)
    frame.pc_col[col - 1] = static_cast<std::uint8_t>(col);
  if (graphics) spreadMarks(screen, frame);
}

}  // namespace term
