#pragma once
// The font table: records of byte positions in fixed slots, each record keyed by the code at
// the position a define command holds it, and a matrix column as a pin byte.
#include <array>
#include <cstdint>
#include <optional>

#include "font/define_command.h"
#include "matrix/dialogues.h"
#include "matrix/dot_matrix.h"
#include "matrix/editor.h"

namespace font {

template <int Slots, int Positions>
class SlotTable {
 public:
  static constexpr int kSlots = Slots;
  static constexpr int kPositions = Positions;
  using Record = std::array<std::int16_t, Positions>;

  std::int16_t& at(int slot, int position) { return slots_.at(slot).at(position); }
  std::int16_t at(int slot, int position) const { return slots_.at(slot).at(position); }
  Record& record(int slot) { return slots_.at(slot); }
  const Record& record(int slot) const { return slots_.at(slot); }

 private:
  std::array<Record, Slots> slots_{};
};

// Slots 0-256 of 54 positions: the normal and two-pass editors' storage.
using FontStorage = SlotTable<257, 54>;

// Column byte of matrix column `col`: row 0 in bit 7 down to row 7 in bit 0.
int packColumn(const matrix::DotMatrix& m, int col, int last_row);

// The lowest occupied slot whose code is `code` (position 3, as in a define command, in every
// record that has one).
template <int Slots, int Positions>
std::optional<int> findCharacter(const SlotTable<Slots, Positions>& table, int last_slot,
                                 int code) {
  for (int s = 0; s <= last_slot; ++s) {
    if (table.at(s, define::kCode) == code) return s;
  }
  return std::nullopt;
}

// The stored-character question over the table: the lowest slot holding the value asked for.
template <int Slots, int Positions>
std::optional<int> askStoredCharacter(matrix::Editor& editor,
                                      const SlotTable<Slots, Positions>& table,
                                      const matrix::CodeQuestion& question) {
  return matrix::askStoredCharacter(editor, question, [&](int code) {
    return findCharacter(table, editor.state().last_slot, code);
  });
}

}  // namespace font
