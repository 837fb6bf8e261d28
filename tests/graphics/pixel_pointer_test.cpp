// The pointer on the pixel picture: the dot a click or a drag sets is the dot shown under it,
// through the renderer's own scaling, for terminals that report pixels and those that report
// cells only; and end to end, raw pixel reports from a terminal that says it has them.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_pc.h"
#include "graphics/pc_font.h"
#include "graphics/pixel_renderer.h"
#include "matrix/dots.h"
#include "matrix/editor.h"
#include "matrix/input.h"
#include "pc/screen.h"
#include "pty_program.h"
#include "term/terminal_console.h"
#include "test_editor.h"

namespace graphics_test {
namespace {

using matrix::Cell;
using matrix::Layout;

class FakeWindow : public term::TextWindow {
 public:
  int lines() const override { return 26; }
  void showCursor(bool) override {}
  void redrawAll() override {}
  short pcColourPair() override { return 0; }
};

constexpr matrix::Geometry kG = matrix::kGraphicsGeometry;
const Layout kNormal{true, kG.origin_x, kG.origin_y, kG.step_x, kG.step_y, {7, 10}};
const Layout kSideways{true, kG.origin_x, kG.origin_y, kG.step_x, kG.step_y, {6, 16}};

// The terminal pixels lit by each dot drawn alone, set, as the renderer scales the picture of
// the text rows and columns the matrices use.
constexpr int kRow0 = 4, kRows = 10, kCol0 = 47, kCols = 29;  // 1-based PC text cells

struct Scaled {
  graphics::CellSize cell;
  int width = 0;
  std::vector<std::vector<std::uint8_t>> lit;  // per dot, row by row
};

Scaled scaleDots(const Layout& layout, graphics::CellSize cell) {
  Scaled out{cell, kCols * cell.width, {}};
  for (int i = 0; i <= layout.bounds.last_row; ++i) {
    for (int j = 0; j <= layout.bounds.last_col; ++j) {
      pc::Screen screen(&graphics::pcFont());
      screen.setGraphicsMode(true);
      matrix::drawDotSolid(screen, layout.origin_x + j * layout.step_x,
                           layout.origin_y + i * layout.step_y);
      graphics::Picture picture;
      graphics::capture(screen, graphics::pcFont(), picture);
      std::vector<std::uint8_t> pixels;
      graphics::scaleArea(picture, kRow0, kRows, kCol0, kCols, cell, pixels);
      out.lit.push_back(std::move(pixels));
    }
  }
  return out;
}

TEST(PixelPointer, EveryLitPixelOfADotSetsThatDotAndNoOtherPixelSetsAny) {
  const graphics::CellSize sizes[] = {{8, 16}, {6, 13}, {12, 24}};
  for (const Layout& layout : {kNormal, kSideways}) {
    const int cols = layout.bounds.last_col + 1;
    for (const graphics::CellSize cell : sizes) {
      SCOPED_TRACE(std::to_string(cell.width) + "x" + std::to_string(cell.height) + " cells, " +
                   std::to_string(cols) + " columns");
      pc::Screen screen;
      FakeWindow window;
      graphics::PixelRenderer renderer(screen, true, graphics::Protocol::kSixel, cell, {800, 480},
                                       -1, window, true);
      const Scaled scaled = scaleDots(layout, cell);
      const int height = kRows * cell.height;
      int checked = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * scaled.width + x;
          std::set<int> showing;
          for (std::size_t d = 0; d < scaled.lit.size(); ++d) {
            if (scaled.lit[d][at] != 0) showing.insert(static_cast<int>(d));
          }
          // Terminal pixel of the whole terminal, 0-based, as a report gives it less one.
          const int tx = (kCol0 - 1) * cell.width + x;
          const int ty = (kRow0 - 1) * cell.height + y;
          pc::Mouse mouse{pc::Mouse::kLeft, pc::Mouse::kPress, 0, 0};
          renderer.pixelPointer(tx, ty, mouse);
          ASSERT_EQ(mouse.col, tx / cell.width);
          ASSERT_EQ(mouse.row, ty / cell.height);
          const std::optional<Cell> got = matrix::cellAt(layout, mouse);
          if (showing.empty()) {
            // The black between the outlines is no dot's.
            ASSERT_FALSE(got.has_value())
                << "the black at " << tx << "," << ty << " sets " << got->row << "," << got->col;
            continue;
          }
          ASSERT_TRUE(got.has_value()) << "a lit pixel of dot " << *showing.begin() << " at " << tx
                                       << "," << ty << " sets nothing";
          const int dot = got->row * cols + got->col;
          // Where two drawn dots overlap, either is under the pointer.
          ASSERT_EQ(showing.count(dot), 1u)
              << "pixel " << tx << "," << ty << " shows dot " << *showing.begin() << " but sets "
              << got->row << "," << got->col;
          ++checked;
        }
      }
      EXPECT_GT(checked, 0);
    }
  }
}

