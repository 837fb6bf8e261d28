#include "matrix/input.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "pc/screen.h"

namespace matrix {

// No key of the PC's editors is Ctrl-L, and every terminal sends it as the byte itself.
constexpr std::uint8_t kCtrlL = 12;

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
    case 'l':
      return Action{Action::kLook, 0, {}};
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
  if (key.code == kCtrlL && !key.alt) return Action{Action::kLook, 0, {}};
  if (key.alt) return escapeAction(key.code);
  return std::nullopt;
}

namespace {

// Index of the text cell whose share of the line holds `pos2`, a doubled position. A text mark
// fills only its own cell: the line ends at the first and the last mark.
std::optional<int> indexAt(int pos2, int origin, int step, int last) {
  if (step <= 0) return std::nullopt;
  if (pos2 < 2 * origin || pos2 > 2 * (origin + last * step)) return std::nullopt;
  const int from_first = pos2 - 2 * origin + step;  // from the start of cell 0's share
  if (from_first < 0) return std::nullopt;
  const int index = from_first / (2 * step);
  if (index > last) return std::nullopt;
  return index;
}

// The PC pixels along one line that dot `k` owns: those nearer its centre than any other
// dot's, within its drawn extent (centre +- half); at the ends of the line, its whole extent.
// Between two dots an even step leaves one pixel as near to both: it goes to the later.
std::pair<int, int> owned(int k, int origin, int step, int half, int last) {
  const int centre = origin + k * step;
  const int lo = k == 0 ? centre - half : std::max(centre - step / 2, centre - half);
  const int hi = k == last ? centre + half : std::min(centre + step - step / 2 - 1, centre + half);
  return {lo, hi};
}

int overlap(std::pair<int, int> a, int b0, int b1) {
  return std::max(0, std::min(a.second, b1) - std::max(a.first, b0) + 1);
}

// The indices along one line whose owned pixels may meet [p0, p1].
std::pair<int, int> candidates(int p0, int p1, int origin, int step, int last) {
  const auto index = [&](int p) { return std::clamp((p - origin) / step, 0, last); };
  return {std::max(0, index(p0) - 1), std::min(last, index(p1) + 1)};
}

// The pixels of `box` that dot (i, j) owns: within its outline and its share of the lines.
int ownedArea(const Layout& layout, int i, int j, PixelBox box) {
  const int cx = layout.origin_x + j * layout.step_x;
  const int cy = layout.origin_y + i * layout.step_y;
  const auto [x_lo, x_hi] =
      owned(j, layout.origin_x, layout.step_x, kDotHalfWidth, layout.bounds.last_col);
  const auto [y_lo, y_hi] =
      owned(i, layout.origin_y, layout.step_y, kDotHalfHeight, layout.bounds.last_row);
  int area = 0;
  for (int y = std::max(box.y0, y_lo); y <= std::min(box.y1, y_hi); ++y) {
    const int half = kDotHalfWidths[y - cy + kDotHalfHeight];
    area += overlap({std::max(x_lo, cx - half), std::min(x_hi, cx + half)}, box.x0, box.x1);
  }
  return area;
}

}  // namespace

std::optional<Cell> dotAt(const Layout& layout, PixelBox box) {
  const int sx = layout.step_x;
  const int sy = layout.step_y;
  if (sx <= 0 || sy <= 0) return std::nullopt;
  const auto [j0, j1] = candidates(box.x0, box.x1, layout.origin_x, sx, layout.bounds.last_col);
  const auto [i0, i1] = candidates(box.y0, box.y1, layout.origin_y, sy, layout.bounds.last_row);
  std::optional<Cell> best;
  int best_area = 0;
  int best_distance = 0;
  for (int i = i0; i <= i1; ++i) {
    const int cy = layout.origin_y + i * sy;
    for (int j = j0; j <= j1; ++j) {
      const int area = ownedArea(layout, i, j, box);
      if (area == 0) continue;
      const int cx = layout.origin_x + j * sx;
      // Doubled, so that the middle of a box of even size stays whole.
      const int distance = std::abs(2 * cx - box.x0 - box.x1) + std::abs(2 * cy - box.y0 - box.y1);
      if (area > best_area || (area == best_area && distance < best_distance)) {
        best = Cell{i, j};
        best_area = area;
        best_distance = distance;
      }
    }
  }
  return best;
}

std::optional<Cell> cellAt(const Layout& layout, int col, int row) {
  constexpr int kCell = pc::Screen::kCellPx;
  if (layout.pixels) {
    return dotAt(layout,
                 {kCell * col, kCell * row, kCell * col + kCell - 1, kCell * row + kCell - 1});
  }
  // PC text columns and rows count from 1.
  const auto j = indexAt(2 * (col + 1), layout.origin_x, layout.step_x, layout.bounds.last_col);
  const auto i = indexAt(2 * (row + 1), layout.origin_y, layout.step_y, layout.bounds.last_row);
  if (!i || !j) return std::nullopt;
  return Cell{*i, *j};
}

std::optional<Cell> cellAt(const Layout& layout, const pc::Mouse& mouse) {
  if (layout.pixels && mouse.x0 >= 0) {
    return dotAt(layout, {mouse.x0, mouse.y0, mouse.x1, mouse.y1});
  }
  return cellAt(layout, mouse.col, mouse.row);
}

}  // namespace matrix
