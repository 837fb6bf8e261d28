/*
 * Splits the chosen rows of a screen into characters and a mask of the cells that stay pixels.
 * Outside the prompt row, a cell becomes text only if onlyGlyph finds its pixels equal to the
 * font's glyph for the code recorded there. Rows not chosen keep what `out` held.
 */
#include "graphics/layers.h"

namespace graphics {
namespace {

using pc::Screen;

// Row and column count from 1. Unlit dots must match too, so a line drawn across a letter makes
// the cell pixels.
bool onlyGlyph(const Screen& screen, const pc::Glyph8x8& glyph, int row, int col) {
  for (int dy = 0; dy < Screen::kCellPx; ++dy) {
    const int y = (row - 1) * Screen::kCellPx + dy;
    for (int dx = 0; dx < Screen::kCellPx; ++dx) {
      const bool lit = (glyph[dy] >> (7 - dx) & 1) != 0;
      if (screen.pixel((col - 1) * Screen::kCellPx + dx, y) != lit) return false;
    }
  }
  return true;
}

}  // namespace

void splitLayers(const Screen& screen, const pc::Font8x8& font, bool text_cells,
                 bool prompt_as_text, std::uint32_t rows, Layers& out) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    // Bit 0 stands for row 1, so a mask of 5 takes rows 1 and 3.
    if ((rows >> (row - 1) & 1u) == 0) continue;
    auto& text = out.text[row - 1];
    auto& pixels = out.pixels[row - 1];
    if (prompt_as_text && row == Screen::kRows) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        text[col - 1] = static_cast<char>(screen.charAt(row, col));
      }
      pixels.reset();
      continue;
    }
    for (int col = 1; col <= Screen::kCols; ++col) {
      const std::uint8_t code = screen.charAt(row, col);
      // A blank stays pixels, so that the picture paints over whatever the cell showed.
      const bool as_text = text_cells && code != 0 && code != ' ' && code != 255 &&
                           onlyGlyph(screen, font[code], row, col);
      text[col - 1] = as_text ? static_cast<char>(code) : ' ';
      pixels[col - 1] = !as_text;
    }
  }
}

}  // namespace graphics
