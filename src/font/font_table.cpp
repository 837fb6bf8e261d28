/*
 * Sums a column's lit dots into one byte.
 */
#include "font/font_table.h"

namespace font {

int packColumn(const matrix::DotMatrix& m, int col, int last_row) {
  int byte = 0;
  for (int i = 0; i <= last_row; ++i) {
    // Row 8 would shift by -1: last_row must not exceed 7.
    if (m.on(i, col)) byte += 1 << (7 - i);
  }
  return byte;
}

}  // namespace font
