#include "matrix/input.h"

#include <algorithm>
#include <string_view>

#include "pc/screen.h"

namespace matrix {

std::optional<Action> escapeAction(std::uint8_t byte) {
  static constexpr std::string_view kPlain = "1234567890";
  static constexpr std::string_view kShifted = "!@#$%^&*()";
  static constexpr std::string_view kControl = "qwertyuiop";
  const char c = static_cast<char>(byte);
  const auto key = [](std::uint8_t code) { return Action{Action::kKey, code, {}}; };
  if (auto i = kPlain.find(c); i != std::string_view::npos) return key(pc::keys::f(int(i) + 1));
  if (auto i = kShifted.find(c); i != std::string_view::npos) {
    return key(pc::keys::shiftF(int(i) + 1));
  }
  if (auto i = kControl.find(c); i != std::string_view::npos) {
    return key(pc::keys::ctrlF(int(i) + 1));
  }
  switch (c) {
    case 'z':
      return Action{Action::kUndo, 0, {}};
    case 'x':
      return Action{Action::kRedo, 0, {}};
    case 'h':
      return Action{Action::kMirror, 0, {}};
    case 'v':
      return Action{Action::kFlip, 0, {}};
    case 'n':
      return Action{Action::kInvert, 0, {}};
    case 'm':
      return Action{Action::kRotate, 0, {}};
    default:
      return std::nullopt;
  }
}

namespace {

bool isArrow(std::uint8_t code) {
  return code == pc::keys::kUp || code == pc::keys::kDown || code == pc::keys::kLeft ||
         code == pc::keys::kRight;
}

}  // namespace

std::optional<Action> actionFor(const pc::Key& key) {
  if (key.extended) {
    if (key.code == pc::keys::kMouse) return Action{Action::kMouse, 0, key.mouse};
    if (key.alt && isArrow(key.code)) return Action{Action::kShift, key.code, {}};
    return Action{Action::kKey, key.code, {}};
  }
  if (key.code == pc::keys::kCtrlZ) return Action{Action::kUndo, 0, {}};
  if (key.code == pc::keys::kCtrlY) return Action{Action::kRedo, 0, {}};
  if (key.alt) return escapeAction(key.code);
  return std::nullopt;
}

namespace {

// Index of the cell whose share of the line holds `pos2`, a doubled position, so that the
// middle of a terminal cell in pixels (8 * col + 3.5) stays a whole number. A text mark fills
// only its own cell: there the line ends at the first and the last mark.
std::optional<int> indexAt(int pos2, int origin, int step, int last, bool pixels) {
  if (step <= 0) return std::nullopt;
  if (!pixels && (pos2 < 2 * origin || pos2 > 2 * (origin + last * step))) return std::nullopt;
  const int from_first = pos2 - 2 * origin + step;  // from the start of cell 0's share
  if (from_first < 0) return std::nullopt;
  const int index = from_first / (2 * step);
  if (index > last) return std::nullopt;
  return index;
}

}  // namespace

std::optional<Cell> cellAt(const Layout& layout, int col, int row) {
  constexpr int kCell = pc::Screen::kCellPx;
  // PC text columns and rows count from 1; pixels from 0, a terminal cell's middle at +3.5.
  const int x2 = layout.pixels ? 2 * kCell * col + kCell - 1 : 2 * (col + 1);
  const int y2 = layout.pixels ? 2 * kCell * row + kCell - 1 : 2 * (row + 1);
  const auto j = indexAt(x2, layout.origin_x, layout.step_x, layout.bounds.last_col, layout.pixels);
  const auto i = indexAt(y2, layout.origin_y, layout.step_y, layout.bounds.last_row, layout.pixels);
  if (!i || !j) return std::nullopt;
  return Cell{*i, *j};
}

}  // namespace matrix
