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

Bytes lineFeeds(int n) {
  return Bytes(static_cast<std::size_t>(n), LF);
}

TEST(Png, RoundTripKeepsSizeResolutionAndDots) {
  // Two top-pin dots 1/40 inch apart (18 pixels): round, 10 pixels wide, paper between them.
  const Paper paper = interpret(bitImage('L', Bytes{0x80, 0, 0, 0x80}), Family::kFx);
  const DecodedPng png = decodePng(encodePng(renderPage(paper, 0)));
  EXPECT_EQ(png.width, 6120u);  // 8.5 inches
  EXPECT_EQ(png.height, 365u);  // the dot's bottom plus a quarter inch
  EXPECT_EQ(png.bit_depth, 1);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
  EXPECT_EQ(png.res_x, kPixelsPerMetre);
  EXPECT_EQ(png.res_y, kPixelsPerMetre);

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

TEST(Pages, ALineAcrossTheEdgeOfAPageLandsOnBoth) {
  // The LQ head's top pin 10 pins above the end of page 1: pins 1-10 print on page 1 and the
  // rest at the top of page 2, column after column.
  Bytes s{ESC, '3', 180};
  for (int i = 0; i < 10; ++i) s << Bytes{LF};
  s << Bytes{ESC, 'J', 125, ESC, '*', 39, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Paper paper = interpret(s, Family::kLq1500);
  ASSERT_TRUE(paper.errors.empty());
  const std::vector<PageImage> pages = renderPages(paper);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].height, 7920);
  for (int column : {kOrigin, kOrigin + 2}) {
    EXPECT_TRUE(pages[0].ink(column, 7916));  // pin 10, 3 1/3 pixels above the edge
    EXPECT_TRUE(pages[1].ink(column, 0));     // pin 11 on the edge
    EXPECT_TRUE(pages[1].ink(column, 52));    // pin 24
    EXPECT_FALSE(pages[1].ink(column, 55));
  }
  EXPECT_EQ(pages[1].height, 52 + 2 + 180);
  // Drawing one page alone draws it the same.
  for (int p = 0; p < 2; ++p) EXPECT_EQ(renderPage(paper, p).bits, pages[p].bits) << p;
}

TEST(Pages, BlankPagesBetweenPrintedOnesAreFullPages) {
  Bytes s = bitImage('L', Bytes{0x80});
  s << Bytes{'\f', '\f'} << bitImage('L', Bytes{0x80}) << Bytes{'\f', '\f'};
  const std::vector<PageImage> pages = renderPages(interpret(s, Family::kFx));
  ASSERT_EQ(pages.size(), 3u);  // the blank paper after the last dot makes no page
  EXPECT_EQ(pages[1].height, 7920);
  EXPECT_EQ(inkExtent(pages[1], 0, 0, pages[1].width, pages[1].height).pixels, 0);
  EXPECT_TRUE(pages[2].ink(kOrigin, kOrigin));
}

// Streams whose dots were lost at a page break: each dot of the paper must be ink on its own
// page, whatever the paper did between the pages drawn.
struct PageBreakCase {
  const char* name;
  Family family;
  Bytes stream;
};

class DotsReachTheirPage : public ::testing::TestWithParam<PageBreakCase> {};

