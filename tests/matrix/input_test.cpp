/*
 * Checks two translations of input for the matrix editors: actionFor turns a finished key into an
 * action, and cellAt turns a terminal cell into a matrix cell; both give nothing when there is no
 * match. A mouse report passes through the first with its position unchanged, and the second needs
 * the layout of the editor in question to place such a position. Both are tested with tables of
 * cases, without an editor or a screen.
 */
#include "matrix/input.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using matrix::Action;
using pc::Key;
using namespace pc::keys;

Action key(std::uint8_t code) {
  return {Action::kKey, code, {}};
}
// The code stays 0 except for a shift, where it carries the arrow key that gives the direction.
Action kind(Action::Kind k, std::uint8_t code = 0) {
  return {k, code, {}};
}
Key byte(std::uint8_t b) {
  return Key::ordinary(b);
}

// The keys come finished from the terminal's decoder: an Esc before a key is Alt on it.
TEST(ActionFor, FinishedKeysGiveTheirActions) {
  const pc::Mouse click{pc::Mouse::kLeft, pc::Mouse::kPress, 50, 5};
  struct Case {
    const char* what;
    Key key;
    std::optional<Action> action;
  };
  // With Alt, a digit stands for the function key of that number, a shifted digit for the shifted
  // key and a top-row letter for the one with Ctrl: ( is shift 9 and gives shiftF(9). Alt turns an
  // arrow from moving to shifting, but makes no difference to a function key, Ctrl-Z or a mouse
  // report.
  const Case cases[] = {
      {"an extended key runs as itself", Key::ext(kInsert), key(kInsert)},
      {"a function key", Key::ext(f(3)), key(f(3))},
      {"a letter does nothing", byte('a'), std::nullopt},
      {"a digit does nothing", byte('1'), std::nullopt},
      {"Esc alone does nothing", byte(kEscape), std::nullopt},
      {"Alt and a digit", Key::withAlt(byte('1')), key(f(1))},
      {"Alt and a shifted digit", Key::withAlt(byte('(')), key(shiftF(9))},
      {"Alt and a letter of the top row", Key::withAlt(byte('q')), key(ctrlF(1))},
      {"Alt z undoes", Key::withAlt(byte('z')), kind(Action::kUndo)},
      {"Alt x redoes", Key::withAlt(byte('x')), kind(Action::kRedo)},
      {"Alt h mirrors", Key::withAlt(byte('h')), kind(Action::kMirror)},
      {"Alt v flips", Key::withAlt(byte('v')), kind(Action::kFlip)},
      {"Alt n inverts", Key::withAlt(byte('n')), kind(Action::kInvert)},
      {"Alt m rotates", Key::withAlt(byte('m')), kind(Action::kRotate)},
      {"Alt l shows the printed look", Key::withAlt(byte('l')), kind(Action::kLook)},
      {"Ctrl-L shows it too", byte(12), kind(Action::kLook)},
      {"a plain l does nothing", byte('l'), std::nullopt},
      {"Alt and a letter without an action", Key::withAlt(byte('a')), std::nullopt},
      {"Alt and Esc", Key::withAlt(byte(kEscape)), std::nullopt},
      {"Alt and an arrow shifts", Key::withAlt(Key::ext(kLeft)), kind(Action::kShift, kLeft)},
      {"an arrow alone moves", Key::ext(kLeft), key(kLeft)},
      {"Alt and a function key is that key", Key::withAlt(Key::ext(f(2))), key(f(2))},
      {"Ctrl-Z", byte(kCtrlZ), kind(Action::kUndo)},
      {"Ctrl-Y", byte(kCtrlY), kind(Action::kRedo)},
      {"Alt and Ctrl-Z is still undo", Key::withAlt(byte(kCtrlZ)), kind(Action::kUndo)},
      {"a mouse report", Key::mouseReport(click), Action{Action::kMouse, 0, click}},
      {"a mouse report after an Esc", Key::withAlt(Key::mouseReport(click)),
       Action{Action::kMouse, 0, click}},
  };
  for (const Case& c : cases) EXPECT_EQ(matrix::actionFor(c.key), c.action) << c.what;
}