TEST(PixelPointer, PixelsBesideEveryDotSetNothing) {
  // One PC pixel beyond the matrix's drawn edge, on each side.
  struct Case {
    const char* what;
    matrix::PixelBox box;
    std::optional<Cell> cell;
  };
  const int left = kG.origin_x - matrix::kDotHalfWidth;
  const int top = kG.origin_y - matrix::kDotHalfHeight;
  const int right = kG.origin_x + 10 * kG.step_x + matrix::kDotHalfWidth;
  const int bottom = kG.origin_y + 7 * kG.step_y + matrix::kDotHalfHeight;
  const Case cases[] = {
      {"the left edge of column 0", {left, kG.origin_y, left, kG.origin_y}, Cell{0, 0}},
      {"left of it", {left - 1, kG.origin_y, left - 1, kG.origin_y}, std::nullopt},
      {"the top edge of row 0", {kG.origin_x, top, kG.origin_x, top}, Cell{0, 0}},
      {"above it", {kG.origin_x, top - 1, kG.origin_x, top - 1}, std::nullopt},
      {"the right edge", {right, kG.origin_y, right, kG.origin_y}, Cell{0, 10}},
      {"right of it", {right + 1, kG.origin_y, right + 1, kG.origin_y}, std::nullopt},
      {"the bottom edge", {kG.origin_x, bottom, kG.origin_x, bottom}, Cell{7, 0}},
      {"below it", {kG.origin_x, bottom + 1, kG.origin_x, bottom + 1}, std::nullopt},
      {"the lower half of a dot",
       {kG.origin_x, kG.origin_y + 3, kG.origin_x, kG.origin_y + 3},
       Cell{0, 0}},
      {"the upper half of the next",
       {kG.origin_x, kG.origin_y + 4, kG.origin_x, kG.origin_y + 4},
       Cell{1, 0}},
      {"a box across two dots goes to the one covering more",
       {kG.origin_x, kG.origin_y + 1, kG.origin_x, kG.origin_y + 5},
       Cell{0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(matrix::dotAt(kNormal, c.box), c.cell) << c.what;
}

TEST(PixelPointer, APixelSetsTheDotWhoseOutlineHoldsItAndTheBlackBetweenSetsNothing) {
  // Dot (i, j) has its centre at (400 + 11 j, 40 + 8 i). Rows of neighbouring dots share
  // their top and bottom bars, five pixels wide; between the bars lies the black corner where
  // four dots meet.
  struct Case {
    const char* what;
    int x, y;
    std::optional<Cell> cell;
  };
  const Case cases[] = {
      {"the centre of a dot", 400, 40, Cell{0, 0}},
      {"inside its outline", 405, 42, Cell{0, 0}},
      {"the left end of its widest row", 391, 40, Cell{0, 0}},
      {"the end of its top bar", 402, 36, Cell{0, 0}},
      {"beside the end of its top bar", 403, 36, std::nullopt},
      {"above the matrix's corner, left of the bar", 395, 36, std::nullopt},
      {"where two outlines overlap, the nearer centre", 407, 43, Cell{0, 1}},
      {"the shared bar goes to the dot below", 398, 44, Cell{1, 0}},
      {"the shared row beside the bar", 396, 44, std::nullopt},
      {"the corner between four dots", 405, 44, std::nullopt},
      {"its other half", 406, 44, std::nullopt},
      {"the next corner along the shared row", 416, 44, std::nullopt},
      {"one row above the corner", 405, 43, Cell{0, 0}},
      {"one row below it", 406, 45, Cell{1, 1}},
      {"the corner of the last row and column", 513, 100, std::nullopt},
      {"the bottom bar of the last dot", 512, 100, Cell{7, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matrix::dotAt(kNormal, {c.x, c.y, c.x, c.y}), c.cell) << c.what;
  }
}

TEST(PixelPointer, ADragAcrossTheCornersSetsOnlyTheDotsItCrosses) {
  // One report at each end of a diagonal from dot (0, 0) to dot (2, 2): the line passes the
  // black corners between them, and the dots beside it, whose outlines it misses, stay off.
  fake::Pc pc;
  testing_support::TestEditor editor(pc.machine, true);
  editor.drawEditorScreen();
  editor.eraseMatrix();
  const auto report = [](pc::Mouse::Button b, pc::Mouse::Action a, int x, int y) {
    pc::Mouse m{b, a, static_cast<std::int16_t>(x / 8), static_cast<std::int16_t>(y / 8)};
    m.x0 = m.x1 = static_cast<std::int16_t>(x);
    m.y0 = m.y1 = static_cast<std::int16_t>(y);
    return pc::Key::mouseReport(m);
  };
  // A click in a corner first: nothing.
  for (const pc::Key& k : {report(pc::Mouse::kLeft, pc::Mouse::kPress, 405, 44),
                           report(pc::Mouse::kNoButton, pc::Mouse::kRelease, 405, 44),
                           report(pc::Mouse::kLeft, pc::Mouse::kPress, 400, 40),
                           report(pc::Mouse::kLeft, pc::Mouse::kDrag, 422, 56),
                           report(pc::Mouse::kNoButton, pc::Mouse::kRelease, 422, 56)}) {
    pc.console.keys.push_back(k);
  }
  ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
  std::string set;
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 10; ++j) {
      if (editor.matrix().on(i, j)) set += std::to_string(i) + "," + std::to_string(j) + " ";
    }
  }
  EXPECT_EQ(set, "0,0 1,1 2,2 ");
}

TEST(PixelPointer, WithCellsOnlyTheDotCoveringMostOfTheCell) {
  // A terminal cell is one PC cell, 8x8 PC pixels. Every cell that shows any pixel of a dot
  // sets one of the dots it shows, the cells that show none set nothing, and every dot has a
  // cell that sets it.
  for (const Layout& layout : {kNormal, kSideways}) {
    const int cols = layout.bounds.last_col + 1;
    const Scaled scaled = scaleDots(layout, {8, 8});
    std::set<int> reached;
    for (int row = kRow0 - 1; row < kRow0 - 1 + kRows; ++row) {
      for (int col = kCol0 - 1; col < kCol0 - 1 + kCols; ++col) {
        std::map<int, int> shown;  // dot: its lit pixels in the cell
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const std::size_t at =
                static_cast<std::size_t>((row - kRow0 + 1) * 8 + y) * scaled.width +
                static_cast<std::size_t>((col - kCol0 + 1) * 8 + x);
            for (std::size_t d = 0; d < scaled.lit.size(); ++d) {
              if (scaled.lit[d][at] != 0) ++shown[static_cast<int>(d)];
            }
          }
        }
        const std::optional<Cell> got = matrix::cellAt(layout, col, row);
        if (shown.empty()) {
          EXPECT_FALSE(got.has_value()) << col << "," << row;
          continue;
        }
        ASSERT_TRUE(got.has_value()) << col << "," << row;
        const int dot = got->row * cols + got->col;
        EXPECT_EQ(shown.count(dot), 1u)
            << "cell " << col << "," << row << " shows no pixel of " << got->row << "," << got->col;
        reached.insert(dot);
      }
    }
    EXPECT_EQ(reached.size(), scaled.lit.size());
  }
}