TEST_P(DotsReachTheirPage, AtAnyResolution) {
  const PageBreakCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family);
  ASSERT_TRUE(paper.errors.empty());
  ASSERT_FALSE(paper.dots.empty());
  for (int dpi : {72, 720}) {
    std::vector<PageImage> pages;
    PageRasteriser rasteriser(paper.dot_diameter, dpi, [&](int page, const PageImage& image, bool) {
      ASSERT_EQ(page, static_cast<int>(pages.size()));
      pages.push_back(image);
    });
    rasteriser.setForms(paper.forms);
    for (const Dot& d : paper.dots) rasteriser.dot(d.x, d.y);
    rasteriser.finish();
    EXPECT_EQ(rasteriser.misplacedDots(), 0u) << dpi;
    ASSERT_EQ(static_cast<int>(pages.size()), pageCount(paper)) << dpi;
    int missing = 0;
    for (const Dot& d : paper.dots) {
      const int page = paper.forms.pageOf(d.y);
      const std::int64_t down = d.y - paper.forms.pageTop(page);
      const PageImage& image = pages[static_cast<std::size_t>(page)];
      const auto px = static_cast<int>((d.x + kLeftMargin) * dpi / kUnitsPerInch);
      const auto py = static_cast<int>(down * dpi / kUnitsPerInch);
      if (py >= image.height || !image.ink(px, py)) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << paper.dots.size() << " dots at " << dpi << " dpi";
  }
  // As a stream that comes is drawn: the forms are cut as the printer sets them, and the
  // pages are still the paper's.
  PageRasteriser streamed(paper.dot_diameter, 72, [](int, const PageImage&, bool) {});
  (void)interpret(std::span<const std::uint8_t>(c.stream), c.family, streamed);
  streamed.finish();
  EXPECT_EQ(streamed.misplacedDots(), 0u);
  EXPECT_EQ(streamed.pages(), pageCount(paper));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DotsReachTheirPage,
    ::testing::Values(
        // The head's top pin near the end of page 2, the underscore's low dots first, on page 3.
        PageBreakCase{"TextTwoPagesDown", Family::kFx, lineFeeds(130) << "_HELLO WORLD"},
        // The same in its fewest bytes (a fuzzer seed): two forms of 65 lines.
        PageBreakCase{"TextAfterTwoForms", Family::kFx, Bytes{ESC, 'C', 65, '\f', '\f'} << "_H"},
        PageBreakCase{"ProprinterTextAfterTwoForms", Family::kProprinter,
                      Bytes{ESC, 'C', 65, '\f', '\f'} << "_H"},
        // The same with a download character whose first column is its lowest pin, after two
        // form feeds of 65 lines.
        PageBreakCase{"DownloadCharacterAfterFormFeeds", Family::kFx,
                      fxDefine('A', 0x8B, {0x01, 0, 0x80, 0, 0x7E, 0, 0x81, 0, 0xFF, 0, 0x07})
                          << Bytes{ESC, '%', 1, 0, ESC, 'C', 65, '\f', '\f', 'A'}},
        // After a printed page and blank ones, on the LQ's 24 pins.
        PageBreakCase{"LqAfterAPrintedPage", Family::kLq1500,
                      Bytes{ESC, '*', 39, 1, 0, 0x80, 0, 0, '\f', '\f', ESC, '3', 180}
                          << lineFeeds(10)
                          << Bytes{ESC, 'J', 125, ESC, '*', 39, 1, 0, 0, 0, 0x01, 'X'}},
        // A form set while a pin below the head has reached the next sheet (a fuzzer's input):
        // the dots already there stay on it.
        PageBreakCase{
            "FormSetAfterALowPinReachedTheNextSheet", Family::kLq1500,
            Bytes{0x02, 0xff, 0xff, 0x1b, 0x0b, 0x1b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b,
                  0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0xff, 0xff, 0xff, 0x7e, 0xd3, 0xd3,
                  0xd3, 0xd3, 0x2a, 0x27, 0x48, 0x00, 0x01, 0x1b, 0x43, 0x0b, 0x0b, 0x0b, 0x0b,
                  0x0b, 0x0b, 0x2b, 0x0b, 0x0b, 0x0b, 0x0b, 0xff, 0xff, 0x7e, 0xd3, 0xd3, 0xd3,
                  0xd3, 0x00, 0x00, 0x00, 0x3e, 0x01, 0x1b, 0x43, 0x41, 0x0c, 0x95}},
        // Many pages down from the first line.
        PageBreakCase{"ProprinterTenPagesDown", Family::kProprinter,
                      Bytes{'A', CR} << lineFeeds(66 * 10 - 2) << "_A"}),
    CaseName());

// Each form is a page: its length the one ESC C (or ESC @, or the Proprinter's ESC 4) leaves;
// the page holding the line where the length is set ends a quarter inch above the next top of
// form. Heights at 720 dots per inch; each page but the last is whole.
struct FormCase {
  const char* name;
  Family family;
  Bytes stream;
  std::vector<int> heights;  // the pages before the last
  int marker_y;              // the last page's first ink row
};

class FormPages : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormPages, AreTheFormsTheStreamSets) {
  const FormCase& c = GetParam();
  Bytes s = c.stream;
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty());
  const std::vector<PageImage> pages = renderPages(paper);
  ASSERT_EQ(pages.size(), c.heights.size() + 1);
  ASSERT_EQ(pageCount(paper), static_cast<int>(pages.size()));
  for (std::size_t i = 0; i < c.heights.size(); ++i) {
    EXPECT_EQ(pages[i].height, c.heights[i]) << "page " << i + 1;
    // One page alone is drawn the same.
    EXPECT_EQ(renderPage(paper, static_cast<int>(i)).bits, pages[i].bits) << i;
  }
  const PageImage& last = pages.back();
  const int radius = c.family == Family::kLq1500 ? 2 : 5;
  EXPECT_EQ(inkExtent(last, 0, 0, last.width, last.height).top, c.marker_y - radius);
}

