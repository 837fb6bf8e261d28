#pragma once
// The printed look: the matrix as the print head lays it on paper, at the paper's own
// proportions, with the dots the head leaves out marked. The editor names its head mode; the
// head's pitches and rule come from the print-head library below this floor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "matrix/dot_matrix.h"
#include "pc/screen.h"
#include "printhead/print_head.h"

namespace matrix {

struct PrintedLook {
  int columns = 0;       // printed columns, left to right
  int rows = 0;          // pins, top to bottom (bit r of a column)
  int column_units = 1;  // head units from one column to the next
  int dot_units = 1;     // a dot's size: the pitch of the pins
  int passes = 1;
  int units_per_inch = 1;
  std::array<int, kGridRows> row_units{};  // each row's top below row 0
  std::array<std::uint32_t, kGridCols> designed{};
  std::array<std::uint32_t, kGridCols> printed{};
  int dropped = 0;

  // Lays the designed columns down as the head of `mode` prints them: its pitches, and the
  // printed columns with the dots its rule leaves out.
  void printBy(printhead::HeadMode mode);
  // The same by a head's geometry, for a head whose rule depends on its print mode.
  void printBy(const printhead::HeadGeometry& head);
  bool designedOn(int row, int col) const { return (designed[col] >> row & 1u) != 0; }
  bool printedOn(int row, int col) const { return (printed[col] >> row & 1u) != 0; }
};

// The matrix's dots as columns of pin bits, and the same as printed until a head says else.
PrintedLook designedLook(const DotMatrix& m, Bounds b);

// The text cells of the text look, 0-based from the picture's top left: every dot its own
// cell, at the smallest scale that keeps neighbouring rows and columns apart, with a row's
// height and a column's width in the proportions of the paper on a 4:3 display (a text cell
// is 8 by 8 pixels of 640 by 200, 2.4 times as high as wide).
struct TextLookCells {
  std::array<int, kGridCols> col{};
  std::array<int, kGridRows> row{};
  int width = 0;
  int height = 0;
};
TextLookCells textLookCells(const PrintedLook& look);

// The look's screens: the picture on the left, the pitches and the count on the right, the
// way back on the prompt line. Text: a printed dot is a full block, one the head drops a
// circle. Pixels: printed dots solid, dropped ones as rings drawn over whatever is there.
inline constexpr int kLookTextCol = 3;     // the picture's first column
inline constexpr int kLookLegendCol = 56;  // the legend's
void drawTextLook(pc::Screen& screen, const PrintedLook& look);
void drawPixelLook(pc::Screen& screen, const PrintedLook& look);

// A part of an editor's screen where the look can stay while the user edits, in text cells;
// first_row 0: the editor has none.
struct LookDock {
  int first_row = 0;
  int first_col = 0;
  int last_row = 0;
  int last_col = 0;
};
// Blanks the dock and draws the look there: a title, the picture, the count. Allocates
// nothing, since it follows every edit. A look too large for the dock shows only the count.
void drawDockedLook(pc::Screen& screen, const PrintedLook& look, const LookDock& dock);
// Blanks the dock, in text and in pixels.
void clearDock(pc::Screen& screen, const LookDock& dock);

using CountBuffer = std::array<char, 24>;
// The count line in `buffer`: "3 DOTS WILL NOT PRINT", "1 DOT WILL NOT PRINT" or "EVERY DOT
// WILL PRINT".
std::string_view droppedText(int dropped, CountBuffer& buffer);

// Everything the PC screen holds, to put back exactly after the look.
class ScreenCopy {
 public:
  explicit ScreenCopy(const pc::Screen& screen);
  void restore(pc::Screen& screen) const;

 private:
  static constexpr int kCells = pc::Screen::kRows * pc::Screen::kCols;
  bool graphics_ = false;
  int row_ = 1;
  int col_ = 1;
  std::array<std::uint8_t, kCells> text_{};
  std::array<pc::Mark, kCells> marks_{};
  std::array<std::uint8_t, pc::Screen::kWidthPx * pc::Screen::kHeightPx> pixels_{};
};

}  // namespace matrix
