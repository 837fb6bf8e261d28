// The graphics-mode picture of the normal and sideways editors after start-up and after
// sequences of cursor moves, Insert and Delete, pixel for pixel against the dot tables.
#include <gtest/gtest.h>

#include <vector>

#include "graphics_fixture.h"
#include "matrix/dots.h"
#include "normal/normal_editor.h"
#include "sideways/sideways_editor.h"

namespace graphics_test {
namespace {

using pc::keys::kDelete;
using pc::keys::kDown;
using pc::keys::kEnd;
using pc::keys::kHome;
using pc::keys::kInsert;
using pc::keys::kLeft;
using pc::keys::kRight;
using pc::keys::kUp;

// The editing loop of the matrix screen replayed on the model: cursor restore before each
// key, the key's action, and the cursor-on mark while the editor waits for the next key.
class ModelEditor {
 public:
  ModelEditor(int rows, int cols, bool wrap, int blank_last_col)
      : rows_(rows),
        cols_(cols),
        wrap_(wrap),
        blank_last_col_(blank_last_col),
        m_(static_cast<std::size_t>(rows * cols), 0) {}

  // Start-up: the screen's text, then Erase Matrix.
  void start(const pc::Screen& screen) {
    model.text(screen);
    drawMatrix();
  }
  void press(std::uint8_t code) {
    model.plus(x(c_), y(r_), on(r_, c_));
    switch (code) {
      case kHome:
        r_ = c_ = 0;
        break;
      case kEnd:
        r_ = rows_ - 1;
        c_ = cols_ - 1;
        break;
      case kUp:
        r_ = r_ > 0 ? r_ - 1 : (wrap_ ? rows_ - 1 : 0);
        break;
      case kDown:
        r_ = r_ < rows_ - 1 ? r_ + 1 : (wrap_ ? 0 : r_);
        break;
      case kLeft:
        c_ = c_ > 0 ? c_ - 1 : (wrap_ ? cols_ - 1 : 0);
        break;
      case kRight:
        c_ = c_ < cols_ - 1 ? c_ + 1 : (wrap_ ? 0 : c_);
        break;
      case kInsert:
        set(r_, c_, 1);
        model.solid(x(c_), y(r_));
        break;
      case kDelete:
        set(r_, c_, 0);
        model.clear(x(c_), y(r_));
        if (c_ > 0) mark(r_, c_ - 1);
        if (c_ < cols_ - 1) mark(r_, c_ + 1);
        break;
      case pc::keys::f(8):
        r_ = c_ = 0;
        std::fill(m_.begin(), m_.end(), 0);
        drawMatrix();
        break;
      default:
        FAIL() << "no model for key " << int{code};
    }
  }
  // The editor is waiting for a key: its cursor is on.
  graphics::Picture waiting() {
    Model shown = model;
    shown.plus(x(c_), y(r_), 1);
    return shown.picture;
  }

  Model model;

 private:
  static int x(int col) { return 400 + col * 11; }
  static int y(int row) { return 40 + row * 8; }
  int on(int r, int c) const { return m_[static_cast<std::size_t>(r * cols_ + c)]; }
  void set(int r, int c, int v) { m_[static_cast<std::size_t>(r * cols_ + c)] = v; }
  void mark(int r, int c) {
    if (on(r, c)) {
      model.solid(x(c), y(r));
    } else {
      model.ring(x(c), y(r));
    }
  }
  void drawMatrix() {
    model.blank(5, 15, 49, blank_last_col_);
    for (int pass = 0; pass < 2; ++pass) {
      for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
          if (on(r, c) == pass) mark(r, c);
        }
      }
    }
  }

  int rows_, cols_;
  bool wrap_;
  int blank_last_col_;
  int r_ = 0, c_ = 0;
  std::vector<int> m_;
};

struct Sequence {
  const char* name;
  std::vector<std::uint8_t> keys;
};

const Sequence kSequences[] = {
    {"start-up", {}},
    {"one dot on", {kInsert}},
    {"insert twice changes nothing", {kInsert, kInsert}},
    {"delete of an off cell", {kRight, kDelete}},
    // Del redraws the left and right neighbours, which its cleared run had wiped.
    {"delete between set neighbours", {kInsert, kRight, kInsert, kRight, kInsert, kLeft, kDelete}},
    {"delete between empty neighbours", {kRight, kInsert, kDelete}},
    // Neighbours above and below are not redrawn: their shared bars stay.
    {"vertical neighbours share bars",
     {kInsert, kDown, kInsert, kDown, kInsert, kUp, kDelete, kUp}},
    {"delete at column 0 and at the last column",
     {kInsert, kRight, kInsert, kLeft, kDelete, kEnd, kInsert, kLeft, kInsert, kRight, kDelete}},
    {"wrapping moves", {kLeft, kInsert, kUp, kInsert, kHome, kDown}},
    {"erase matrix blanks every solid dot",
     {kInsert, kDown, kRight, kInsert, kEnd, kInsert, pc::keys::f(8)}},
};

