// The printed look of each editor: the screens it shows in text and in pixels, laid out by
// the editor's own print head, and the editor's screen put back whole afterwards.
#include "matrix/print_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_pc.h"
#include "lq/lq_editor.h"
#include "normal/normal_editor.h"
#include "sideways/sideways_editor.h"
#include "twopass/twopass_editor.h"

namespace {

using Dots = std::vector<std::pair<int, int>>;  // (row, column)

constexpr std::uint8_t kCtrlL = 12;

// Draws `dots` into the editor's matrix on its drawn screen.
void design(matrix::Editor& e, const Dots& dots) {
  e.drawEditorScreen();
  e.eraseMatrix();
  for (auto [r, c] : dots) e.matrix().set(r, c, true);
  e.drawMatrix();
}

// Runs the editing loop over the queued keys.
void run(matrix::Editor& e) {
  ASSERT_TRUE(fake::runUntilKeysRunOut([&] { e.run(); }));
}

// The picture part of the text look, from its first drawn row to its last: a printed dot
// as "#", a dropped one as "o".
std::string picture(const pc::Screen& s) {
  std::vector<std::string> rows;
  for (int row = 1; row <= pc::Screen::kScrollRows; ++row) {
    std::string text;
    for (int col = 1; col < matrix::kLookLegendCol; ++col) {
      const std::uint8_t code = s.charAt(row, col);
      text += code == 219 ? '#' : code == 9 ? 'o' : static_cast<char>(code);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::string joined;
  for (std::size_t i = first; i < rows.size(); ++i) joined += rows[i] + "\n";
  return joined;
}

struct EditorCase {
  const char* what;
  std::function<std::unique_ptr<matrix::Editor>(pc::Machine&)> make;
  Dots dots;
  std::string picture;
  std::string count;
  std::string columns;
  std::string rows;
};

TEST(PrintedLook, TextScreensOfEveryEditor) {
  const auto normal = [](normal::PrinterKind kind) {
    return
        [kind](pc::Machine& m) { return std::make_unique<normal::NormalEditor>(m, false, kind); };
  };
  const auto lq = [](lq::FontType type) {
    return [type](pc::Machine& m) { return std::make_unique<lq::LqEditor>(m, type); };
  };
  // A run of three in the top row and a short column under its end: the head fires every
  // other dot of a run, and columns 1/120 inch apart are narrower than rows 1/72 inch high.
  const Dots corner = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};
  const EditorCase cases[] = {
      {"FX download", normal(normal::PrinterKind::kFx), corner,
       "  #o #\n"
       "     #\n"
       "     #\n",
       "1 DOT WILL NOT PRINT", "COLUMNS 1/120 INCH", "ROWS    1/72 INCH"},
      {"Proprinter download drops them in draft too",
       normal(normal::PrinterKind::kProprinter),
       {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
       "  #o #o #\n",
       "2 DOTS WILL NOT PRINT",
       "COLUMNS 1/120 INCH",
       "ROWS    1/72 INCH"},
      {"sideways bit image drops nothing",
       [](pc::Machine& m) { return std::make_unique<sideways::SidewaysEditor>(m, false, 1); },
       corner,
       "  ## #\n"
       "     #\n"
       "     #\n",
       "EVERY DOT WILL PRINT", "COLUMNS 1/120 INCH", "ROWS    1/72 INCH"},
      // The second pass lies 1/216 inch under the first, the next pin 1/72 inch under that.
      {"two passes interleaved",
       [](pc::Machine& m) { return std::make_unique<twopass::TwoPassEditor>(m); },
       {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}, {3, 3}},
       "  # o #\n"
       "  # o\n"
       "\n"
       "  #\n"
       "        #\n",
       "2 DOTS WILL NOT PRINT",
       "COLUMNS 1/240 INCH",
       "ROWS    1/144 INCH"},
      {"LQ letter quality, 24 pins 1/180 inch",
       lq(lq::FontType::kLetterQuality),
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {23, 0}},
       "  #o# o\n" + std::string(22, '\n') + "  #\n",
       "2 DOTS WILL NOT PRINT",
       "COLUMNS 1/360 INCH",
       "ROWS    1/180 INCH"},
      {"LQ draft",
       lq(lq::FontType::kDraft),
       {{0, 0}, {0, 1}, {1, 1}},
       "  #   o\n"
       "      #\n",
       "1 DOT WILL NOT PRINT",
       "COLUMNS 1/120 INCH",
       "ROWS    1/180 INCH"},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Pc pc;
    const std::unique_ptr<matrix::Editor> e = c.make(pc.machine);
    design(*e, c.dots);
    pc.type(std::string(1, static_cast<char>(kCtrlL)));
    run(*e);
    EXPECT_EQ(picture(pc.screen), c.picture);
    EXPECT_EQ(pc.row(4).substr(matrix::kLookLegendCol - 1), c.columns);
    EXPECT_EQ(pc.row(5).substr(matrix::kLookLegendCol - 1), c.rows);
    EXPECT_EQ(pc.row(11).substr(matrix::kLookLegendCol - 1), c.count);
    EXPECT_EQ(pc.row(25), "HIT ANY KEY TO RETURN");
  }
}

TEST(PrintedLook, TheWholeMatrixFitsTheScreenInEveryEditor) {
  // Every row and column apart from its neighbours and inside the picture's part of the
  // screen, even the 24 rows of the LQ and the uneven rows of two passes.
  const std::function<std::unique_ptr<matrix::Editor>(pc::Machine&)> makers[] = {
      [](pc::Machine& m) { return std::make_unique<twopass::TwoPassEditor>(m); },
      [](pc::Machine& m) { return std::make_unique<lq::LqEditor>(m, lq::FontType::kDraft); },
      [](pc::Machine& m) { return std::make_unique<lq::LqEditor>(m, lq::FontType::kProportional); },
      [](pc::Machine& m) { return std::make_unique<sideways::SidewaysEditor>(m, false, 7); },
  };
  for (const auto& make : makers) {
    fake::Pc pc;
    const std::unique_ptr<matrix::Editor> e = make(pc.machine);
    Dots all;
    for (int r = 0; r <= e->state().last_row; ++r) {
      for (int c = 0; c <= e->state().last_col; ++c) all.push_back({r, c});
    }
    design(*e, all);
    pc.type(std::string(1, static_cast<char>(kCtrlL)));
    run(*e);
    int marks = 0;
    for (int row = 1; row <= pc::Screen::kScrollRows; ++row) {
      for (int col = 1; col < matrix::kLookLegendCol; ++col) {
        const std::uint8_t code = pc.screen.charAt(row, col);
        if (code == 219 || code == 9) ++marks;
      }
    }
    EXPECT_EQ(marks, static_cast<int>(all.size()))
        << "rows " << e->state().last_row + 1 << ", columns " << e->state().last_col + 1;
  }
}

struct ScreenState {
  std::vector<std::string> rows;
  std::vector<pc::Mark> marks;
  std::vector<bool> pixels;
  bool graphics = false;
  bool operator==(const ScreenState&) const = default;
};

ScreenState stateOf(const pc::Screen& s) {
  ScreenState st;
  st.graphics = s.graphicsMode();
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    st.rows.push_back(s.rowText(row));
    for (int col = 1; col <= pc::Screen::kCols; ++col) st.marks.push_back(s.markAtCell(row, col));
  }
  for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
    for (int x = 0; x < pc::Screen::kWidthPx; ++x) st.pixels.push_back(s.pixel(x, y));
  }
  return st;
}