// End to end: a console whose terminal shows sixel, says it reports pixels, and then sends
// raw SGR pixel reports; the child writes what each report became.
[[noreturn]] void runPointer(int report) {
  std::string result;
  try {
    pc::Screen screen(&graphics::pcFont());
    std::string why;
    term::TerminalConsole console(screen, graphics::chooseRenderer(screen, &why));
    screen.setGraphicsMode(true);
    for (int n = 0; n < 3; ++n) {
      const auto key = console.readKey(5000);
      if (!key || key->code != pc::keys::kMouse) {
        result += "no report " + why + ";";
        continue;
      }
      const std::optional<Cell> cell = matrix::cellAt(kNormal, key->mouse);
      result += cell ? std::to_string(cell->row) + "," + std::to_string(cell->col) + ";" : "-;";
    }
  } catch (const std::exception& e) {
    result = std::string("exception: ") + e.what();
  }
  reportAndExit(report, result);
}

class PointerTerminal : public PtyProgram {
 protected:
  void start() {
    winsize size{};
    size.ws_row = 26;
    size.ws_col = 80;
    PtyProgram::start(size, [](int report) {
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("GLYPHCRAFT_MOUSE");
      ::unsetenv("GLYPHCRAFT_PIXELS");
      runPointer(report);
    });
  }
};

TEST_F(PointerTerminal, RawPixelReportsSetTheDotUnderThePointer) {
  start();
  ASSERT_TRUE(waitFor("\033[c"));
  EXPECT_NE(output_.find("\033[?1016$p"), std::string::npos) << "not asked for pixel reports";
  // Cells of 8x16 pixels, sixel, and mode 1016 known but reset.
  type("\033[6;16;8t\033[?1016;2$y\033[?62;4c");
  ASSERT_TRUE(waitFor("\033[?1016h")) << "pixel reports not turned on";
  // Reports count pixels from 0, as xterm's do. The first dot's centre is PC pixel (400, 40),
  // terminal pixel (400, 80). Its lower half, then the upper half of the dot below, then the
  // left edge of column 0 at PC pixel 391.
  type("\033[<0;400;86M\033[<0;400;88M\033[<0;391;80M");
  EXPECT_EQ(report(), "0,0;1,0;0,0;");
}

}  // namespace
}  // namespace graphics_test
