/*
 * Edits a dot matrix in place, within rows 0 to last_row and columns 0 to last_col. Shifting and
 * turning read from a copy, because their targets can overlap dots not yet read; mirroring and
 * flipping swap pairs, and inverting treats each dot alone. Turning measures the box around the
 * dots and checks the fit before it changes anything.
 */
#include "matrix/transform.h"

#include <algorithm>

namespace matrix {

void shiftDots(DotMatrix& m, Bounds b, int down, int right) {
  const DotMatrix was = m;
  for (int i = 0; i <= b.last_row; ++i) {
    for (int j = 0; j <= b.last_col; ++j) {
      const int from_row = i - down;
      const int from_col = j - right;
      const bool inside =
          from_row >= 0 && from_row <= b.last_row && from_col >= 0 && from_col <= b.last_col;
      m.set(i, j, inside && was.on(from_row, from_col));
    }
  }
}

void mirrorDots(DotMatrix& m, Bounds b) {
  for (int i = 0; i <= b.last_row; ++i) {
    // The two indices meet in the middle, so an odd middle column stays as it is.
    for (int j = 0, k = b.last_col; j < k; ++j, --k) {
      const bool left = m.on(i, j);
      m.set(i, j, m.on(i, k));
      m.set(i, k, left);
    }
  }
}

void flipDots(DotMatrix& m, Bounds b) {
  for (int i = 0, k = b.last_row; i < k; ++i, --k) {
    for (int j = 0; j <= b.last_col; ++j) {
      const bool top = m.on(i, j);
      m.set(i, j, m.on(k, j));
      m.set(k, j, top);
    }
  }
}

void invertDots(DotMatrix& m, Bounds b) {
  for (int i = 0; i <= b.last_row; ++i) {
    for (int j = 0; j <= b.last_col; ++j) m.set(i, j, !m.on(i, j));
  }
}

namespace {

struct Box {
  int top, left, height, width;
};

bool dotsBox(const DotMatrix& m, Bounds b, Box& box) {
  // Starts inside out, so the first dot sets all four sides; bottom still -1 means no dots.
  int top = b.last_row + 1, bottom = -1, left = b.last_col + 1, right = -1;
  for (int i = 0; i <= b.last_row; ++i) {
    for (int j = 0; j <= b.last_col; ++j) {
      if (!m.on(i, j)) continue;
      top = std::min(top, i);
      bottom = std::max(bottom, i);
      left = std::min(left, j);
      right = std::max(right, j);
    }
  }
  if (bottom < 0) return false;
  box = {top, left, bottom - top + 1, right - left + 1};
  return true;
}

// Where a side of `length` cells starts once moved by `by` and kept within 0..last.
int keptInside(int start, int by, int length, int last) {
  // Needs length <= last + 1, or the clamp's limits cross; rotateDots checks that first.
  return std::clamp(start + by, 0, last - length + 1);
}

}  // namespace

bool rotateDots(DotMatrix& m, Bounds b) {
  Box box{};
  if (!dotsBox(m, b, box)) return true;  // nothing drawn: nothing to turn
  if (box.width > b.last_row + 1 || box.height > b.last_col + 1) return false;
  // The same centre; halves rounded toward the box so that two turns bring it back.
  const int half = (box.height - box.width) / 2;
  // A box 3 high and 1 wide has half = 1: it starts one row lower and one column further left, 1
  // high and 3 wide.
  const int top = keptInside(box.top, half, box.width, b.last_row);
  const int left = keptInside(box.left, -half, box.height, b.last_col);
  const DotMatrix was = m;
  for (int i = box.top; i < box.top + box.height; ++i) {
    for (int j = box.left; j < box.left + box.width; ++j) m.set(i, j, false);
  }
  // With height 3, the bottom left dot (2, 0) of the box lands on (0, 0) of the turned one.
  for (int i = 0; i < box.height; ++i) {
    for (int j = 0; j < box.width; ++j) {
      // Clockwise: the left column becomes the top row.
      if (was.on(box.top + i, box.left + j)) m.set(top + j, left + box.height - 1 - i, true);
    }
  }
  return true;
}

}  // namespace matrix
