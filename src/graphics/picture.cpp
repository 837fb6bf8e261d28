#include "graphics/picture.h"

namespace graphics {

void capture(const pc::Screen& screen, const pc::Font8x8& font, Picture& out, std::uint32_t rows) {
  using pc::Screen;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if ((rows >> (row - 1) & 1u) == 0) continue;
    if (screen.graphicsMode()) {
      for (int y = (row - 1) * Screen::kCellPx; y < row * Screen::kCellPx; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) out.set(x, y, screen.pixel(x, y) ? 1 : 0);
      }
      continue;
    }
    for (int col = 1; col <= Screen::kCols; ++col) {
      const pc::Glyph8x8& glyph = font[screen.charAt(row, col)];
      for (int dy = 0; dy < Screen::kCellPx; ++dy) {
        for (int dx = 0; dx < Screen::kCellPx; ++dx) {
          out.set((col - 1) * Screen::kCellPx + dx, (row - 1) * Screen::kCellPx + dy,
                  static_cast<std::uint8_t>((glyph[dy] >> (7 - dx)) & 1));
        }
      }
    }
  }
}

void scaleCells(const Picture& picture, int row, int col0, int cols, CellSize cell,
                std::vector<std::uint8_t>& out) {
  scaleArea(picture, row, 1, col0, cols, cell, out);
}

void scaleArea(const Picture& picture, int row0, int rows, int col0, int cols, CellSize cell,
               std::vector<std::uint8_t>& out) {
  constexpr int kCell = pc::Screen::kCellPx;
  const int width = cols * cell.width;
  const int height = rows * cell.height;
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = picture.row((row0 - 1) * kCell + y * kCell / cell.height);
    for (int x = 0; x < width; ++x) {
      const int sx = (col0 - 1) * kCell + x * kCell / cell.width;
      out[i++] = src[sx];
    }
  }
}

}  // namespace graphics
