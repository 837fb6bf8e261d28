// Box drawing, shades and blocks, drawn by rule for each face: their lines run to the cell's
// edges on the columns the head keeps, so that they join the next cell across and, where the
// line spacing is no more than the head's height (1/8 inch and less), the next line down.
#include <algorithm>

#include "printview/rom_design.h"

namespace printview::rom::design {
namespace {

// Where a face's lines fall: vertical lines at the left, middle and right of a double line's
// columns, horizontal ones at its top, middle and bottom rows.
struct LineGrid {
  int columns;  // columns a horizontal line spans, from 0 (even ones printed)
  int rows;     // pins a vertical line spans
  std::array<int, 3> x;
  std::array<int, 2> x_dots;  // a vertical line's columns, from its x
  std::array<int, 3> y;
  std::array<int, 2> y_dots;  // a horizontal line's pins, from its y
};

LineGrid lineGrid(Face face) {
  switch (face) {
    case Face::kNinePin:
      return {11, 9, {4, 6, 8}, {0, 0}, {3, 4, 5}, {0, 0}};
    case Face::kLqDraft:
      return {11, 24, {4, 6, 8}, {0, 0}, {7, 11, 15}, {0, 1}};
    case Face::kLqLetter:
      return {35, 24, {11, 17, 23}, {-1, 1}, {7, 11, 15}, {0, 1}};
  }
  return {};
}

// The arms of a box-drawing character: up, down, left, right; 0 none, 1 single, 2 double.
struct Arms {
  char32_t character;
  std::uint8_t up, down, left, right;
};
constexpr std::array<Arms, 40> kBoxes = {{
    {U'\u2500', 0, 0, 1, 1}, {U'\u2502', 1, 1, 0, 0}, {U'\u250C', 0, 1, 0, 1},
    {U'\u2510', 0, 1, 1, 0}, {U'\u2514', 1, 0, 0, 1}, {U'\u2518', 1, 0, 1, 0},
    {U'\u251C', 1, 1, 0, 1}, {U'\u2524', 1, 1, 1, 0}, {U'\u252C', 0, 1, 1, 1},
    {U'\u2534', 1, 0, 1, 1}, {U'\u253C', 1, 1, 1, 1}, {U'\u2550', 0, 0, 2, 2},
    {U'\u2551', 2, 2, 0, 0}, {U'\u2552', 0, 1, 0, 2}, {U'\u2553', 0, 2, 0, 1},
    {U'\u2554', 0, 2, 0, 2}, {U'\u2555', 0, 1, 2, 0}, {U'\u2556', 0, 2, 1, 0},
    {U'\u2557', 0, 2, 2, 0}, {U'\u2558', 1, 0, 0, 2}, {U'\u2559', 2, 0, 0, 1},
    {U'\u255A', 2, 0, 0, 2}, {U'\u255B', 1, 0, 2, 0}, {U'\u255C', 2, 0, 1, 0},
    {U'\u255D', 2, 0, 2, 0}, {U'\u255E', 1, 1, 0, 2}, {U'\u255F', 2, 2, 0, 1},
    {U'\u2560', 2, 2, 0, 2}, {U'\u2561', 1, 1, 2, 0}, {U'\u2562', 2, 2, 1, 0},
    {U'\u2563', 2, 2, 2, 0}, {U'\u2564', 0, 1, 2, 2}, {U'\u2565', 0, 2, 1, 1},
    {U'\u2566', 0, 2, 2, 2}, {U'\u2567', 1, 0, 2, 2}, {U'\u2568', 2, 0, 1, 1},
    {U'\u2569', 2, 0, 2, 2}, {U'\u256A', 1, 1, 2, 2}, {U'\u256B', 2, 2, 1, 1},
    {U'\u256C', 2, 2, 2, 2},
}};

constexpr std::array<char32_t, 8> kAreas = {U'\u2591', U'\u2592', U'\u2593', U'\u2588',
                                            U'\u2584', U'\u258C', U'\u2590', U'\u2580'};

int half(std::uint8_t kind) {
  return kind == 2 ? 1 : 0;
}

// A line's lines: a double one at offsets -1 and +1, a single one at 0.
std::vector<int> offsets(std::uint8_t kind) {
  if (kind == 2) return {-1, 1};
  return {0};
}

// Where a line of an arm stops inside the cell, as an offset of the crossing lines: a line
// beside a crossing arm stops at that arm's near line (the inner corner); one with nothing
// beside it runs to the far line (the outer corner); a single line runs to the far line too.
int stop(int offset, std::uint8_t before, std::uint8_t after, int near_sign) {
  const int far = std::max(half(before), half(after));
  if (offset == 0) return -near_sign * far;
  const std::uint8_t side = offset < 0 ? before : after;
  return side ? near_sign * half(side) : -near_sign * far;
}

void horizontal(Glyph& g, const LineGrid& grid, int y, int from, int to) {
  for (int c = std::max(0, from); c <= std::min(to, grid.columns - 1); ++c) {
    if (c % 2 != 0) continue;
    for (int dy = grid.y_dots[0]; dy <= grid.y_dots[1]; ++dy)
      g.columns[static_cast<std::size_t>(c)] |= 1u << (y + dy);
  }
}

void vertical(Glyph& g, const LineGrid& grid, int x, int from, int to) {
  for (int dx : grid.x_dots) {
    for (int p = std::max(0, from); p <= std::min(to, grid.rows - 1); ++p) {
      g.columns[static_cast<std::size_t>(x + dx)] |= 1u << p;
    }
  }
}

void box(Glyph& g, const LineGrid& grid, const Arms& a) {
  const auto xAt = [&](int offset) { return grid.x[static_cast<std::size_t>(offset + 1)]; };
  const auto yAt = [&](int offset) { return grid.y[static_cast<std::size_t>(offset + 1)]; };
  for (int o : offsets(a.left)) {
    if (a.left) horizontal(g, grid, yAt(o), 0, xAt(stop(o, a.up, a.down, -1)) + grid.x_dots[1]);
  }
  for (int o : offsets(a.right)) {
    if (a.right)
      horizontal(g, grid, yAt(o), xAt(stop(o, a.up, a.down, 1)) + grid.x_dots[0], grid.columns - 1);
  }
  for (int o : offsets(a.up)) {
    if (a.up) vertical(g, grid, xAt(o), 0, yAt(stop(o, a.left, a.right, -1)) + grid.y_dots[1]);
  }
  for (int o : offsets(a.down)) {
    if (a.down)
      vertical(g, grid, xAt(o), yAt(stop(o, a.left, a.right, 1)) + grid.y_dots[0], grid.rows - 1);
  }
}

// Shades as patterns of the printed columns whose period divides the cell, so that a run of
// them is one even tone.
bool areaDot(char32_t c, int column, int row, const LineGrid& grid) {
  const int k = column / 2;
  const bool light = row % 2 == 0 && (k + row / 2) % 3 == 0;
  switch (c) {
    case U'\u2591':
      return light;
    case U'\u2592':
      return (k + row) % 2 == 0;
    case U'\u2593':
      return !(row % 2 == 1 && (k + row / 2) % 3 == 1);
    case U'\u2588':
      return true;
    case U'\u2584':
      return row >= grid.rows / 2;
    case U'\u2580':
      return row < grid.rows / 2;
    case U'\u258C':
      return column <= grid.columns / 2;
    case U'\u2590':
      return column > grid.columns / 2;
  }
  return false;
}

}  // namespace

bool isDrawnByRule(char32_t c) {
  return std::any_of(kBoxes.begin(), kBoxes.end(),
                     [c](const Arms& a) { return a.character == c; }) ||
         std::find(kAreas.begin(), kAreas.end(), c) != kAreas.end();
}

Glyph ruleGlyph(Face face, char32_t c) {
  const LineGrid grid = lineGrid(face);
  Glyph g;
  g.width = static_cast<std::uint8_t>(geometry(face).cell_columns);
  for (const Arms& a : kBoxes) {
    if (a.character == c) box(g, grid, a);
  }
  if (std::find(kAreas.begin(), kAreas.end(), c) != kAreas.end()) {
    for (int col = 0; col < grid.columns; col += 2) {
      for (int row = 0; row < grid.rows; ++row) {
        if (areaDot(c, col, row, grid)) g.columns[static_cast<std::size_t>(col)] |= 1u << row;
      }
    }
  }
  return g;
}

}  // namespace printview::rom::design
