/*
 * Turns the PC screen into a picture and samples it at the size of terminal cells. Capturing hides
 * which screen mode was on, so scaling works on plain pixels alone. Each target pixel asks
 * scaledSpan for the source pixels it covers and merges them. Text rows and columns count from 1,
 * pixels from 0.
 */
#include "graphics/picture.h"

#include <algorithm>
#include <utility>

namespace graphics {

void capture(const pc::Screen& screen, const pc::Font8x8& font, Picture& out, std::uint32_t rows) {
  using pc::Screen;
  for (int row = 1; row <= Screen::kRows; ++row) {
    // Row 3 is bit 2; when that is clear, pixel rows 16 to 23 keep what an earlier capture put
    // there.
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
          // The top bit of a glyph byte is its leftmost pixel: 0x81 lights dx 0 and 7.
          out.set((col - 1) * Screen::kCellPx + dx, (row - 1) * Screen::kCellPx + dy,
                  static_cast<std::uint8_t>((glyph[dy] >> (7 - dx)) & 1));
        }
      }
    }
  }
}

std::pair<int, int> scaledSpan(int i, int size) {
  constexpr int kCell = pc::Screen::kCellPx;
  // Growing, the nearest pixel; shrinking, every pixel covered, so that no line of one pixel
  // is lost (a ring stays closed).
  const int first = i * kCell / size;
  // At size 16, pixel 0 would get the empty span [0, 0) without the max; at size 5, pixel 1 covers
  // [1, 3).
  return {first, std::max(first + 1, (i + 1) * kCell / size)};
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
  // Each target pixel is lit when any PC pixel it covers is.
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    // y runs on across cells: at height 5, y = 5 gives 8, the next cell's first pixel row.
    const auto [y0, y1] = scaledSpan(y, cell.height);
    for (int x = 0; x < width; ++x) {
      const auto [x0, x1] = scaledSpan(x, cell.width);
      std::uint8_t lit = 0;
      for (int sy = y0; sy < y1 && lit == 0; ++sy) {
        const std::uint8_t* src = picture.row((row0 - 1) * kCell + sy) + (col0 - 1) * kCell;
        for (int sx = x0; sx < x1; ++sx) lit |= src[sx];
      }
      out[i++] = lit;
    }
  }
}

}  // namespace graphics
