#pragma once
// The 640x200 picture of the PC screen, one byte a pixel (1 = lit), and its scaling to the
// terminal's character cells.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/screen.h"

namespace graphics {

class Picture {
 public:
  static constexpr int kWidth = pc::Screen::kWidthPx;
  static constexpr int kHeight = pc::Screen::kHeightPx;

  std::uint8_t at(int x, int y) const { return pixels_[y * kWidth + x]; }
  void set(int x, int y, std::uint8_t v) { pixels_[y * kWidth + x] = v; }
  const std::uint8_t* row(int y) const { return pixels_.data() + y * kWidth; }
  std::uint8_t* row(int y) { return pixels_.data() + y * kWidth; }
  bool operator==(const Picture&) const = default;

 private:
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
};

// Bit b stands for text row b + 1 (pixel rows 8b to 8b + 7), as in Screen::takeDirtyBands().
inline constexpr std::uint32_t kAllRows = (1u << pc::Screen::kRows) - 1;

// Graphics mode: the screen's pixels. Text mode: the 80x25 text drawn with `font`. Only the
// text rows in `rows` are read; the rest of `out` is left as it is.
void capture(const pc::Screen& screen, const pc::Font8x8& font, Picture& out,
             std::uint32_t rows = kAllRows);

// Pixel size of one terminal character cell; each 8x8 PC cell is scaled to one of them.
struct CellSize {
  int width = 0;
  int height = 0;
  bool operator==(const CellSize&) const = default;
};

// The PC pixels [first, end) of its 8x8 cell that pixel `i` of a terminal cell `size` pixels
// across (or down) shows when scaled.
std::pair<int, int> scaledSpan(int i, int size);

// Text cells [col0, col0 + cols) of text row `row` (1-based), scaled to `cell` by
// nearest neighbour when growing, keeping every lit pixel when shrinking: cols * cell.width
// by cell.height values of 0 or 1, row by row.
void scaleCells(const Picture& picture, int row, int col0, int cols, CellSize cell,
                std::vector<std::uint8_t>& out);
// The same for text rows [row0, row0 + rows).
void scaleArea(const Picture& picture, int row0, int rows, int col0, int cols, CellSize cell,
               std::vector<std::uint8_t>& out);

}  // namespace graphics
