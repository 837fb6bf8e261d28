#include "term/frame.h"

#include <algorithm>

#include "term/cp437.h"

namespace term {

wchar_t cellGlyph(std::uint8_t code, pc::Mark mark, bool graphics, bool utf8) {
  const bool blank = code == 0 || code == ' ' || code == 255;
  if (graphics && blank && mark != pc::Mark::kNone) {
    if (mark == pc::Mark::kSet) return utf8 ? L'\u2588' : L'#';
    return utf8 ? L'\u00B7' : L'.';
  }
  if (utf8) return static_cast<wchar_t>(cp437ToUnicode(code));
  return static_cast<wchar_t>(cp437ToAscii(code));
}

void buildFrame(const pc::Screen& screen, bool utf8, Frame& frame) {
  using pc::Screen;
  const bool graphics = screen.graphicsMode();
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      frame.cells[(row - 1) * Screen::kCols + col - 1] =
          cellGlyph(screen.charAt(row, col), screen.markAtCell(row, col), graphics, utf8);
    }
  }
  if (screen.cursorIsPixel()) {
    frame.cursor_row = std::clamp(screen.pixelCursorY() / Screen::kCellPx + 1, 1, Screen::kRows);
    frame.cursor_col = std::clamp(screen.pixelCursorX() / Screen::kCellPx + 1, 1, Screen::kCols);
  } else {
    frame.cursor_row = screen.visibleCursorRow();
    frame.cursor_col = screen.visibleCursorCol();
  }
}

}  // namespace term
