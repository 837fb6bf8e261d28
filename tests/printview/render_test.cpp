#include "printview/render.h"

#include <gtest/gtest.h>

#include "png_read.h"
#include "printview/interpreter.h"
#include "streams.h"

namespace printview {
namespace {

using namespace test;
using test::PrintTo;

// The first print position (0, 0) lands a quarter inch in from the page's left and top edges.
constexpr int kOrigin = 180;

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
};

Extent inkExtent(const PageImage& image, int x0, int y0, int x1, int y1) {
  Extent e;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!image.ink(x, y)) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.pixels;
    }
  }
  return e;
}

TEST(Png, RoundTripKeepsSizeResolutionAndDots) {
  // Two top-pin dots 1/40 inch apart (18 pixels): round, 10 pixels wide, paper between them.
  const Paper paper = interpret(bitImage('L', Bytes{0x80, 0, 0, 0x80}), Family::kFx);
  const DecodedPng png = decodePng(encodePng(renderPage(paper, 0)));
  EXPECT_EQ(png.width, 6120u);  // 8.5 inches
  EXPECT_EQ(png.height, 365u);  // the dot's bottom plus a quarter inch
  EXPECT_EQ(png.bitDepth, 1);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
  EXPECT_EQ(png.resX, kPixelsPerMetre);
  EXPECT_EQ(png.resY, kPixelsPerMetre);

  EXPECT_TRUE(png.ink(kOrigin, kOrigin));
  EXPECT_TRUE(png.ink(kOrigin + 18, kOrigin));
  EXPECT_FALSE(png.ink(kOrigin + 9, kOrigin));
  EXPECT_FALSE(png.ink(kOrigin - 5, kOrigin - 5));  // the dot's square corner stays white
  int inked = 0;
  for (const auto& row : png.rows) {
    for (std::uint8_t v : row) inked += v == 0;
  }
  EXPECT_GT(inked, 2 * 70);  // pi * 5 * 5 = 78.5 pixels a dot
  EXPECT_LT(inked, 2 * 86);
}

struct DotCase {
  const char* name;
  Family family;
  Bytes stream;  // prints one dot at print position (0, yUnits)
  int top, bottom, left, right;
};

class DotPlacement : public ::testing::TestWithParam<DotCase> {};

TEST_P(DotPlacement, DotSizeAndSubPixelPosition) {
  const DotCase& c = GetParam();
  const PageImage image = renderPage(interpret(c.stream, c.family), 0);
  const Extent e = inkExtent(image, 0, 0, 400, image.height);
  EXPECT_EQ(e.top, c.top);
  EXPECT_EQ(e.bottom, c.bottom);
  EXPECT_EQ(e.left, c.left);
  EXPECT_EQ(e.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Dots, DotPlacement,
    ::testing::Values(
        // 1/72 inch: 10 pixels across, centred on the print position.
        DotCase{"NinePin", Family::kFx, bitImage('L', Bytes{0x80}), 175, 184, 175, 184},
        // 1/216 inch lower is 3 1/3 pixels lower, not 3.
        DotCase{"OneTwoHundredSixteenth", Family::kFx,
                Bytes{ESC, '3', 1, LF} << bitImage('L', Bytes{0x80}), 178, 187, 175, 184},
        // ESC Z column 1 is 1/240 inch = 3 pixels to the right.
        DotCase{"QuadDensityColumn", Family::kFx, bitImage('Z', Bytes{0, 0x80}), 175, 184, 178,
                187},
        // The LQ-1500's pins are 1/180 inch: 4 pixels across.
        DotCase{"TwentyFourPin", Family::kLq1500, Bytes{ESC, '*', 39, 1, 0, 0x80, 0, 0}, 178, 181,
                178, 181}),
    CaseName());

TEST(Pages, FullPagesThenACroppedLastOne) {
  Bytes s = bitImage('L', Bytes{0x80});
  s << Bytes{'\f'} << bitImage('L', Bytes{0x01});
  const Paper paper = interpret(s, Family::kFx);
  ASSERT_EQ(pageCount(paper), 2);
  const PageImage first = renderPage(paper, 0);
  const PageImage second = renderPage(paper, 1);
  EXPECT_EQ(first.height, 7920);  // 11 inches
  EXPECT_TRUE(first.ink(kOrigin, kOrigin));
  // Pin 8 of the first line on page two: 7/72 inch below the top-of-form line.
  EXPECT_TRUE(second.ink(kOrigin, kOrigin + 70));
  EXPECT_FALSE(second.ink(kOrigin, kOrigin));
  EXPECT_EQ(second.height, kOrigin + 70 + 5 + 180);
}

TEST(Pages, BlankPaperStillGivesAPicture) {
  const PageImage image = renderPage(interpret(Bytes{CR, LF}, Family::kFx), 0);
  EXPECT_EQ(image.height, 360);
  EXPECT_EQ(inkExtent(image, 0, 0, image.width, image.height).pixels, 0);
}

}  // namespace
}  // namespace printview
