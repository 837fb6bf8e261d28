#include "matrix/print_look.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "textio/dialog.h"
#include "textio/forms.h"

namespace matrix {
namespace {

// A PC pixel of 640 by 200 on a 4:3 display is (3/200) / (4/640) = 2.4 times as high as
// wide; kept as 12/5 so that the text scale stays exact.
constexpr int kPixelHigh = 12;
constexpr int kPixelWide = 5;

constexpr std::uint8_t kPrintedCode = 219;  // full block
constexpr std::uint8_t kDroppedCode = 9;    // white circle

// The smallest distance between two neighbouring rows, in head units.
int smallestRowGap(const PrintedLook& look) {
  int gap = look.dot_units;
  for (int r = 1; r < look.rows; ++r)
    gap = std::min(gap, look.row_units[r] - look.row_units[r - 1]);
  return std::max(gap, 1);
}

void writeAt(pc::Screen& screen, int row, int col, std::string_view text) {
  screen.locate(row, col);
  screen.writeClipped(text);
}

std::string pitchText(int units_per_inch, int units) {
  return "1/" + std::to_string(units > 0 ? units_per_inch / units : 0) + " INCH";
}

void drawLegend(pc::Screen& screen, const PrintedLook& look) {
  const int c = kLookLegendCol;
  writeAt(screen, 2, c, "AS PRINTED");
  writeAt(screen, 4, c, "COLUMNS " + pitchText(look.units_per_inch, look.column_units));
  const int row_pitch = look.passes > 0 ? look.dot_units / look.passes : look.dot_units;
  writeAt(screen, 5, c, "ROWS    " + pitchText(look.units_per_inch, row_pitch));
  if (look.passes > 1) writeAt(screen, 6, c, "IN " + std::to_string(look.passes) + " PASSES");
  const char printed[] = {static_cast<char>(kPrintedCode), ' ', 'P', 'R', 'I', 'N', 'T', 'S'};
  writeAt(screen, 8, c, std::string_view(printed, sizeof printed));
  writeAt(screen, 9, c, std::string(1, static_cast<char>(kDroppedCode)) + " WILL NOT PRINT");
  CountBuffer count;
  writeAt(screen, 11, c, droppedText(look.dropped, count));
  writeAt(screen, textio::kPromptRow, 1, "HIT ANY KEY TO RETURN");
}

}  // namespace

void PrintedLook::printBy(printhead::HeadMode mode) {
  printBy(printhead::headGeometry(mode));
}

void PrintedLook::printBy(const printhead::HeadGeometry& head) {
  units_per_inch = printhead::kHeadUnitsPerInch;
  column_units = head.column_units;
  dot_units = head.pin_units;
  passes = head.passes;
  for (int r = 0; r < kGridRows; ++r) row_units[r] = head.rowUnits(r);
  const auto n = static_cast<std::size_t>(columns);
  dropped = printhead::printColumns(head, std::span<const std::uint32_t>(designed.data(), n),
                                    std::span<std::uint32_t>(printed.data(), n));
}

PrintedLook designedLook(const DotMatrix& m, Bounds b) {
  PrintedLook look;
  look.columns = b.last_col + 1;
  look.rows = b.last_row + 1;
  for (int c = 0; c < look.columns; ++c) {
    for (int r = 0; r < look.rows; ++r) {
      if (m.on(r, c)) look.designed[c] |= 1u << r;
    }
  }
  look.printed = look.designed;
  return look;
}

std::string_view droppedText(int dropped, CountBuffer& buffer) {
  if (dropped == 0) return "EVERY DOT WILL PRINT";
  static constexpr std::string_view kWillNot = " WILL NOT PRINT";
  const int count = std::clamp(dropped, 0, 999);
  char* end = std::to_chars(buffer.data(), buffer.data() + 4, count).ptr;
  *end++ = ' ';
  const std::string_view noun = textio::countNoun(count, "DOT", "DOTS");
  end = std::copy(noun.begin(), noun.end(), end);
  end = std::copy(kWillNot.begin(), kWillNot.end(), end);
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

TextLookCells textLookCells(const PrintedLook& look) {
  // Cells per head unit across, as num / den: one column a cell at least, and one row a
  // cell at least, a row being kPixelHigh / kPixelWide of a column's width per unit.
  const int gap = smallestRowGap(look);
  const int cu = std::max(look.column_units, 1);
  long num = 1;
  long den = cu;
  if (kPixelWide * gap < kPixelHigh * cu) {
    num = kPixelHigh;
    den = static_cast<long>(kPixelWide) * gap;
  }
  const auto rounded = [](long n, long d) { return static_cast<int>((2 * n + d) / (2 * d)); };
  TextLookCells cells;
  for (int c = 0; c < look.columns; ++c) {
    cells.col[c] = rounded(static_cast<long>(c) * cu * num, den);
    cells.width = cells.col[c] + 1;
  }
  for (int r = 0; r < look.rows; ++r) {
    cells.row[r] =
        rounded(static_cast<long>(look.row_units[r]) * num * kPixelWide, den * kPixelHigh);
    cells.height = cells.row[r] + 1;
  }
  return cells;
}

void drawTextLook(pc::Screen& screen, const PrintedLook& look) {
  screen.clear();
  const TextLookCells cells = textLookCells(look);
  const int top = 1 + std::max(0, (pc::Screen::kScrollRows - cells.height) / 2);
  for (int c = 0; c < look.columns; ++c) {
    for (int r = 0; r < look.rows; ++r) {
      if (!look.designedOn(r, c)) continue;
      screen.locate(top + cells.row[r], kLookTextCol + cells.col[c]);
      const char code = static_cast<char>(look.printedOn(r, c) ? kPrintedCode : kDroppedCode);
      screen.writeClipped(std::string_view(&code, 1));
    }
  }
  drawLegend(screen, look);
}

namespace {

// The picture in pixels, as large as fits the box of kBoxW by kBoxH pixels from
// (kBoxX, kBoxY), centred in it. With `marks`, each dot also leaves its mark for a terminal
// without pixels; beside the matrix they would join its marks, which the text rendition
// spaces evenly, so the docked look leaves none.
void drawPixelPicture(pc::Screen& screen, const PrintedLook& look, int kBoxX, int kBoxY, int kBoxW,
                      int kBoxH, bool marks) {
  const int d = std::max(look.dot_units, 1);
  const int width_units = std::max(look.columns - 1, 0) * look.column_units + d;
  const int height_units = (look.rows > 0 ? look.row_units[look.rows - 1] : 0) + d;
  // Pixels per head unit across, and down (a pixel being 2.4 times as high as wide).
  const double across =
      std::min(static_cast<double>(kBoxW) / width_units,
               static_cast<double>(kBoxH) * kPixelHigh / kPixelWide / height_units);
  const double down = across * kPixelWide / kPixelHigh;
  const double x0 = kBoxX + (kBoxW - width_units * across) / 2;
  const double y0 = kBoxY + (kBoxH - height_units * down) / 2;
  const double rx = d * across / 2;
  const double ry = d * down / 2;
  // A ring one pixel thick top and bottom, as thick to the eye at the sides.
  const double inner = ry > 1 ? ((ry - 1) / ry) * ((ry - 1) / ry) : 0;
  const auto eachPixel = [&](int r, int c, auto&& plot) {
    const double cx = x0 + (c * look.column_units + d / 2.0) * across;
    const double cy = y0 + (look.row_units[r] + d / 2.0) * down;
    const int xa = static_cast<int>(std::floor(cx - rx));
    const int xb = static_cast<int>(std::ceil(cx + rx));
    const int ya = static_cast<int>(std::floor(cy - ry));
    const int yb = static_cast<int>(std::ceil(cy + ry));
    for (int y = ya; y <= yb; ++y) {
      for (int x = xa; x <= xb; ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        const double q = dx * dx + dy * dy;
        if (q <= 1) plot(x, y, q);
      }
    }
    return std::pair<int, int>(static_cast<int>(cx), static_cast<int>(cy));
  };
  for (int c = 0; c < look.columns; ++c) {
    for (int r = 0; r < look.rows; ++r) {
      if (!look.printedOn(r, c)) continue;
      const auto [x, y] =
          eachPixel(r, c, [&](int px, int py, double) { screen.setPixel(px, py, 1); });
      if (marks) screen.noteMark(x, y, pc::Mark::kSet);
    }
  }
  // Rings after the ink, drawn against what is under them, so a dropped dot shows where it
  // would have overlapped its printed neighbours.
  for (int c = 0; c < look.columns; ++c) {
    for (int r = 0; r < look.rows; ++r) {
      if (!look.designedOn(r, c) || look.printedOn(r, c)) continue;
      const auto [x, y] = eachPixel(r, c, [&](int px, int py, double q) {
        if (q > inner) screen.setPixel(px, py, screen.pixel(px, py) ? 0 : 1);
      });
      if (marks) screen.noteMark(x, y, pc::Mark::kEmpty);
    }
  }
}

constexpr int kCell = pc::Screen::kCellPx;

}  // namespace

void drawPixelLook(pc::Screen& screen, const PrintedLook& look) {
  screen.setGraphicsMode(true);
  drawLegend(screen, look);
  // Rows 2-24 left of the legend.
  drawPixelPicture(screen, look, kCell, kCell, (kLookLegendCol - 2) * kCell - kCell,
                   (pc::Screen::kScrollRows - 1) * kCell, true);
}

void clearDock(pc::Screen& screen, const LookDock& dock) {
  // In the graphics mode a blank cell is blank pixels too.
  for (int row = dock.first_row; row <= dock.last_row; ++row) {
    screen.locate(row, dock.first_col);
    screen.writeBlanksClipped(dock.last_col - dock.first_col + 1);
  }
}

void drawDockedLook(pc::Screen& screen, const PrintedLook& look, const LookDock& dock) {
  clearDock(screen, dock);
  writeAt(screen, dock.first_row, dock.first_col, "AS PRINTED:");
  CountBuffer count;
  writeAt(screen, dock.last_row, dock.first_col, droppedText(look.dropped, count));
  // Between the title and the count, a row of room on each side.
  const int top = dock.first_row + 1;
  const int rows = dock.last_row - 1 - top;
  const int cols = dock.last_col - dock.first_col;
  if (screen.graphicsMode()) {
    drawPixelPicture(screen, look, dock.first_col * kCell, top * kCell, cols * kCell, rows * kCell,
                     false);
    return;
  }
  const TextLookCells cells = textLookCells(look);
  if (cells.height > rows || cells.width > cols) return;
  for (int c = 0; c < look.columns; ++c) {
    for (int r = 0; r < look.rows; ++r) {
      if (!look.designedOn(r, c)) continue;
      screen.locate(top + cells.row[r], dock.first_col + 1 + cells.col[c]);
      const char code = static_cast<char>(look.printedOn(r, c) ? kPrintedCode : kDroppedCode);
      screen.writeClipped(std::string_view(&code, 1));
    }
  }
}

ScreenCopy::ScreenCopy(const pc::Screen& screen)
    : graphics_(screen.graphicsMode()), row_(screen.cursorRow()), col_(screen.cursorCol()) {
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    for (int col = 1; col <= pc::Screen::kCols; ++col) {
      const int i = (row - 1) * pc::Screen::kCols + col - 1;
      text_[i] = screen.charAt(row, col);
      marks_[i] = screen.markAtCell(row, col);
    }
  }
  if (!graphics_) return;
  for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
    for (int x = 0; x < pc::Screen::kWidthPx; ++x) {
      pixels_[y * pc::Screen::kWidthPx + x] = screen.pixel(x, y) ? 1 : 0;
    }
  }
}

void ScreenCopy::restore(pc::Screen& screen) const {
  // Through the screen's own writes, so every frontend sees every cell and band change.
  screen.setGraphicsMode(graphics_);
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    for (int col = 1; col <= pc::Screen::kCols; ++col) {
      const char code = static_cast<char>(text_[(row - 1) * pc::Screen::kCols + col - 1]);
      if (code == ' ') continue;
      screen.locate(row, col);
      screen.writeClipped(std::string_view(&code, 1));
    }
  }
  if (graphics_) {
    for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
      for (int x = 0; x < pc::Screen::kWidthPx; ++x) {
        const bool on = pixels_[y * pc::Screen::kWidthPx + x] != 0;
        if (screen.pixel(x, y) != on) screen.setPixel(x, y, on ? 1 : 0);
      }
    }
  }
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    for (int col = 1; col <= pc::Screen::kCols; ++col) {
      const pc::Mark mark = marks_[(row - 1) * pc::Screen::kCols + col - 1];
      if (mark != pc::Mark::kNone) {
        screen.noteMark((col - 1) * pc::Screen::kCellPx, (row - 1) * pc::Screen::kCellPx, mark);
      }
    }
  }
  screen.locate(row_, col_);
}

}  // namespace matrix