// The matrix geometry of each editor kind, and the terminal cells of its corners.
TEST(MouseCells, TerminalCellsMapThroughEachEditorsGeometry) {
  struct Case {
    const char* editor;
    matrix::Layout layout;
    int col, row;
    std::optional<matrix::Cell> cell;
  };
  // A layout tells text from pixels, then gives the place of the first mark or dot centre, the
  // steps across and down, and the last row and column. Text places count from 1 but the terminal
  // cells below from 0, so cell (7, 10) is at column 49 + 10 - 1 = 58 and row 5 + 7 - 1 = 11.
  const matrix::Layout normal_text{false, 49, 5, 1, 1, {7, 10}};
  // A terminal cell covers 8 by 8 pixels. The last dot is centred on pixel 400 + 10 * 11 = 510 and
  // reaches to 519, the end of terminal column 64, so column 65 is outside.
  const matrix::Layout normal_pixels{true, 400, 40, 11, 8, {7, 10}};
  const matrix::Layout two_pass{false, 49, 5, 1, 1, {15, 23}};
  // The last dot's centre, 400 + 16 * 11 = 576, is the first pixel of terminal column 72, and its
  // right edge at 585 still lies in column 73.
  const matrix::Layout sideways_pixels{true, 400, 40, 11, 8, {6, 16}};
  // The marks stand at terminal columns 42, 46 and so on up to 42 + 8 * 4 = 74. Column 44 is as
  // far from 42 as from 46, and the tie goes to the right.
  const matrix::Layout lq_draft{false, 43, 1, 4, 1, {23, 8}};
  const matrix::Layout lq_proportional{false, 43, 1, 1, 1, {23, 36}};
  using C = matrix::Cell;
  const Case cases[] = {
      {"normal text", normal_text, 48, 4, C{0, 0}},
      {"normal text", normal_text, 58, 11, C{7, 10}},
      {"normal text", normal_text, 47, 4, std::nullopt},
      {"normal text", normal_text, 59, 4, std::nullopt},
      {"normal text", normal_text, 48, 12, std::nullopt},
      {"normal text", normal_text, 48, 3, std::nullopt},
      // The dot at pixel (400, 40) lies across terminal columns 49 and 50 and has its centre
      // in terminal row 5.
      {"normal graphics", normal_pixels, 49, 5, C{0, 0}},
      {"normal graphics", normal_pixels, 50, 5, C{0, 0}},
      {"normal graphics", normal_pixels, 51, 5, C{0, 1}},
      // The first dot's left edge reaches one pixel into column 48, its top half into row 4.
      {"normal graphics", normal_pixels, 48, 5, C{0, 0}},
      {"normal graphics", normal_pixels, 47, 5, std::nullopt},
      {"normal graphics", normal_pixels, 49, 4, C{0, 0}},
      {"normal graphics", normal_pixels, 49, 3, std::nullopt},
      {"normal graphics", normal_pixels, 63, 12, C{7, 10}},
      {"normal graphics", normal_pixels, 64, 12, C{7, 10}},  // the last dot's right edge
      {"normal graphics", normal_pixels, 65, 12, std::nullopt},
      {"normal graphics", normal_pixels, 63, 13, std::nullopt},
      {"two-pass", two_pass, 71, 19, C{15, 23}},
      {"two-pass", two_pass, 72, 19, std::nullopt},
      {"two-pass", two_pass, 60, 20, std::nullopt},
      {"sideways graphics", sideways_pixels, 72, 11, C{6, 16}},
      {"sideways graphics", sideways_pixels, 73, 11, C{6, 16}},
      {"sideways graphics", sideways_pixels, 74, 11, std::nullopt},
      {"sideways graphics", sideways_pixels, 72, 12, std::nullopt},
      {"sideways graphics", sideways_pixels, 59, 8, C{3, 7}},  // centre (477, 64)
      // Draft marks stand four columns apart; the columns between belong to the nearer one.
      {"LQ draft", lq_draft, 42, 0, C{0, 0}},
      {"LQ draft", lq_draft, 43, 0, C{0, 0}},
      {"LQ draft", lq_draft, 44, 23, C{23, 1}},
      {"LQ draft", lq_draft, 74, 5, C{5, 8}},
      {"LQ draft", lq_draft, 41, 0, std::nullopt},  // the help panel's last column
      {"LQ draft", lq_draft, 75, 0, std::nullopt},
      {"LQ draft", lq_draft, 50, 24, std::nullopt},  // the prompt line
      {"LQ proportional", lq_proportional, 78, 23, C{23, 36}},
      {"LQ proportional", lq_proportional, 79, 23, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matrix::cellAt(c.layout, c.col, c.row), c.cell)
        << c.editor << " at " << c.col << "," << c.row;
  }
}

}  // namespace
