/*
 * Draws the dots pixel by pixel from two tables of half-widths indexed by dy + 4, so rows y-4 to
 * y+4 read entries 0 to 8. The ring and the cleared dot share one outline routine, and the solid
 * dot fills the same widths. A whole dot ends by noting its mark with the screen; the cursor plus
 * sets pixels alone.
 */
#include "matrix/dots.h"

#include <array>

namespace matrix {
namespace {

// Half-width of the cleared interior, one pixel inside the outline; -1 where the row is not
// cleared.
constexpr std::array<int, 9> kInterior = {-1, 6, 7, 8, 8, 8, 7, 6, -1};

// The two bars are five pixels wide (half-width 2) and the seven rows between have two pixels
// each: 5 + 5 + 14 = 24.
void drawOutlineRow(pc::Screen& screen, int x, int y, int dy) {
  const int half = kDotHalfWidths[dy + 4];
  if (dy == -4 || dy == 4) {
    for (int dx = -half; dx <= half; ++dx) screen.setPixel(x + dx, y + dy, 1);
  } else {
    screen.setPixel(x - half, y + dy, 1);
    screen.setPixel(x + half, y + dy, 1);
  }
}

}  // namespace

void drawDotRing(pc::Screen& screen, int x, int y) {
  for (int dy = -4; dy <= 4; ++dy) drawOutlineRow(screen, x, y, dy);
  screen.noteMark(x, y, pc::Mark::kEmpty);
}

void drawDotClear(pc::Screen& screen, int x, int y) {
  for (int dy = -4; dy <= 4; ++dy) {
    drawOutlineRow(screen, x, y, dy);
    const int half = kInterior[dy + 4];
    for (int dx = -half; half >= 0 && dx <= half; ++dx) screen.setPixel(x + dx, y + dy, 0);
  }
  screen.noteMark(x, y, pc::Mark::kEmpty);
}

void drawDotSolid(pc::Screen& screen, int x, int y) {
  for (int dy = -4; dy <= 4; ++dy) {
    const int half = kDotHalfWidths[dy + 4];
    for (int dx = -half; dx <= half; ++dx) screen.setPixel(x + dx, y + dy, 1);
  }
  screen.noteMark(x, y, pc::Mark::kSet);
}

void drawCursorMark(pc::Screen& screen, int x, int y, bool on) {
  const int colour = on ? 1 : 0;
  screen.setPixel(x - 1, y, colour);
  screen.setPixel(x, y, colour);
  screen.setPixel(x + 1, y, colour);
  screen.setPixel(x, y + 1, colour);
  screen.setPixel(x, y - 1, colour);
}

}  // namespace matrix