class NormalEditorPicture : public ::testing::TestWithParam<Sequence> {};

TEST_P(NormalEditorPicture, MatchesTheDotTables) {
  FontPc pc;
  pc.line("Y").line("N");
  for (std::uint8_t k : GetParam().keys) pc.key(k);
  ASSERT_TRUE(fake::runUntilKeysRunOut([&] { normal::runEditor(pc.machine); }));
  ASSERT_TRUE(pc.screen.graphicsMode());

  ModelEditor model(8, 11, /*wrap=*/true, /*blank_last_col=*/65);
  model.start(pc.screen);
  for (std::uint8_t k : GetParam().keys) model.press(k);
  EXPECT_EQ(differences(pictureOf(pc.screen), model.waiting()), "");
}

INSTANTIATE_TEST_SUITE_P(Sequences, NormalEditorPicture, ::testing::ValuesIn(kSequences),
                         [](const auto& param_info) {
                           std::string name = param_info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The model's shapes are the primitives' own, with the tables' pixel counts: the ring at
// (400, 40), the solid dot, and Delete's clear over the solid dot.
TEST(DotPicture, ModelShapesAreThePrimitives) {
  pc::Screen screen(&graphics::pcFont());
  screen.setGraphicsMode(true);
  Model model;
  matrix::drawDotRing(screen, 400, 40);
  model.ring(400, 40);
  EXPECT_EQ(litCount(pictureOf(screen)), 24);
  EXPECT_EQ(differences(pictureOf(screen), model.picture), "");
  matrix::drawDotSolid(screen, 400, 40);
  model.solid(400, 40);
  EXPECT_EQ(litCount(pictureOf(screen)), 131);
  EXPECT_FALSE(screen.pixel(403, 36));
  EXPECT_FALSE(screen.pixel(397, 44));
  EXPECT_EQ(differences(pictureOf(screen), model.picture), "");
  matrix::drawDotClear(screen, 400, 40);
  model.clear(400, 40);
  EXPECT_EQ(litCount(pictureOf(screen)), 24);
  EXPECT_EQ(differences(pictureOf(screen), model.picture), "");
}

// Erase Matrix blanks exactly text rows 5-15, columns 49-65: a stray pixel inside the area
// goes, one just outside stays.
TEST(DotPicture, EraseMatrixBlanksExactlyTheMatrixArea) {
  FontPc pc;
  normal::NormalEditor editor(pc.machine, true, normal::PrinterKind::kFx);
  editor.drawEditorScreen();
  editor.eraseMatrix();
  const struct {
    int x, y;
    bool blanked;
  } kStray[] = {{384, 32, true},  {519, 119, true}, {450, 70, true},  {383, 60, false},
                {520, 60, false}, {450, 31, false}, {450, 120, false}};
  for (const auto& p : kStray) pc.screen.setPixel(p.x, p.y, 1);
  editor.handleKey(pc::keys::f(8));
  for (const auto& p : kStray) {
    EXPECT_EQ(pc.screen.pixel(p.x, p.y), !p.blanked) << p.x << "," << p.y;
  }
}

// The sideways editor's widest type has 17 columns, whose marks reach pixel 585, past the
// usual matrix area: after Delete and after Erase Matrix no part of a solid dot may remain.
TEST(SidewaysPicture, SeventeenColumnsLeaveNoRemnant) {
  const std::vector<std::vector<std::uint8_t>> kRuns = {
      {kEnd, kInsert, kLeft, kInsert, kRight, kDelete},
      {kEnd, kInsert, kLeft, kInsert, kUp, kInsert, pc::keys::f(8)},
      {kEnd, kInsert, kHome, pc::keys::f(8), kEnd},
  };
  for (const auto& keys : kRuns) {
    FontPc pc;
    pc.line("Y").line("6");
    for (std::uint8_t k : keys) pc.key(k);
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { sideways::runEditor(pc.machine); }));
    ModelEditor model(7, 17, /*wrap=*/false, /*blank_last_col=*/80);
    model.start(pc.screen);
    for (std::uint8_t k : keys) model.press(k);
    const graphics::Picture want = model.waiting();
    const graphics::Picture got = pictureOf(pc.screen);
    // Every pixel of the cells the marks reach (x 391-585, y 36-92) and their text cells.
    int wrong = 0;
    for (int y = 32; y < 96; ++y) {
      for (int x = 384; x < 592; ++x) wrong += got.at(x, y) != want.at(x, y);
    }
    EXPECT_EQ(wrong, 0) << differences(got, want);
  }
}

}  // namespace
}  // namespace graphics_test
