/*
 * Draws single matrix dots and the cursor mark on a graphics screen and compares the lit pixels
 * with tables and counts. A dot is placed by its centre, here mostly (400, 40), and reaches 9
 * pixels to each side and 4 up and down. Dots 8 rows apart share a row of pixels, so clearing one
 * must not damage the next.
 */
#include "matrix/dots.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels litPixels(const pc::Screen& s) {
  Pixels lit;
  for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
    for (int x = 0; x < pc::Screen::kWidthPx; ++x) {
      if (s.pixel(x, y)) lit.insert({x, y});
    }
  }
  return lit;
}

Pixels ringAt400x40() {
  Pixels p;
  for (int x = 398; x <= 402; ++x) {
    p.insert({x, 36});
    p.insert({x, 44});
  }
  for (auto [x, y] : {std::pair{393, 37},
                      {407, 37},
                      {392, 38},
                      {408, 38},
                      {392, 42},
                      {408, 42},
                      {393, 43},
                      {407, 43}}) {
    p.insert({x, y});
  }
  for (int y = 39; y <= 41; ++y) {
    p.insert({391, y});
    p.insert({409, y});
  }
  return p;
}

pc::Screen graphicsScreen() {
  pc::Screen s;
  s.setGraphicsMode(true);
  return s;
}

TEST(Dots, RingIsTheTabled24Pixels) {
  pc::Screen s = graphicsScreen();
  matrix::drawDotRing(s, 400, 40);
  EXPECT_EQ(litPixels(s), ringAt400x40());
  EXPECT_EQ(litPixels(s).size(), 24u);
}

TEST(Dots, SolidIs131PixelsWithOpenCorners) {
  pc::Screen s = graphicsScreen();
  matrix::drawDotSolid(s, 400, 40);
  const Pixels lit = litPixels(s);
  // The solid dot fills the ring's outline row by row: two bars of 5 pixels, two rows of 15, two
  // of 17 and three of 19 make 10 + 30 + 34 + 57 = 131.
  EXPECT_EQ(lit.size(), 131u);
  EXPECT_FALSE(lit.count({403, 36}));
  EXPECT_FALSE(lit.count({397, 44}));
  EXPECT_TRUE(lit.count({391, 40}));
  EXPECT_TRUE(lit.count({409, 40}));
}

TEST(Dots, ClearOverASolidDotLeavesTheRing) {
  pc::Screen s = graphicsScreen();
  matrix::drawDotSolid(s, 400, 40);
  matrix::drawDotClear(s, 400, 40);
  EXPECT_EQ(litPixels(s), ringAt400x40());
}

TEST(Dots, ClearLeavesTheSharedBarsOfVerticalNeighbours) {
  pc::Screen s = graphicsScreen();
  matrix::drawDotSolid(s, 400, 32);  // the cell above; its bottom bar is row 36
  matrix::drawDotClear(s, 400, 40);
  for (int x = 398; x <= 402; ++x) EXPECT_TRUE(s.pixel(x, 36)) << x;
  EXPECT_TRUE(s.pixel(400, 35));  // the neighbour's own interior is untouched
}

TEST(Dots, CursorPlusOnAndOff) {
  pc::Screen s = graphicsScreen();
  matrix::drawCursorMark(s, 400, 40, true);
  EXPECT_EQ(litPixels(s), (Pixels{{399, 40}, {400, 40}, {401, 40}, {400, 41}, {400, 39}}));
  matrix::drawDotSolid(s, 400, 40);
  matrix::drawCursorMark(s, 400, 40, false);
  // Switching the mark off clears its 5 pixels whatever was below them, 131 - 5 = 126, so a set
  // cell has a hole in its dot until it is drawn again.
  EXPECT_EQ(litPixels(s).size(), 126u);
  EXPECT_FALSE(s.pixel(400, 40));
}

}  // namespace
