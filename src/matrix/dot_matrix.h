#pragma once
// The dot matrix: one grid large enough for every editor, of which each uses its own rows and
// columns.
#include <array>
#include <cstdint>

namespace matrix {

inline constexpr int kGridRows = 24;
inline constexpr int kGridCols = 37;

// The whole grid at one bit a cell (bit j of word i is M(i, j)), for undo and comparison.
using Snapshot = std::array<std::uint64_t, kGridRows>;
static_assert(kGridCols <= 64);

// The part of the grid an editor uses: rows 0..last_row, columns 0..last_col.
struct Bounds {
  int last_row = 0;
  int last_col = 0;
};

// Cells M(row, column), 0 or 1.
class DotMatrix {
 public:
  std::int16_t get(int row, int col) const { return cells_.at(row).at(col); }
  bool on(int row, int col) const { return get(row, col) != 0; }
  void set(int row, int col, bool value) { cells_.at(row).at(col) = value ? 1 : 0; }
  void clear(int last_row, int last_col);

  Snapshot snapshot() const;
  void restore(const Snapshot& s);

 private:
  std::array<std::array<std::int16_t, kGridCols>, kGridRows> cells_{};
};

inline bool snapshotOn(const Snapshot& s, int row, int col) {
  return ((s.at(row) >> col) & 1u) != 0;
}

}  // namespace matrix
