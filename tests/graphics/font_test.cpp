// The generated PC font: every code has its own glyph where the PC's differ.
#include <gtest/gtest.h>

#include <map>

#include "graphics/pc_font.h"

namespace graphics_test {
namespace {

int lit(const pc::Glyph8x8& g) {
  int n = 0;
  for (std::uint8_t row : g) n += __builtin_popcount(row);
  return n;
}

TEST(PcFont, BlanksAndBlocks) {
  const pc::Font8x8& font = graphics::pcFont();
  for (int code : {0, 32, 255}) EXPECT_EQ(lit(font[code]), 0) << code;
  EXPECT_EQ(lit(font[219]), 64);                                             // full block
  EXPECT_EQ(font[223], (pc::Glyph8x8{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));  // upper half
  EXPECT_EQ(font[220], (pc::Glyph8x8{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));  // lower half
  EXPECT_EQ(font[196][4], 0xFF);  // horizontal line through the middle
  for (int y = 0; y < 8; ++y) EXPECT_EQ(font[179][y], 0x18) << y;  // vertical line
  // Code 250, the empty-cell mark of the text matrix: a small centred dot.
  EXPECT_GE(lit(font[250]), 1);
  EXPECT_LE(lit(font[250]), 4);
}

TEST(PcFont, EveryOtherCodeHasItsOwnVisibleGlyph) {
  const pc::Font8x8& font = graphics::pcFont();
  std::map<pc::Glyph8x8, int> seen;
  for (int code = 1; code < 255; ++code) {
    if (code == 32) continue;
    EXPECT_GT(lit(font[code]), 0) << code;
    const auto [it, fresh] = seen.emplace(font[code], code);
    EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " look the same";
  }
}

TEST(PcFont, ArrowsPointTheirWay) {
  const pc::Font8x8& font = graphics::pcFont();
  // 24 up, 25 down: the wide part (the head) at the top or the bottom.
  auto width = [](std::uint8_t row) { return __builtin_popcount(row); };
  int up_top = 0, up_bottom = 0, down_top = 0, down_bottom = 0;
  for (int y = 0; y < 3; ++y) {
    up_top += width(font[24][y]);
    down_top += width(font[25][y]);
  }
  for (int y = 4; y < 7; ++y) {
    up_bottom += width(font[24][y]);
    down_bottom += width(font[25][y]);
  }
  EXPECT_GT(up_top, up_bottom);
  EXPECT_GT(down_bottom, down_top);
  // 26 right, 27 left: each other's mirror image within the 7 columns that glyphs use.
  for (int y = 0; y < 8; ++y) {
    std::uint8_t mirrored = 0;
    for (int b = 0; b < 8; ++b) {
      if (font[27][y] >> b & 1) mirrored = static_cast<std::uint8_t>(mirrored | 0x80 >> b);
    }
    EXPECT_EQ(static_cast<std::uint8_t>(mirrored << 1), font[26][y]) << y;
  }
}

}  // namespace
}  // namespace graphics_test
