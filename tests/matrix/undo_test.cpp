// Undo, redo, the drawing transformations and the mouse, through the editing loop of a bare
// editor on the in-memory PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_pc.h"
#include "matrix/command_keys.h"
#include "matrix/dots.h"
#include "matrix/editor.h"
#include "pc/error.h"
#include "test_editor.h"

namespace {

using namespace pc::keys;
using pc::Key;
using pc::Mouse;

// F4 shows a character the way the editors' own commands do: it writes the matrix itself and
// draws it again.
class ShowingEditor : public testing_support::TestEditor {
 public:
  using TestEditor::TestEditor;

 protected:
  bool command(std::uint8_t code) override {
    TestEditor::command(code);
    if (code != f(4)) return false;
    matrix().clear(state().last_row, state().last_col);
    for (int i = 2; i <= 5; ++i) matrix().set(i, 4, true);
    matrix().set(5, 5, true);
    drawMatrix();
    return true;
  }
};

// What the user sees between two keys: the drawing, the text and the pixels with the graphics
// cursor mark at rest.
struct Seen {
  matrix::Snapshot dots{};
  std::string text;
  std::string pixels;
  std::uint64_t generation = 0;
};

// Where two pictures differ, for the failure message; empty when they are the same.
std::string difference(const Seen& a, const Seen& b) {
  if (a.dots != b.dots) return "the dots";
  for (int r = 0; r < pc::Screen::kRows; ++r) {
    const auto row = [r](const Seen& s) {
      return s.text.substr(r * pc::Screen::kCols, pc::Screen::kCols);
    };
    if (row(a) != row(b))
      return "text row " + std::to_string(r + 1) + ": [" + row(a) + "] [" + row(b) + "]";
  }
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i]) {
      return "pixel " + std::to_string(i % pc::Screen::kWidthPx) + "," +
             std::to_string(i / pc::Screen::kWidthPx);
    }
  }
  return "";
}

// Records what is seen each time the editing loop starts to wait.
struct Recorder : pc::Console {
  explicit Recorder(fake::Pc& p) : pc(p) {}
  std::optional<Key> readKey(int timeout_ms) override { return pc.console.readKey(timeout_ms); }
  void bell() override { ++bells; }
  void idle() override {
    pc::Screen at_rest = pc.screen;
    const matrix::EditorState& s = editor->state();
    if (s.graphics) {
      matrix::drawCursorMark(at_rest, s.cursor_x, s.cursor_y,
                             editor->matrix().on(s.cursor_row, s.cursor_col));
    }
    Seen seen;
    seen.dots = editor->matrix().snapshot();
    for (int r = 1; r <= pc::Screen::kRows; ++r) seen.text += at_rest.rowText(r);
    for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
      for (int x = 0; x < pc::Screen::kWidthPx; ++x) seen.pixels += at_rest.pixel(x, y) ? '1' : '0';
    }
    seen.generation = pc.screen.generation();
    states.push_back(std::move(seen));
  }

  fake::Pc& pc;
  int bells = 0;
  matrix::Editor* editor = nullptr;
  std::vector<Seen> states;
};