constexpr int kInchPx = 720;
constexpr int kLinePx = 120;  // 1/6 inch

INSTANTIATE_TEST_SUITE_P(
    Length, FormPages,
    ::testing::Values(
        FormCase{"ElevenInches", Family::kFx, Bytes{'\f'}, {11 * kInchPx}, kOrigin},
        FormCase{"Inches", Family::kFx, Bytes{ESC, 'C', 0, 3, '\f'}, {3 * kInchPx}, kOrigin},
        FormCase{"Lines", Family::kFx, Bytes{ESC, 'C', 22, '\f'}, {22 * kLinePx}, kOrigin},
        FormCase{"EveryForm",
                 Family::kFx,
                 Bytes{ESC, 'C', 0, 2, '\f', '\f', LF},
                 {2 * kInchPx, 2 * kInchPx},
                 kOrigin + kLinePx},
        // Two lines down the first sheet: it runs to a quarter inch above the next top of form.
        FormCase{"SetPartWayDown",
                 Family::kFx,
                 Bytes{LF, LF, ESC, 'C', 0, 2, '\f', '\f'},
                 {2 * kLinePx + 2 * kInchPx, 2 * kInchPx},
                 kOrigin},
        FormCase{"ResetToElevenInches",
                 Family::kFx,
                 Bytes{ESC, 'C', 0, 2, '\f', ESC, '@', '\f'},
                 {2 * kInchPx, 11 * kInchPx},
                 kOrigin},
        FormCase{"LqInches", Family::kLq1500, Bytes{ESC, 'C', 0, 4, '\f'}, {4 * kInchPx}, kOrigin},
        // A form longer than a sheet set on the third: that page runs on past 11 inches, and a
        // line 15 inches down it is still on it (a fuzzer found it counted a page further).
        FormCase{"ALongFormRunsPastElevenInches",
                 Family::kFx,
                 Bytes{'\f', '\f', ESC, 'C', 0, 22} << lineFeeds(90),
                 {11 * kInchPx, 11 * kInchPx},
                 kOrigin + 90 * kLinePx},
        FormCase{"ProprinterInches",
                 Family::kProprinter,
                 Bytes{ESC, 'C', 0, 30, '\f'},
                 {30 * kInchPx},
                 kOrigin},
        FormCase{"ProprinterTopOfFormHere",
                 Family::kProprinter,
                 Bytes{LF, ESC, '4', '\f'},
                 {kLinePx + 11 * kInchPx},
                 kOrigin},
        // Line feeds run over the end of a short form onto the next sheet.
        FormCase{"LinesRunOntoTheNextForm",
                 Family::kFx,
                 Bytes{ESC, 'C', 6} << lineFeeds(7),
                 {6 * kLinePx},
                 kOrigin + kLinePx}),
    CaseName());

TEST(Resolution, DotsKeepTheirSizeInInches) {
  // 1440 dots per inch: the origin at 360 pixels, a 1/72 inch dot 20 pixels across.
  const Paper paper = interpret(bitImage('L', Bytes{0x80}), Family::kFx);
  const PageImage fine = renderPage(paper, 0, 1440);
  EXPECT_EQ(fine.width, 12240);
  const Extent e = inkExtent(fine, 0, 0, 800, fine.height);
  EXPECT_EQ(e.left, 350);
  EXPECT_EQ(e.right, 369);
  EXPECT_EQ(e.top, 350);
  EXPECT_EQ(e.bottom, 369);
  // 300 dots per inch does not divide the printers' pitches: the dot is still round and whole.
  const PageImage odd = renderPage(paper, 0, 300);
  const Extent o = inkExtent(odd, 0, 0, 300, odd.height);
  EXPECT_EQ(o.right - o.left, o.bottom - o.top);
  EXPECT_GE(o.pixels, 9);  // pi * 2.08 * 2.08 = 13.6
  EXPECT_LE(o.pixels, 21);
}

}  // namespace
}  // namespace printview
