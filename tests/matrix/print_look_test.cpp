// The printed look of each editor: the screens it shows in text and in pixels, laid out by
// the editor's own print head, and the editor's screen put back whole afterwards.
#include "matrix/print_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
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

// A part of the screen, rows and columns inclusive.
struct Region {
  int first_row, last_row, first_col, last_col;
};
// The whole look's picture: rows 1-24 left of the legend.
constexpr Region kWholeLook{1, pc::Screen::kScrollRows, 1, matrix::kLookLegendCol - 1};
// The normal editor's place for the look, below its matrix.
constexpr Region kDock{14, 24, 41, 80};

// The text of `region` from its first row with something drawn to its last: a printed dot
// as "#", a dropped one as "o".
std::string picture(const pc::Screen& s, Region region = kWholeLook) {
  std::vector<std::string> rows;
  for (int row = region.first_row; row <= region.last_row; ++row) {
    std::string text;
    for (int col = region.first_col; col <= region.last_col; ++col) {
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
  const auto lq = [](lq::FontType type) {
    return [type](pc::Machine& m) { return std::make_unique<lq::LqEditor>(m, type); };
  };
  // A run of three in the top row and a short column under its end: columns 1/120 inch
  // apart are narrower than rows 1/72 inch high.
  const Dots corner = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};
  const EditorCase cases[] = {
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
    sideways::SidewaysEditor e(pc.machine, graphics, 1);
    design(e, {{0, 0}, {0, 1}, {3, 7}});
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

// The extent of the ink in PC pixels [y_from, y_to) by [x_from, x_to).
struct Extent {
  int x0 = 640, x1 = -1, y0 = 200, y1 = -1;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  double cx() const { return (x0 + x1) / 2.0; }
  double cy() const { return (y0 + y1) / 2.0; }
};
Extent inkBetween(const pc::Screen& s, int y_from, int y_to, int x_from, int x_to) {
  Extent e;
  for (int y = y_from; y < y_to; ++y) {
    for (int x = x_from; x < x_to; ++x) {
      if (!s.pixel(x, y)) continue;
      e.x0 = std::min(e.x0, x);
      e.x1 = std::max(e.x1, x);
      e.y0 = std::min(e.y0, y);
      e.y1 = std::max(e.y1, y);
    }
  }
  return e;
}
constexpr int kCell = pc::Screen::kCellPx;

// The ink of a region's pixels in blocks of `n` by `n`, from the block holding the first ink:
// "#" all ink, "+" some, " " none.
std::string blocks(const pc::Screen& s, Region r, int n) {
  const Extent e = inkBetween(s, (r.first_row - 1) * kCell, r.last_row * kCell,
                              (r.first_col - 1) * kCell, r.last_col * kCell);
  std::string text;
  for (int by = e.y0; by <= e.y1; by += n) {
    std::string line;
    for (int bx = e.x0; bx <= e.x1; bx += n) {
      int ink = 0;
      for (int y = by; y < by + n; ++y) {
        for (int x = bx; x < bx + n; ++x) ink += s.pixel(x, y) ? 1 : 0;
      }
      line += ink == n * n ? '#' : ink > 0 ? '+' : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

TEST(PrintedLook, ThePixelLookDrawsRoundDotsAtThePapersProportions) {
  // Two lone dots of the sideways editor's bit image, rows 0 and 2, columns 0 and 6: far
  // enough apart to measure each.
  fake::Pc pc;
  sideways::SidewaysEditor e(pc.machine, true, 1);
  design(e, {{0, 0}, {2, 6}});
  pc.type(std::string(1, static_cast<char>(kCtrlL)));
  run(e);
  const pc::Screen& s = pc.screen;
  ASSERT_TRUE(s.graphicsMode());
  EXPECT_EQ(pc.row(11).substr(matrix::kLookLegendCol - 1), "EVERY DOT WILL PRINT");
  const int right = (matrix::kLookLegendCol - 1) * kCell;
  const Extent all = inkBetween(s, kCell, pc::Screen::kScrollRows * kCell, 0, right);
  ASSERT_GT(all.height(), 0);
  const int middle = static_cast<int>(all.cy());
  const Extent a = inkBetween(s, all.y0, middle, 0, right);
  const Extent b = inkBetween(s, middle, all.y1 + 1, 0, right);
  // Round on a 4:3 display, where a pixel is 2.4 times as high as wide.
  for (const Extent& dot : {a, b}) {
    EXPECT_NEAR(static_cast<double>(dot.width()) / dot.height(), 2.4, 0.25)
        << dot.width() << " by " << dot.height();
  }
  // On paper a row is 120/72 columns high; on the screen each pixel is 2.4 times as high.
  const double across = (b.cx() - a.cx()) / 6;
  const double down = (b.cy() - a.cy()) / 2;
  EXPECT_NEAR(across * 120 / 72 / (down * 2.4), 1.0, 0.05) << across << " " << down;
  // As large as the screen allows: dots tens of pixels wide.
  EXPECT_GT(a.width(), 30);
}

// The normal editor with its look below the matrix: typed keys, then the loop until they
// run out.
struct DockedLook {
  fake::Pc pc;
  normal::NormalEditor editor;
  explicit DockedLook(bool graphics, normal::PrinterKind kind = normal::PrinterKind::kFx)
      : editor(pc.machine, graphics, kind) {
    editor.drawEditorScreen();
    editor.eraseMatrix();
  }
  DockedLook& keys(std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t c : codes) {
      if (c == kCtrlL) {
        pc.type(std::string(1, static_cast<char>(c)));
      } else {
        pc.key(c);
      }
    }
    run(editor);
    return *this;
  }
};

using namespace pc::keys;

TEST(PrintedLook, TheNormalEditorKeepsTheLookBelowItsMatrixAndFollowsEveryEdit) {
  for (const auto kind : {normal::PrinterKind::kFx, normal::PrinterKind::kProprinter}) {
    DockedLook d(false, kind);
    const ScreenState editor_screen = stateOf(d.pc.screen);
    // Three in a row: the head fires every other one.
    d.keys({kInsert, kRight, kInsert, kRight, kInsert, kCtrlL});
    EXPECT_TRUE(d.editor.lookDocked());
    EXPECT_EQ(picture(d.pc.screen, kDock),
              "AS PRINTED:\n"
              " #o #\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "1 DOT WILL NOT PRINT\n");
    // The matrix and the panel are as they were.
    EXPECT_EQ(d.pc.row(5).substr(48), "***........");
    EXPECT_EQ(d.pc.row(3), "F1=  Download Font To Printer");
    // A dot under the run's end and one more to the right: the look follows.
    d.keys({kDown, kInsert, kUp, kRight, kInsert});
    EXPECT_EQ(picture(d.pc.screen, {15, 23, 41, 80}),
              " #o #o\n"
              "    #\n");
    EXPECT_EQ(d.pc.row(24).substr(40), "2 DOTS WILL NOT PRINT");
    // Undo follows too, and F8 leaves an empty look.
    d.pc.type("\x1a");
    d.keys({});
    EXPECT_EQ(picture(d.pc.screen, {15, 23, 41, 80}),
              " #o #\n"
              "    #\n");
    d.keys({f(8)});
    EXPECT_EQ(picture(d.pc.screen, {15, 23, 41, 80}), "");
    EXPECT_EQ(d.pc.row(24).substr(40), "EVERY DOT WILL PRINT");
    // The key again takes the look away: the editor's screen as before it was asked.
    d.keys({kCtrlL});
    EXPECT_FALSE(d.editor.lookDocked());
    EXPECT_TRUE(stateOf(d.pc.screen) == editor_screen);
  }
}

TEST(PrintedLook, TheDockedLookComesBackAfterTheScreenIsDrawnAnew) {
  DockedLook d(false);
  d.keys({kInsert, kRight, kInsert, kCtrlL});
  const std::string shown = picture(d.pc.screen, kDock);
  ASSERT_NE(shown, "");
  // F7 draws the editor's screen again and waits for a key.
  d.pc.key(f(7)).type("k");
  d.keys({});
  EXPECT_EQ(picture(d.pc.screen, kDock), shown);
}

TEST(PrintedLook, PixelScreenOfADroppedDot) {
  // A run of three in the normal editor's graphics display: solid, ring, solid, the ring
  // drawn against the ink where the dots overlap.
  DockedLook d(true);
  d.keys({kInsert, kRight, kInsert, kRight, kInsert, kCtrlL});
  EXPECT_EQ(d.pc.row(24).substr(40), "1 DOT WILL NOT PRINT");
  EXPECT_EQ(blocks(d.pc.screen, {15, 23, 41, 80}, 1),
            "     #########  ##########  #########\n"
            "  ###########               ############\n"
            " ###########   ###      ###   ###########\n"
            "###########   #####    #####  ############\n"
            "###########   #####    #####  ############\n"
            " ###########   ###      ###   ###########\n"
            "  ###########               ############\n"
            "     #########  ##########  #########\n");
  // The editor's matrix above is untouched: its dots are where they were.
  EXPECT_TRUE(d.pc.screen.pixel(400, 40));
  // Marks there would join the matrix's in a text terminal's rendition of the graphics mode.
  for (int row = kDock.first_row; row <= kDock.last_row; ++row) {
    for (int col = kDock.first_col; col <= kDock.last_col; ++col) {
      EXPECT_EQ(d.pc.screen.markAtCell(row, col), pc::Mark::kNone) << row << "," << col;
    }
  }
}

// The Proprinter leaves out adjacent dots of a download character in draft (ESC I 4) only: at
// letter quality (ESC I 6) the head moves slowly enough to print every dot. The look follows
// the print mode that F1 or F2 last sent.
TEST(PrintedLook, TheProprintersLookDropsDotsInDraftOnly) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string_view>> commands;  // F1 or F2 and its replies
    const char* count;
  };
  // F1: clear first, activate, letter quality; F2: the value, letter quality.
  const Case cases[] = {
      {"draft until a mode is sent", {}, "1 DOT WILL NOT PRINT"},
      {"F2 at letter quality", {{"F2", "65", "Y"}}, "EVERY DOT WILL PRINT"},
      {"F2 in draft after letter quality",
       {{"F2", "65", "Y"}, {"F2", "65", "N"}},
       "1 DOT WILL NOT PRINT"},
      {"F2 sending no mode keeps letter quality",
       {{"F2", "65", "Y"}, {"F2", "65", "y"}},
       "EVERY DOT WILL PRINT"},
      {"F1 at letter quality", {{"F1", "Y", "Y", "Y"}}, "EVERY DOT WILL PRINT"},
      {"F1 in draft", {{"F2", "65", "Y"}, {"F1", "Y", "Y", ""}}, "1 DOT WILL NOT PRINT"},
      {"F1 without the download set is draft",
       {{"F2", "65", "Y"}, {"F1", "Y", "N"}},
       "1 DOT WILL NOT PRINT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DockedLook d(false, normal::PrinterKind::kProprinter);
    d.keys({kInsert, kRight, kInsert, kRight, kInsert});
    // F1 wants a font: the matrix stored under 65.
    d.pc.key(f(6)).line("65").line("N");
    d.keys({});
    for (const auto& command : c.commands) {
      d.pc.key(command[0] == "F1" ? f(1) : f(2));
      for (std::size_t i = 1; i < command.size(); ++i) d.pc.line(command[i]);
      d.keys({});
    }
    d.keys({kCtrlL});
    ASSERT_TRUE(d.editor.lookDocked());
    EXPECT_EQ(d.pc.row(24).substr(40), c.count);
  }
}

}  // namespace
