#include "matrix/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/charset.h"

namespace {

using matrix::Action;
using matrix::KeyDecoder;
using pc::Key;
using namespace pc::keys;

Action key(std::uint8_t code) {
  return {Action::kKey, code, {}};
}
Action kind(Action::Kind k, std::uint8_t code = 0) {
  return {k, code, {}};
}
Key byte(std::uint8_t b) {
  return Key::ordinary(b);
}
// The code page 437 byte a terminal's Latin-1 character arrives as.
Key latin1(char32_t c) {
  return Key::ordinary(*pc::unicodeToCp437(c));
}

std::vector<Action> decode(KeyDecoder& d, const std::vector<Key>& keys) {
  std::vector<Action> out;
  for (const Key& k : keys) {
    if (auto a = d.feed(k)) out.push_back(*a);
  }
  return out;
}

TEST(KeyDecoder, KeysPrefixesAndMetaGiveTheirActions) {
  const pc::Mouse click{pc::Mouse::kLeft, pc::Mouse::kPress, 50, 5};
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<Action> actions;
  };
  const Case cases[] = {
      {"extended keys run as themselves",
       {Key::ext(kInsert), Key::ext(f(3))},
       {key(kInsert), key(f(3))}},
      {"letters do nothing", {byte('a'), byte('z'), byte('1')}, {}},
      {"Esc and a digit", {byte(kEscape), byte('1')}, {key(f(1))}},
      {"Esc and a letter",
       {byte(kEscape), byte('z'), byte(kEscape), byte('m')},
       {kind(Action::kUndo), kind(Action::kRotate)}},
      {"Esc and an arrow shifts",
       {byte(kEscape), Key::ext(kLeft), Key::ext(kLeft)},
       {kind(Action::kShift, kLeft), key(kLeft)}},
      {"Esc and a function key is that key", {byte(kEscape), Key::ext(f(2))}, {key(f(2))}},
      {"Esc and a key without an action", {byte(kEscape), byte('a'), byte('1')}, {}},
      {"two Escs", {byte(kEscape), byte(kEscape), byte('1')}, {}},
      {"Alt and a key",
       {Key::withAlt(byte('x')), Key::withAlt(byte('('))},
       {kind(Action::kRedo), key(shiftF(9))}},
      {"Alt and an arrow", {Key::withAlt(Key::ext(kUp))}, {kind(Action::kShift, kUp)}},
      {"8-bit meta",
       {latin1(U'\u00b1'), latin1(U'\u00f1'), latin1(U'\u00fa'), latin1(U'\u00e8')},
       {key(f(1)), key(ctrlF(1)), kind(Action::kUndo), kind(Action::kMirror)}},
      {"a Latin-1 letter without an action", {latin1(U'\u00e1')}, {}},
      {"Ctrl-Z and Ctrl-Y",
       {byte(kCtrlZ), byte(kCtrlY), byte(kEscape), byte(kCtrlZ)},
       {kind(Action::kUndo), kind(Action::kRedo), kind(Action::kUndo)}},
      {"a mouse report ends a waiting Esc",
       {byte(kEscape), Key::mouseReport(click), byte('1')},
       {Action{Action::kMouse, 0, click}}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(decode(d, c.keys), c.actions) << c.what;
    EXPECT_FALSE(d.escapePending()) << c.what;
  }
}

TEST(KeyDecoder, AnEscIsForgottenAfterTwoSecondsOfWaiting) {
  KeyDecoder d;
  EXPECT_EQ(d.timeoutMs(-1), -1);
  EXPECT_EQ(d.timeoutMs(150), 150);
  d.feed(byte(kEscape));
  // Without a bound of its own the loop now waits for the Esc's time at most.
  EXPECT_EQ(d.timeoutMs(-1), 2000);
  for (int i = 0; i < 13; ++i) d.waited(d.timeoutMs(150));
  EXPECT_TRUE(d.escapePending());
  EXPECT_EQ(d.timeoutMs(150), 50);
  d.waited(-1);  // an unbounded wait tells nothing of the time
  EXPECT_TRUE(d.escapePending());
  d.waited(50);
  EXPECT_FALSE(d.escapePending());
  EXPECT_EQ(d.feed(byte('1')), std::nullopt);
  EXPECT_EQ(d.timeoutMs(-1), -1);
}

// The matrix geometry of each editor kind, and the terminal cells of its corners.
TEST(MouseCells, TerminalCellsMapThroughEachEditorsGeometry) {
  struct Case {
    const char* editor;
    matrix::Layout layout;
    int col, row;
    std::optional<matrix::Cell> cell;
  };
  const matrix::Layout normal_text{false, 49, 5, 1, 1, {7, 10}};
  const matrix::Layout normal_pixels{true, 400, 40, 11, 8, {7, 10}};
  const matrix::Layout two_pass{false, 49, 5, 1, 1, {15, 23}};
  const matrix::Layout sideways_pixels{true, 400, 40, 11, 8, {6, 16}};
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
      {"normal graphics", normal_pixels, 48, 5, std::nullopt},
      {"normal graphics", normal_pixels, 49, 4, std::nullopt},
      {"normal graphics", normal_pixels, 63, 12, C{7, 10}},
      {"normal graphics", normal_pixels, 64, 12, std::nullopt},
      {"normal graphics", normal_pixels, 63, 13, std::nullopt},
      {"two-pass", two_pass, 71, 19, C{15, 23}},
      {"two-pass", two_pass, 72, 19, std::nullopt},
      {"two-pass", two_pass, 60, 20, std::nullopt},
      {"sideways graphics", sideways_pixels, 72, 11, C{6, 16}},
      {"sideways graphics", sideways_pixels, 73, 11, std::nullopt},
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
