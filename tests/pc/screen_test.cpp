/*
 * Checks the cursor, scrolling and pixel rules of pc::Screen by writing to a fresh screen and
 * reading back rows, cursor and pixels. Rows and columns count from 1, pixels from 0.
 */
#include "pc/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screen, ItemThatDoesNotFitStartsOnTheNextLine) {
  pc::Screen s;
  // Columns 75 to 80 leave room for 6 characters; the item has 8, so it moves down whole and ends
  // before column 9.
  s.locate(3, 75);
  s.writeItem("ABCDEFGH");
  EXPECT_EQ(s.rowAscii(3), "");
  EXPECT_EQ(s.rowAscii(4), "ABCDEFGH");
  EXPECT_EQ(s.cursorCol(), 9);
}

TEST(Screen, FullLineContinuesBelow) {
  pc::Screen s;
  s.writeItem(std::string(80, 'x'));
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorCol(), 1);
}

TEST(Screen, EndingLineOn24Or25ScrollsRows1To24Only) {
  pc::Screen s;
  s.locate(1, 1);
  s.writeItem("TOP");
  s.locate(2, 1);
  s.writeItem("SECOND");
  s.locate(25, 1);
  s.writeItem("PROMPT");
  s.locate(24, 1);
  s.writeItem("LAST");
  // Row 1 is lost, "LAST" moves from 24 to 23, and row 25 stays put.
  s.newLine();
  EXPECT_EQ(s.rowAscii(1), "SECOND");
  EXPECT_EQ(s.rowAscii(23), "LAST");
  EXPECT_EQ(s.rowAscii(24), "");
  EXPECT_EQ(s.rowAscii(25), "PROMPT");
  EXPECT_EQ(s.cursorRow(), 24);
  s.locate(25, 1);
  s.newLine();
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.rowAscii(25), "PROMPT");
}

TEST(Screen, ClippedWriteNeverLeavesTheRow) {
  pc::Screen s;
  s.locate(25, 75);
  s.writeClipped("0123456789");
  EXPECT_EQ(s.rowAscii(25), std::string(74, ' ') + "012345");
  EXPECT_EQ(s.cursorRow(), 25);
}

TEST(Screen, MoveToColumnEndsTheLineWhenPastIt) {
  pc::Screen s;
  s.writeItem("ABCDEF");
  // The cursor stands at column 7 after six letters, so column 3 can only be reached on the next
  // row.
  s.moveToColumn(3);
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorCol(), 3);
}

TEST(Screen, GraphicsTextReplacesItsCellsPixels) {
  pc::Font8x8 font{};
  // Row 0 of the glyph is solid and row 7 has just its two outer dots.
  font['A'] = {0xFF, 0, 0, 0, 0, 0, 0, 0x81};
  pc::Screen s(&font);
  s.setGraphicsMode(true);
  s.setPixel(3, 3, 1);  // inside cell (1,1)
  s.locate(1, 1);
  s.writeItem("A");
  EXPECT_TRUE(s.pixel(0, 0));
  EXPECT_TRUE(s.pixel(7, 0));
  EXPECT_FALSE(s.pixel(3, 3));
  EXPECT_TRUE(s.pixel(0, 7));
  EXPECT_FALSE(s.pixel(1, 7));
  s.locate(1, 1);
  s.writeItem(" ");
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_FALSE(s.pixel(x, y));
  }
}

TEST(Screen, PixelsOutsideThePictureAreIgnored) {
  pc::Screen s;
  s.setGraphicsMode(true);
  s.setPixel(-1, 0, 1);
  s.setPixel(640, 199, 1);
  s.setPixel(0, 200, 1);
  // Clamping (640, 199) to the edge would have lit this pixel.
  EXPECT_FALSE(s.pixel(639, 199));
  s.setPixel(639, 199, 1);
  EXPECT_TRUE(s.pixel(639, 199));
}

}  // namespace
