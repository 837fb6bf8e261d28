#include "term/frame.h"

#include <gtest/gtest.h>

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

TEST(BuildFrame, GraphicsMarksAndPixelCursorLandInTheirTextCells) {
  Screen screen;
  screen.setGraphicsMode(true);
  screen.locate(1, 1);
  screen.writeRaw("NORMAL");
  // Cell centres of a matrix drawn at 11-pixel steps from (400, 40).
  screen.noteMark(400, 40, Mark::kEmpty);  // cell (6, 51)
  screen.noteMark(411, 40, Mark::kSet);    // cell (6, 52)
  screen.noteMark(422, 48, Mark::kSet);    // cell (7, 53)
  screen.showPixelCursor(411, 40);

  Frame frame;
  buildFrame(screen, true, frame);
  EXPECT_EQ(frame.at(1, 1), L'N');
  EXPECT_EQ(frame.at(1, 6), L'L');
  EXPECT_EQ(frame.at(6, 51), L'\u00B7');
  EXPECT_EQ(frame.at(6, 52), L'\u2588');
  EXPECT_EQ(frame.at(7, 53), L'\u2588');
  EXPECT_EQ(frame.at(6, 53), L' ');
  EXPECT_EQ(frame.cursor_row, 6);
  EXPECT_EQ(frame.cursor_col, 52);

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

}  // namespace
}  // namespace term
