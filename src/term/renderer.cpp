#include "term/renderer.h"

#include <curses.h>

namespace term {

void TextRenderer::draw(const pc::Screen& screen) {
  using pc::Screen;
  buildFrame(screen, utf8_, next_);
  // Only changed cells are handed to curses, which in turn sends only what differs.
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      const wchar_t c = next_.at(row, col);
      if (valid_ && c == shown_.at(row, col)) continue;
      const wchar_t text[2] = {c, L'\0'};
      cchar_t cell;
      setcchar(&cell, text, A_NORMAL, pair_, nullptr);
      // The bottom-right cell cannot advance the cursor; curses still draws it.
      mvadd_wch(row - 1, col - 1, &cell);
    }
  }
  shown_ = next_;
  valid_ = true;
  move(next_.cursor_row - 1, next_.cursor_col - 1);
}

}  // namespace term