TEST(PrintedLook, AnyKeyPutsTheEditorScreenBackAsItWas) {
  for (const bool graphics : {false, true}) {
    SCOPED_TRACE(graphics ? "graphics" : "text");
    fake::Pc pc;
    normal::NormalEditor e(pc.machine, graphics, normal::PrinterKind::kFx);
    design(e, {{0, 0}, {0, 1}, {4, 7}});
    // A message left on the prompt line must come back too.
    e.dialog().say("SOME MESSAGE");
    const ScreenState before = stateOf(pc.screen);
    const matrix::Snapshot drawing = e.matrix().snapshot();
    // Insert leaves the look and does nothing else; the Esc form shows it again.
    pc.type(std::string(1, static_cast<char>(kCtrlL))).key(pc::keys::kInsert);
    pc.console.keys.push_back(pc::Key::withAlt(pc::Key::ordinary('l')));
    pc.type("q");
    run(e);
    EXPECT_TRUE(stateOf(pc.screen) == before);
    EXPECT_EQ(e.matrix().snapshot(), drawing);
  }
}

// The extent of the ink in PC pixels [y_from, y_to), left of the legend.
struct Extent {
  int x0 = 640, x1 = -1, y0 = 200, y1 = -1;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  double cx() const { return (x0 + x1) / 2.0; }
  double cy() const { return (y0 + y1) / 2.0; }
};
Extent inkBetween(const pc::Screen& s, int y_from, int y_to) {
  Extent e;
  for (int y = y_from; y < y_to; ++y) {
    for (int x = 0; x < (matrix::kLookLegendCol - 1) * pc::Screen::kCellPx; ++x) {
      if (!s.pixel(x, y)) continue;
      e.x0 = std::min(e.x0, x);
      e.x1 = std::max(e.x1, x);
      e.y0 = std::min(e.y0, y);
      e.y1 = std::max(e.y1, y);
    }
  }
  return e;
}

