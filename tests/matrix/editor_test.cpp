/*
 * Drives the matrix editor through TestEditor on a fake PC and checks its cursor, its matrix and
 * the screen. Tests that call handleKey draw the screen and erase the matrix first; those that
 * call start or run queue their keys, and the loop takes them until F10 or until they run out.
 * Graphics tests compare pixels, because overlapping dots make the order of drawing visible. The
 * last tests let a command throw, to see what the loop does with the error.
 */
#include "matrix/editor.h"

#include <gtest/gtest.h>

#include <array>

#include "fake_pc.h"
#include "matrix/dots.h"
#include "pc/error.h"
#include "test_editor.h"

namespace {

using namespace pc::keys;
using testing_support::TestEditor;

struct EditorTest : ::testing::Test {
  fake::Pc pc;
  void startEditor(TestEditor& e) {
    e.drawEditorScreen();
    e.eraseMatrix();
  }
};

TEST_F(EditorTest, CursorKeysWrapWithinTheirRowOrColumn) {
  TestEditor e(pc.machine, false);
  startEditor(e);
  struct Step {
    std::uint8_t key;
    int row, col;
  };
  // Each step starts where the one before ended: after End at (7, 10), Right returns to column 0
  // but stays in row 7, and Down then wraps to row 0.
  const Step steps[] = {
      {kUp, 7, 0},    {kDown, 0, 0}, {kLeft, 0, 10}, {kRight, 0, 0}, {kEnd, 7, 10},
      {kRight, 7, 0}, {kDown, 0, 0}, {kEnd, 7, 10},  {kHome, 0, 0},
  };
  for (const Step& s : steps) {
    e.handleKey(s.key);
    EXPECT_EQ(e.state().cursor_row, s.row);
    EXPECT_EQ(e.state().cursor_col, s.col);
  }
  // Cell (0, 0) stands at text column 49, row 5, counted from 1; hence the 48 blanks before the
  // matrix in the text tests.
  EXPECT_EQ(e.state().cursor_x, 49);
  EXPECT_EQ(e.state().cursor_y, 5);
}

TEST_F(EditorTest, CursorKeysStopAtTheEdgesWhenTheyDoNotWrap) {
  TestEditor e(pc.machine, false, false);
  startEditor(e);
  e.handleKey(kUp);
  e.handleKey(kLeft);
  EXPECT_EQ(e.state().cursor_row, 0);
  EXPECT_EQ(e.state().cursor_col, 0);
  e.handleKey(kEnd);
  e.handleKey(kDown);
  e.handleKey(kRight);
  EXPECT_EQ(e.state().cursor_row, 7);
  EXPECT_EQ(e.state().cursor_col, 10);
}

TEST_F(EditorTest, TextMatrixShowsMarksAndInsertDelete) {
  TestEditor e(pc.machine, false);
  startEditor(e);
  EXPECT_EQ(pc.row(1), "TEST PANEL");
  EXPECT_EQ(pc.row(5), std::string(48, ' ') + std::string(11, '.'));
  e.handleKey(kRight);
  e.handleKey(kInsert);
  EXPECT_EQ(pc.row(5), std::string(48, ' ') + ".*.........");
  EXPECT_TRUE(e.matrix().on(0, 1));
  e.handleKey(kDelete);
  EXPECT_EQ(pc.row(5), std::string(48, ' ') + std::string(11, '.'));
  EXPECT_EQ(pc.row(12), std::string(48, ' ') + std::string(11, '.'));
  EXPECT_EQ(pc.row(13), "");
}

TEST_F(EditorTest, GraphicsDeleteRedrawsOnlyTheHorizontalNeighbours) {
  TestEditor e(pc.machine, true);
  startEditor(e);
  // Row 0 all on, and the cell below column 1.
  for (int j = 0; j <= 10; ++j) {
    e.matrix().set(0, j, true);
  }
  e.matrix().set(1, 1, true);
  e.drawMatrix();
  e.handleKey(kRight);
  e.handleKey(kDelete);
  pc::Screen expected;
  expected.setGraphicsMode(true);
  // The same cells drawn from scratch in DrawMatrix's order, then the Delete redraw.
  for (int i = 1; i <= 7; ++i) {
    for (int j = 0; j <= 10; ++j) {
      if (!(i == 1 && j == 1)) matrix::drawDotRing(expected, 400 + 11 * j, 40 + 8 * i);
    }
  }
  for (int j = 0; j <= 10; ++j) matrix::drawDotSolid(expected, 400 + 11 * j, 40);
  matrix::drawDotSolid(expected, 411, 48);
  // Cells are 11 pixels apart while a dot is 19 wide, so neighbours in a row overlap by 8.
  // Clearing the dot at 411 cuts into those at 400 and 422, and both have to be drawn again after
  // it.
  matrix::drawDotClear(expected, 411, 40);
  matrix::drawDotSolid(expected, 400, 40);
  matrix::drawDotSolid(expected, 422, 40);
  // The comparison stays inside the matrix area, because the expected screen has no help panel.
  for (int y = 32; y <= 119; ++y) {
    for (int x = 384; x <= 519; ++x) {
      EXPECT_EQ(pc.screen.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
  }
  // The neighbour below keeps its top bar, shared with the cleared cell's bottom bar.
  EXPECT_TRUE(pc.screen.pixel(411, 44));
}

TEST_F(EditorTest, DrawMatrixBlanksTheMatrixArea) {
  TestEditor e(pc.machine, true);
  startEditor(e);
  pc.screen.setPixel(384, 32, 1);
  pc.screen.setPixel(519, 119, 1);
  pc.screen.setPixel(520, 119, 1);
  e.drawMatrix();
  EXPECT_FALSE(pc.screen.pixel(384, 32));
  EXPECT_FALSE(pc.screen.pixel(519, 119));
  EXPECT_TRUE(pc.screen.pixel(520, 119));
}

TEST_F(EditorTest, RedrawJustDotsShowsOnlySetCellsUntilAKey) {
  TestEditor e(pc.machine, false);
  startEditor(e);
  e.handleKey(kEnd);
  e.handleKey(kInsert);
  // The check runs inside the key wait: the screen as the user sees it then.
  struct Peek : pc::Console {
    fake::Pc* pc;
    std::string rows;
    std::optional<pc::Key> readKey(int) override {
      rows = pc->row(12) + "|" + pc->row(5) + "|" + pc->row(25);
      return pc::Key::ext(kF1);
    }
  } peek;
  peek.pc = &pc;
  pc::Machine m{pc.screen, peek, pc.printer, pc.files};
  TestEditor e2(m, false);
  e2.matrix().set(7, 10, true);
  e2.redrawJustDots();
  // Cell (7, 10) is at row 5 + 7 = 12 and column 49 + 10 = 59, so 58 blanks come before its star.
  // Row 5 is empty during the wait because unset cells show no point then.
  EXPECT_EQ(peek.rows, std::string(58, ' ') + "*||HIT ANY KEY TO REFRESH MATRIX");
  EXPECT_EQ(pc.row(5), std::string(48, ' ') + std::string(11, '.'));
  EXPECT_EQ(pc.row(25), "");
}

TEST_F(EditorTest, LoopRunsCommandsIgnoresLettersAndEndsOnF10) {
  TestEditor e(pc.machine, false);
  pc.type("abc").key(kF1);
  // The Esc alternatives arrive as Alt and the key, as the terminal's decoder finishes them.
  for (const char c : {'2', '!', 'q'}) {
    pc.console.keys.push_back(pc::Key::withAlt(pc::Key::ordinary(static_cast<std::uint8_t>(c))));
  }
  pc.key(kF1 + 9);
  e.start();
  // Alt with 2, ! and q gives the codes 60, 84 and 94. The letters leave no entry, nor does F10,
  // which ends the loop.
  EXPECT_EQ(e.commands, (std::vector<std::uint8_t>{kF1, 60, 84, 94}));
  EXPECT_EQ(pc.row(1), "");  // F10 cleared the screen
  EXPECT_GE(pc.printer_device.finishes, 4);
}

TEST_F(EditorTest, KeyDuringOffPhaseOnASetCellLeavesTheDotWhole) {
  TestEditor e(pc.machine, true);
  startEditor(e);
  e.handleKey(kInsert);
  // One timeout puts the blinking mark in its off phase, which takes the centre out of the set
  // dot. The editor has to fill that hole before it runs the command, or the recorded pixel would
  // be false.
  pc.console.timeouts_before_next_key = 1;
  pc.key(kF1);
  EXPECT_TRUE(fake::runUntilKeysRunOut([&] { e.run(); }));
  EXPECT_GE(pc.console.timeouts_seen, 1);
  EXPECT_EQ(e.cursor_pixel_at_command, std::vector<bool>{true});
}

TEST(EscapeAlternatives, Table) {
  using matrix::Action;
  const auto key = [](std::uint8_t code) { return Action{Action::kKey, code, {}}; };
  struct Case {
    char byte;
    std::optional<Action> action;
  };
  // Shifted digits count up from 84 and the letters of the top row from 94: $ is shift 4, so 84 +
  // 3 = 87, and r is the fourth letter, so 94 + 3 = 97. Case matters, as z undoes and Z does
  // nothing.
  const Case cases[] = {
      {'1', key(kF1)},
      {'0', key(kF1 + 9)},
      {'$', key(87)},
      {'^', key(89)},
      {'r', key(97)},
      {'z', Action{Action::kUndo}},
      {'x', Action{Action::kRedo}},
      {'h', Action{Action::kMirror}},
      {'v', Action{Action::kFlip}},
      {'n', Action{Action::kInvert}},
      {'m', Action{Action::kRotate}},
      {'a', std::nullopt},
      {'Z', std::nullopt},
      {'\x1b', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(matrix::escapeAction(c.byte), c.action) << c.byte;
}

}  // namespace

namespace {

// A command that fails with a pc::Error after moving the text cursor into the matrix.
class FailingEditor : public testing_support::TestEditor {
 public:
  using TestEditor::TestEditor;
  int error = 25;

 protected:
  bool command(std::uint8_t code) override {
    TestEditor::command(code);
    // The text cursor is left inside the matrix, so a message printed where it stands would spoil
    // row 7, which the next test compares.
    screen().locate(7, 50);
    throw pc::Error(static_cast<pc::ErrorNumber>(error));
  }
};

TEST(EditorErrors, HandlerMessageGoesToThePromptLineAndTheLoopGoesOn) {
  fake::Pc pc;
  FailingEditor e(pc.machine, false);
  pc.key(pc::keys::kF1).key(pc::keys::kF1 + 1);
  EXPECT_TRUE(fake::runUntilKeysRunOut([&] { e.start(); }));
  EXPECT_EQ(e.commands.size(), 2u);
  EXPECT_EQ(pc.row(25), "   ERROR  25");
  EXPECT_EQ(pc.row(7), std::string(48, ' ') + "...........");
}

TEST(EditorErrors, AFailedCommandLeavesNoFileOpen) {
  fake::Pc pc;
  FailingEditor e(pc.machine, false);
  pc.files.openForWriting(1, "HALF");
  pc.files.write(1, "part");
  // File 1 is still open and half written when the command fails. The error handling has to close
  // it and also drop it, so that no partial HALF stays on the disk.
  pc.key(pc::keys::kF1);
  EXPECT_TRUE(fake::runUntilKeysRunOut([&] { e.start(); }));
  EXPECT_FALSE(pc.files.isOpen(1));
  EXPECT_EQ(pc.fs.files.count("HALF"), 0u);
}

}  // namespace