struct Session {
  explicit Session(bool pixels) : graphics(pixels), editor(machine, pixels) {
    recorder.editor = &editor;
    editor.drawEditorScreen();
    editor.eraseMatrix();
  }
  // Runs the loop over the keys queued so far.
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
  }
  Session& keys(std::initializer_list<Key> ks) {
    for (const Key& k : ks) pc.console.keys.push_back(k);
    return *this;
  }
  // The terminal cell over matrix cell (row, col): the one that holds its mark or centre.
  Key mouse(Mouse::Button b, Mouse::Action a, int row, int col) const {
    const int x = graphics ? (400 + 11 * col) / 8 : 48 + col;
    const int y = graphics ? (40 + 8 * row) / 8 : 4 + row;
    return Key::mouseReport({b, a, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
  }

  bool graphics;
  fake::Pc pc;
  Recorder recorder{pc};
  pc::Machine machine{pc.screen, recorder, pc.printer, pc.files};
  ShowingEditor editor;
};

Key ord(std::uint8_t b) {
  return Key::ordinary(b);
}
Key ext(std::uint8_t c) {
  return Key::ext(c);
}

class UndoSession : public ::testing::TestWithParam<bool> {};

TEST_P(UndoSession, EveryChangeUndoneAndRedoneShowsTheExactDrawingAndScreen) {
  Session s(GetParam());
  s.keys({ext(kInsert), ext(kRight), ext(kRight), ext(kInsert), ext(kDown), ext(kInsert),
          // Del on an empty cell changes nothing and is no step.
          ext(kLeft), ext(kDelete)});
  // A stroke of five cells, then a right click in its middle.
  s.keys({s.mouse(Mouse::kLeft, Mouse::kPress, 3, 3), s.mouse(Mouse::kLeft, Mouse::kDrag, 3, 5),
          s.mouse(Mouse::kLeft, Mouse::kDrag, 3, 7),
          s.mouse(Mouse::kNoButton, Mouse::kRelease, 3, 7),
          s.mouse(Mouse::kRight, Mouse::kPress, 3, 5),
          s.mouse(Mouse::kNoButton, Mouse::kRelease, 3, 5)});
  s.keys({Key::withAlt(ext(kRight)), Key::withAlt(ord('h')), Key::withAlt(ord('v')),
          Key::withAlt(ord('n')), ext(f(4)), Key::withAlt(ord('m')), Key::withAlt(ext(kUp)),
          ext(f(8)), Key::withAlt(ext(kLeft))});
  s.run();

  // The first picture and each picture after a change; states[k + 1] is seen after key k. The
  // pictures inside the stroke (after its press and its drags) are not steps.
  std::vector<Seen> changes;
  const std::vector<Seen>& st = s.recorder.states;
  for (std::size_t k = 0; k < st.size(); ++k) {
    if (k >= 9 && k <= 11) continue;
    if (changes.empty() || st[k].dots != changes.back().dots) changes.push_back(st[k]);
  }
  const int steps = static_cast<int>(changes.size()) - 1;
  ASSERT_EQ(steps, 13);

  // Every step taken back in turn, then one undo too many; then all redone (Ctrl-Y and Esc x
  // by turns), and one redo too many.
  s.recorder.states.clear();
  for (int i = 0; i <= steps; ++i) s.keys({ord(kCtrlZ)});
  for (int i = 0; i <= steps; ++i) {
    if (i % 2 == 0) {
      s.keys({ord(kCtrlY)});
    } else {
      s.keys({Key::withAlt(ord('x'))});
    }
  }
  s.run();
  const std::vector<Seen>& after = s.recorder.states;  // [0]: before the first undo
  ASSERT_EQ(after.size(), static_cast<std::size_t>(2 * steps + 3));
  for (int n = 1; n <= steps; ++n)
    EXPECT_EQ(difference(after[n], changes[steps - n]), "") << "undo " << n;
  EXPECT_EQ(difference(after[steps + 1], changes[0]), "");
  for (int m = 0; m < steps; ++m) {
    EXPECT_EQ(difference(after[steps + 2 + m], changes[m + 1]), "") << "redo " << m + 1;
  }
  EXPECT_EQ(difference(after[2 * steps + 2], changes[steps]), "");
}

INSTANTIATE_TEST_SUITE_P(TextAndGraphics, UndoSession, ::testing::Bool());

TEST_P(UndoSession, UndoingADotCostsWhatTurningItOffDoes) {
  Session s(GetParam());
  s.keys({ext(kRight), ext(kInsert), ext(kDelete), ext(kInsert), ord(kCtrlZ)});
  s.run();
  const std::vector<Seen>& st = s.recorder.states;
  ASSERT_EQ(st.size(), 6u);
  const auto cost = [&](int i) { return st[i].generation - st[i - 1].generation; };
  EXPECT_EQ(difference(st[5], st[3]), "");
  EXPECT_EQ(cost(5), cost(3));  // the undo against the Delete
}

// A report from a terminal that gives the pointer in pixels, here one PC pixel for each.
Key pixelReport(Mouse::Button b, Mouse::Action a, int x, int y) {
  Mouse m{b, a, static_cast<std::int16_t>(x / 8), static_cast<std::int16_t>(y / 8)};
  m.x0 = m.x1 = static_cast<std::int16_t>(x);
  m.y0 = m.y1 = static_cast<std::int16_t>(y);
  return Key::mouseReport(m);
}

TEST(PixelStrokes, AnyPartOfADotSetsThatDotAndTheDotsBetweenReports) {
  Session s(true);
  const matrix::DotMatrix& m = s.editor.matrix();
  // From the left edge of column 0 (PC pixel 391) to column 2, in one drag report.
  s.keys({pixelReport(Mouse::kLeft, Mouse::kPress, 391, 40),
          pixelReport(Mouse::kLeft, Mouse::kDrag, 420, 40),
          pixelReport(Mouse::kNoButton, Mouse::kRelease, 420, 40)});
  s.run();
  for (int j = 0; j <= 10; ++j) EXPECT_EQ(m.on(0, j), j <= 2) << j;
  // The upper half of a dot in row 1 is in the terminal cell of row 0's lower half: the dot
  // under the pointer is set, not the one above.
  s.keys({pixelReport(Mouse::kLeft, Mouse::kPress, 455, 44),
          pixelReport(Mouse::kNoButton, Mouse::kRelease, 455, 44)});
  s.run();
  EXPECT_TRUE(m.on(1, 5));
  EXPECT_FALSE(m.on(0, 5));
  // The right button clears from the dot's lower edge.
  s.keys({pixelReport(Mouse::kRight, Mouse::kPress, 455, 51),
          pixelReport(Mouse::kNoButton, Mouse::kRelease, 455, 51)});
  s.run();
  EXPECT_FALSE(m.on(1, 5));
  // One pixel left of column 0's edge is beside the matrix: nothing changes.
  const matrix::Snapshot before = m.snapshot();
  s.keys({pixelReport(Mouse::kLeft, Mouse::kPress, 390, 48),
          pixelReport(Mouse::kNoButton, Mouse::kRelease, 390, 48)});
  s.run();
  EXPECT_EQ(m.snapshot(), before);
  EXPECT_EQ(s.editor.state().cursor_row, 1);
  EXPECT_EQ(s.editor.state().cursor_col, 5);
}

TEST_P(UndoSession, AStrokeCoversTheCellsBetweenReportsAndTheClickOffTheMatrixDoesNothing) {
  Session s(GetParam());
  const matrix::Snapshot empty = s.editor.matrix().snapshot();
  // Off the matrix: a click and a stroke that starts there change nothing.
  s.keys({Key::mouseReport({Mouse::kLeft, Mouse::kPress, 2, 2}),
          Key::mouseReport({Mouse::kNoButton, Mouse::kRelease, 2, 2}),
          Key::mouseReport({Mouse::kLeft, Mouse::kPress, 10, 6}),
          s.mouse(Mouse::kLeft, Mouse::kDrag, 2, 4),
          s.mouse(Mouse::kNoButton, Mouse::kRelease, 2, 4)});
  s.run();
  EXPECT_EQ(s.editor.matrix().snapshot(), empty);
  // One report at each end of a diagonal and of a row: every cell between is drawn.
  s.keys({s.mouse(Mouse::kLeft, Mouse::kPress, 0, 0), s.mouse(Mouse::kLeft, Mouse::kDrag, 4, 4),
          s.mouse(Mouse::kLeft, Mouse::kDrag, 4, 10)});
  s.run();
  const matrix::DotMatrix& m = s.editor.matrix();
  for (int k = 0; k <= 4; ++k) EXPECT_TRUE(m.on(k, k)) << k;
  for (int j = 4; j <= 10; ++j) EXPECT_TRUE(m.on(4, j)) << j;
  EXPECT_EQ(s.editor.state().cursor_row, 4);
  EXPECT_EQ(s.editor.state().cursor_col, 10);
  // A key ends the stroke (its release may never come); the right button clears.
  s.keys({ext(kHome), s.mouse(Mouse::kRight, Mouse::kPress, 4, 10),
          s.mouse(Mouse::kRight, Mouse::kDrag, 4, 4),
          Key::mouseReport({Mouse::kNoButton, Mouse::kRelease, 0, 0})});
  s.run();
  for (int j = 4; j <= 10; ++j) EXPECT_FALSE(m.on(4, j)) << j;
  EXPECT_TRUE(m.on(3, 3));
  // Two strokes, two steps.
  s.keys({ord(kCtrlZ)});
  s.run();
  for (int j = 4; j <= 10; ++j) EXPECT_TRUE(m.on(4, j)) << j;
  s.keys({ord(kCtrlZ)});
  s.run();
  EXPECT_EQ(m.snapshot(), empty);
}

TEST_P(UndoSession, ATurnThatDoesNotFitChangesNothing) {
  Session s(GetParam());
  // A full row of eleven cannot stand in eight rows.
  s.keys({s.mouse(Mouse::kLeft, Mouse::kPress, 0, 0), s.mouse(Mouse::kLeft, Mouse::kDrag, 0, 10),
          s.mouse(Mouse::kNoButton, Mouse::kRelease, 0, 10), Key::withAlt(ord('m'))});
  s.run();
  const std::vector<Seen>& st = s.recorder.states;
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(difference(st[4], st[3]), "");
  // No more drawn than for the release, which draws nothing.
  EXPECT_EQ(st[4].generation - st[3].generation, st[3].generation - st[2].generation);
  EXPECT_EQ(s.recorder.bells, 1);
  // Nothing to undo but the stroke.
  s.keys({ord(kCtrlZ)});
  s.run();
  EXPECT_EQ(s.editor.matrix().snapshot(), matrix::Snapshot{});
}

// A bare editor with a font of eight values and commands that change it the ways the editors'
// loads and stores do: F3 puts a whole other font in, F6 stores the drawing's top row in the
// next slot, F5 is a load that fails before it changes anything, F9 one that fails half way,
// F2 changes the drawing and the font together, F4 shows slot 0 (the drawing alone).
class FontEditor : public matrix::Editor {
 public:
  struct Font {
    std::array<std::int16_t, 8> slots{};
  };

  explicit FontEditor(pc::Machine& m) : matrix::Editor(m, makeConfig(), makeState()) {}
  Font font;
  int loads = 0;

 protected:
  std::span<std::byte> fontBytes() override { return matrix::tableBytes(font); }
  bool command(std::uint8_t code) override {
    static constexpr std::array<matrix::CommandKey<FontEditor>, 5> kKeys = {{
        {f(3), &FontEditor::load, matrix::kChangesFont},
        {f(6), &FontEditor::store, matrix::kChangesFont},
        {f(5), &FontEditor::failedLoad, matrix::kChangesFont},
        {f(9), &FontEditor::halfLoad, matrix::kChangesFont},
        {f(2), &FontEditor::storeAndShift, matrix::kChangesFont},
    }};
    if (code == f(4)) {
      show();
      return true;
    }
    return matrix::runCommandKey(*this, kKeys, code);
  }

 private:
  void load() {
    ++loads;
    for (std::size_t k = 0; k < font.slots.size(); ++k) {
      font.slots[k] = static_cast<std::int16_t>(100 * loads + static_cast<int>(k));
    }
    state().last_slot = 3;
  }
  void store() {
    int& last = state().last_slot;
    last = (last + 1) % 8;
    font.slots[static_cast<std::size_t>(last)] = static_cast<std::int16_t>(topRow());
  }
  void failedLoad() { pc::raise(pc::ErrorNumber::kFileNotFound); }
  void halfLoad() {
    font.slots[0] = -1;
    pc::raise(pc::ErrorNumber::kInputPastEnd);
  }
  void storeAndShift() {
    store();
    matrix().set(7, 10, !matrix().on(7, 10));
    drawCell(7, 10);
  }
  void show() {
    for (int j = 0; j <= 10; ++j) matrix().set(0, j, (font.slots[0] >> j) & 1);
    state().remembered = 65;
    drawMatrix();
  }
  int topRow() const {
    int row = 0;
    for (int j = 0; j <= 10; ++j) row |= matrix().on(0, j) ? 1 << j : 0;
    return row;
  }
  static matrix::EditorConfig makeConfig() {
    matrix::EditorConfig c;
    c.panel = testing_support::kPanel;
    c.font_size = sizeof(Font);
    return c;
  }
  static matrix::EditorState makeState() {
    matrix::EditorState s;
    s.geometry = matrix::kTextGeometry;
    s.last_row = 7;
    s.last_col = 10;
    return s;
  }
};

// What an undo puts back: the drawing, the font and its last slot. (The remembered value
// comes back only with a font command that changed it.)
struct FontState {
  matrix::Snapshot dots{};
  FontEditor::Font font;
  int last_slot = 0;
  bool operator==(const FontState& o) const {
    return dots == o.dots && font.slots == o.font.slots && last_slot == o.last_slot;
  }
};

struct FontSession {
  FontSession() {
    editor.drawEditorScreen();
    editor.eraseMatrix();
  }
  FontSession& keys(std::initializer_list<Key> ks) {
    for (const Key& k : ks) pc.console.keys.push_back(k);
    return *this;
  }
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
  }
  FontState now() const {
    return {editor.matrix().snapshot(), editor.font, editor.state().last_slot};
  }
  // Runs each key alone and gives the state after each, the state before them first.
  std::vector<FontState> each(std::initializer_list<Key> ks) {
    std::vector<FontState> seen{now()};
    for (const Key& k : ks) {
      keys({k}).run();
      seen.push_back(now());
    }
    return seen;
  }
  std::string prompt() const { return pc.row(25); }

  fake::Pc pc;
  FontEditor editor{pc.machine};
};

