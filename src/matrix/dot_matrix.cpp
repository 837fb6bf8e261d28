/*
 * Clears the grid cell by cell and packs it into one word a row and back, so that whole drawings
 * can be compared and kept.
 */
#include "matrix/dot_matrix.h"

namespace matrix {

void DotMatrix::clear(int last_row, int last_col) {
  for (int i = 0; i <= last_row; ++i) {
    for (int j = 0; j <= last_col; ++j) set(i, j, false);
  }
}

Snapshot DotMatrix::snapshot() const {
  Snapshot s{};
  for (int i = 0; i < kGridRows; ++i) {
    for (int j = 0; j < kGridCols; ++j) {
      // The one must be 64 bits wide, since columns run up to 36.
      if (on(i, j)) s[i] |= std::uint64_t{1} << j;
    }
  }
  return s;
}

void DotMatrix::restore(const Snapshot& s) {
  for (int i = 0; i < kGridRows; ++i) {
    for (int j = 0; j < kGridCols; ++j) set(i, j, snapshotOn(s, i, j));
  }
}

}  // namespace matrix
