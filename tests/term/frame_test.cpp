#include "term/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace term {
namespace {

using pc::Mark;
using pc::Screen;

TEST(CellGlyph, GraphicsMarksShowOnlyInBlankCellsOfGraphicsMode) {
  struct Case {
    std::uint8_t code;
    Mark mark;
    bool graphics;
    bool utf8;
    wchar_t expected;
  };
  const Case cases[] = {
      {' ', Mark::kEmpty, true, true, L'\u00B7'}, {' ', Mark::kSet, true, true, L'\u2588'},
      {' ', Mark::kEmpty, true, false, L'.'},     {' ', Mark::kSet, true, false, L'#'},
      {0, Mark::kSet, true, true, L'\u2588'},     {' ', Mark::kNone, true, true, L' '},
      {'F', Mark::kSet, true, true, L'F'},        {' ', Mark::kSet, false, true, L' '},
      {250, Mark::kNone, false, true, L'\u00B7'}, {250, Mark::kNone, false, false, L'.'},
      {'*', Mark::kNone, false, false, L'*'},     {24, Mark::kNone, false, true, L'\u2191'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " mark " << int(c.mark) << " graphics "
                                    << c.graphics << " utf8 " << c.utf8);
    EXPECT_EQ(cellGlyph(c.code, c.mark, c.graphics, c.utf8), c.expected);
  }
}

TEST(BuildFrame, TextScreenCellsAndCursor) {
  Screen screen;
  screen.locate(5, 49);
  screen.writeChar(250);
  screen.writeChar('*');
  screen.locate(25, 80);
  screen.writeClipped("Z");
  screen.showTextCursor(5, 50);

  Frame frame;
  buildFrame(screen, true, frame);
  EXPECT_EQ(frame.at(5, 49), L'\u00B7');
  EXPECT_EQ(frame.at(5, 50), L'*');
  EXPECT_EQ(frame.at(5, 51), L' ');
  EXPECT_EQ(frame.at(1, 1), L' ');
  EXPECT_EQ(frame.at(25, 80), L'Z');
  EXPECT_EQ(frame.cursor_row, 5);
  EXPECT_EQ(frame.cursor_col, 50);

  buildFrame(screen, false, frame);
  EXPECT_EQ(frame.at(5, 49), L'.');
}

TEST(BuildFrame, TheUpArrowBeforeAFunctionKeyReadsAsShiftInAscii) {
  struct Case {
    const char* pc;
    bool utf8;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"\x18"
       "F1= Print",
       false, L"+F1= Print"},
      {"\x18\x19\x1a\x1b HOME", false, L"^v>< HOME"},
      {"\x18"
       "F",
       false, L"+F"},
      {"\x18"
       "f",
       false, L"^f"},
      {"\x18"
       "F1",
       true, L"\u2191F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pc);
    Screen screen;
    const std::string text = c.pc;
    // The row's last column too: the mark has nothing right of it there.
    screen.locate(3, 1);
    screen.writeClipped(text);
    screen.locate(4, 80);
    screen.writeClipped("\x18");
    Frame frame;
    buildFrame(screen, c.utf8, frame);
    const std::wstring expected = c.shown;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(frame.at(3, static_cast<int>(i) + 1), expected[i]) << i;
    }
    EXPECT_EQ(frame.at(4, 80), c.utf8 ? L'\u2191' : L'^');
  }
}

TEST(BuildFrame, GraphicsMarksAndPixelCursorLandInTheirTextCells) {
  Screen screen;
  screen.setGraphicsMode(true);
  screen.locate(1, 1);
  screen.writeRaw("NORMAL");
  // Cell centres of a matrix drawn at 11-pixel steps from (400, 40), shown two cells apart.
  screen.noteMark(400, 40, Mark::kEmpty);  // cell (6, 51), shown there
  screen.noteMark(411, 40, Mark::kSet);    // cell (6, 52), shown at 53
  screen.noteMark(422, 48, Mark::kSet);    // cell (7, 53), shown at 55
  screen.showPixelCursor(411, 40);

  Frame frame;
  buildFrame(screen, true, frame);
  EXPECT_EQ(frame.at(1, 1), L'N');
  EXPECT_EQ(frame.at(1, 6), L'L');
  EXPECT_EQ(frame.at(6, 51), L'\u00B7');
  EXPECT_EQ(frame.at(6, 52), L' ');
  EXPECT_EQ(frame.at(6, 53), L'\u2588');
  EXPECT_EQ(frame.at(7, 55), L'\u2588');
  EXPECT_EQ(frame.at(7, 53), L' ');
  EXPECT_EQ(frame.cursor_row, 6);
  EXPECT_EQ(frame.cursor_col, 53);

  // A character written over a mark replaces it.
  screen.locate(6, 52);
  screen.writeChar(' ');
  buildFrame(screen, true, frame);
  EXPECT_EQ(frame.at(6, 52), L' ');

  // The cursor at the far corner stays on the screen.
  screen.showPixelCursor(639, 199);
  buildFrame(screen, false, frame);
  EXPECT_EQ(frame.cursor_row, 25);
  EXPECT_EQ(frame.cursor_col, 80);
}