TEST(FontUndo, DotsAndFontStepsComeBackInTheOrderTheyWereTaken) {
  FontSession s;
  const std::vector<FontState> seen = s.each({
      ext(kInsert), ext(f(6)),    // a dot, stored
      ext(kRight), ext(kInsert),  // another dot
      ext(f(3)),                  // a load
      ext(f(5)),                  // a load that fails: no step
      ext(kInsert),               // a dot already set: no step
      ext(f(2)),                  // a store that moves a dot too: one step
      ext(f(4)),                  // slot 0 shown, a value remembered: the drawing's step
      ext(kDown), ext(kInsert),   // a dot
      ext(f(9)),                  // a load that failed half way: its change is a step
  });
  // The states the steps lead to, each once.
  std::vector<FontState> steps;
  for (const FontState& st : seen) {
    if (steps.empty() || !(st == steps.back())) steps.push_back(st);
  }
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(s.editor.font.slots[0], -1);

  for (std::size_t n = steps.size() - 1; n-- > 0;) {
    s.keys({ord(kCtrlZ)}).run();
    ASSERT_EQ(s.now(), steps[n]) << "undo to step " << n;
  }
  s.keys({ord(kCtrlZ)}).run();  // nothing more
  EXPECT_EQ(s.now(), steps[0]);
  for (std::size_t n = 1; n < steps.size(); ++n) {
    s.keys({ord(kCtrlY)}).run();
    ASSERT_EQ(s.now(), steps[n]) << "redo to step " << n;
  }
}