// The pixel look of the normal editor's FX head with `dots`.
std::unique_ptr<fake::Pc> pixelLook(const Dots& dots) {
  auto pc = std::make_unique<fake::Pc>();
  normal::NormalEditor e(pc->machine, true, normal::PrinterKind::kFx);
  design(e, dots);
  pc->type(std::string(1, static_cast<char>(kCtrlL)));
  run(e);
  return pc;
}

// The ink of the picture's part of the screen in blocks of 3 by 3 pixels, from the block
// holding the first ink: "#" all ink, "+" some, " " none.
std::string blocks(const pc::Screen& s) {
  const Extent e =
      inkBetween(s, pc::Screen::kCellPx, pc::Screen::kScrollRows * pc::Screen::kCellPx);
  std::string text;
  for (int by = e.y0; by <= e.y1; by += 3) {
    std::string line;
    for (int bx = e.x0; bx <= e.x1; bx += 3) {
      int ink = 0;
      for (int y = by; y < by + 3; ++y) {
        for (int x = bx; x < bx + 3; ++x) ink += s.pixel(x, y) ? 1 : 0;
      }
      line += ink == 9 ? '#' : ink > 0 ? '+' : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

TEST(PrintedLook, PixelScreenOfADroppedDot) {
  // A run of three in the normal editor's top row: solid, ring, solid, the ring drawn against
  // the ink where the dots overlap.
  const auto pc = pixelLook({{0, 0}, {0, 1}, {0, 2}});
  EXPECT_EQ(blocks(pc->screen),
            "   ++++####++++++++++++++++++#####+++\n"
            " ++#########+++++      +++++#########++\n"
            "+##########++####+    +####++##########+\n"
            "###########+######+   ######++##########+\n"
            "+##########+######+   +#####++##########+\n"
            "++#########+++###+    ++###++##########+\n"
            "  ++#########++++       ++++#########++\n"
            "    ++++++++++ ++++++++++ ++++++++++\n");
}

TEST(PrintedLook, ThePixelLookDrawsRoundDotsAtThePapersProportions) {
  // Two lone dots, rows 0 and 2, columns 0 and 6: far enough apart to measure each.
  const auto lone = pixelLook({{0, 0}, {2, 6}});
  const pc::Screen& s = lone->screen;
  ASSERT_TRUE(s.graphicsMode());
  EXPECT_EQ(lone->row(11).substr(matrix::kLookLegendCol - 1), "EVERY DOT WILL PRINT");
  const Extent all =
      inkBetween(s, pc::Screen::kCellPx, pc::Screen::kScrollRows * pc::Screen::kCellPx);
  ASSERT_GT(all.height(), 0);
  const int middle = static_cast<int>(all.cy());
  const Extent a = inkBetween(s, all.y0, middle);
  const Extent b = inkBetween(s, middle, all.y1 + 1);
  // Round on a 4:3 display, where a pixel is 2.4 times as high as wide.
  for (const Extent& dot : {a, b}) {
    EXPECT_NEAR(static_cast<double>(dot.width()) / dot.height(), 2.4, 0.25)
        << dot.width() << " by " << dot.height();
  }
  // On paper a row is 120/72 columns high; on the screen each pixel is 2.4 times as high.
  const double across = (b.cx() - a.cx()) / 6;
  const double down = (b.cy() - a.cy()) / 2;
  EXPECT_NEAR(across * 120 / 72 / (down * 2.4), 1.0, 0.05) << across << " " << down;
  // Large enough to read: the dot pitch across is a couple of pixels at least.
  EXPECT_GT(across, 10);

  // A run of three at the same place: the middle one is dropped and shows as a ring,
  // hollow at its centre with ink on its rim above; its neighbours are solid.
  const auto run3 = pixelLook({{0, 0}, {0, 1}, {0, 2}});
  const pc::Screen& r = run3->screen;
  EXPECT_EQ(run3->row(11).substr(matrix::kLookLegendCol - 1), "1 DOT WILL NOT PRINT");
  const int y = static_cast<int>(a.cy());
  const auto x = [&](int col) { return static_cast<int>(a.cx() + col * across); };
  EXPECT_TRUE(r.pixel(x(0), y));
  EXPECT_FALSE(r.pixel(x(1), y));
  EXPECT_TRUE(r.pixel(x(1), a.y0));
  EXPECT_TRUE(r.pixel(x(2), y));
  // The ring lies in the picture; the printed dots alone would leave the rim's top dark.
  const auto printedOnly = pixelLook({{0, 0}, {0, 2}});
  EXPECT_FALSE(printedOnly->screen.pixel(x(1), a.y0));
}

}  // namespace