// The graphics matrix drawn as the editors draw it: cell centres 11 pixels apart across and
// 8 down from (400, 40), every dot a mark.
void drawMatrix(Screen& screen, int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      screen.noteMark(400 + 11 * c, 40 + 8 * r, c % 3 == 0 ? Mark::kSet : Mark::kEmpty);
    }
  }
}

TEST(BuildFrame, GraphicsMatrixColumnsAreEvenlySpaced) {
  struct Case {
    const char* what;
    int cols;
    int obstacle_col;  // a character on row 6 there; 0: none
    int step;          // expected distance of the marks
  };
  const Case kCases[] = {
      {"the normal editor's 11 columns", 11, 0, 2},
      {"text beside the matrix", 11, 70, 1},
      {"text further right", 11, 72, 2},
      {"17 sideways columns do not fit two apart", 17, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.setGraphicsMode(true);
    drawMatrix(screen, 8, c.cols);
    if (c.obstacle_col != 0) {
      screen.locate(6, c.obstacle_col);
      screen.writeRaw("X");
    }
    screen.showPixelCursor(400 + 11 * 4, 40 + 8 * 2);  // row 2, column 4 of the matrix
    Frame frame;
    buildFrame(screen, false, frame);
    const int first = 51;  // the cell of x = 400
    for (int row = 6; row <= 13; ++row) {
      for (int col = first; col <= first + c.step * (c.cols - 1); ++col) {
        const int k = (col - first) / c.step;
        const bool mark_here = (col - first) % c.step == 0;
        const wchar_t want = !mark_here ? L' ' : k % 3 == 0 ? L'#' : L'.';
        ASSERT_EQ(frame.at(row, col), want) << "row " << row << " col " << col;
        // A click on the mark, or on the gap right of it, is the mark's own PC cell.
        int pc_col = col;
        frame.screenCell(row, pc_col);
        EXPECT_EQ(pc_col, (400 + 11 * k) / 8 + 1) << "row " << row << " col " << col;
      }
    }
    EXPECT_EQ(frame.at(5, first), L' ');
    int beyond = 80;
    frame.screenCell(6, beyond);
    EXPECT_EQ(beyond, 80);
    if (c.obstacle_col != 0) {
      EXPECT_EQ(frame.at(6, c.obstacle_col), L'X');
    }
    EXPECT_EQ(frame.cursor_row, 8);
    EXPECT_EQ(frame.cursor_col, first + 4 * c.step);
    // Rows without marks keep their columns.
    int col = first + 3;
    frame.screenCell(20, col);
    EXPECT_EQ(col, first + 3);
  }
}

TEST(BuildFrame, TheTextModeAndASingleColumnKeepTheirCells) {
  Screen screen;
  screen.setGraphicsMode(true);
  drawMatrix(screen, 3, 1);
  Frame frame;
  buildFrame(screen, true, frame);
  EXPECT_EQ(frame.at(6, 51), L'\u2588');
  int col = 51;
  frame.screenCell(6, col);
  EXPECT_EQ(col, 51);

  Screen text;
  text.locate(6, 52);
  text.writeRaw("..");
  buildFrame(text, false, frame);
  EXPECT_EQ(frame.at(6, 52), L'.');
  EXPECT_EQ(frame.spread_rows, 0u);
  // Off the screen: left alone.
  int far = 200;
  frame.screenCell(6, far);
  EXPECT_EQ(far, 200);
}

}  // namespace
}  // namespace term