TEST(FontUndo, RowTwentyFiveSaysWhenTheFontCameBackAndTheValuesThatDidNotChangeStay) {
  FontSession s;
  s.keys({ext(f(3)), ext(kInsert), ext(f(4))}).run();
  ASSERT_EQ(s.editor.state().remembered, 65);
  const std::string shown = s.prompt();
  s.keys({ord(kCtrlZ)}).run();  // the drawing of F4
  EXPECT_EQ(s.prompt(), shown);
  s.keys({ord(kCtrlZ), ord(kCtrlZ)}).run();  // the dot, then the load
  EXPECT_EQ(s.prompt(), matrix::kFontUndone);
  EXPECT_EQ(s.editor.font.slots, FontEditor::Font{}.slots);
  EXPECT_EQ(s.editor.state().last_slot, -1);
  // The load did not change the remembered value, so it stays what F4 made it.
  EXPECT_EQ(s.editor.state().remembered, 65);
  s.keys({ord(kCtrlY)}).run();
  EXPECT_EQ(s.prompt(), matrix::kFontRedone);
  EXPECT_EQ(s.editor.state().last_slot, 3);
  EXPECT_EQ(s.editor.font.slots[7], 107);
}

TEST(FontUndo, AFullHistoryForgetsTheOldestStepsAndKeepsTheRestWhole) {
  FontSession s;
  constexpr int kFont = matrix::UndoHistory::kFontSteps;
  constexpr int kLoads = kFont + 3;
  // A dot and a load, and again: each a step.
  std::vector<FontState> seen{s.now()};
  for (int n = 0; n < kLoads; ++n) {
    const std::vector<FontState> two = s.each({ext(n % 2 == 0 ? kInsert : kDelete), ext(f(3))});
    seen.insert(seen.end(), two.begin() + 1, two.end());
  }
  // Only kFont loads can be taken back, with the dots after the oldest of them.
  const int last = 2 * kLoads;
  const int oldest = last - 2 * kFont;
  for (int n = last - 1; n >= oldest; --n) {
    s.keys({ord(kCtrlZ)}).run();
    ASSERT_EQ(s.now(), seen[static_cast<std::size_t>(n)]) << "undo to " << n;
  }
  s.keys({ord(kCtrlZ)}).run();
  EXPECT_EQ(s.now(), seen[static_cast<std::size_t>(oldest)]);
  for (int n = oldest + 1; n <= last; ++n) s.keys({ord(kCtrlY)}).run();
  ASSERT_EQ(s.now(), seen.back());

  // A load, then so many dots that the ring forgets it: its copy of the font is free again,
  // and as many loads as ever can be taken back after.
  s.keys({ext(f(3))}).run();
  for (int n = 0; n < matrix::UndoHistory::kSteps; ++n) {
    s.keys({ext(n % 2 == 0 ? kDelete : kInsert)});
  }
  s.run();
  std::vector<FontState> after{s.now()};
  for (int n = 0; n < kFont; ++n) {
    const std::vector<FontState> two = s.each({ext(f(3)), ext(kDelete), ext(kInsert)});
    after.insert(after.end(), two.begin() + 1, two.end());
  }
  for (std::size_t n = after.size() - 1; n-- > 0;) {
    s.keys({ord(kCtrlZ)}).run();
    ASSERT_EQ(s.now(), after[n]) << "undo to " << n;
  }
}

}  // namespace
