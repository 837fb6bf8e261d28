#pragma once
// The font table: records of byte positions in fixed slots, and the operations the normal
// editor's font uses (store with the duplicate question, find, show, sort, review).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "font/define_command.h"
#include "matrix/dialogues.h"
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

// The normal editor's record: the printer's define-character command, byte for byte.
namespace record {
inline constexpr int kCode = define::kCode;  // the record's key; ESC "&" 0 before it
inline constexpr int kCodeAgain = define::kCodeAgain;
inline constexpr int kAttribute = 5;  // shift-down flag + width
inline constexpr int kFirstColumn = 6;
inline constexpr int kColumns = 11;
inline constexpr int kLength = kFirstColumn + kColumns;  // 17
inline constexpr int kSortedLast = 18;                   // positions 3-18 travel in a sort
inline constexpr int kNotShifted = 128;
}  // namespace record

// Width of a record: the attribute byte less 128 when it is above 127.
int recordWidth(int attribute);
// Column byte of matrix column `col`: row 0 in bit 7 down to row 7 in bit 0.
int packColumn(const matrix::DotMatrix& m, int col, int last_row);
// Fills slot `slot` with a define command.
void writeRecord(FontStorage& table, int slot, int code, int attribute,
                 std::span<const std::uint8_t, record::kColumns> columns);
// Fills slot `slot` with the define command of the matrix.
void packRecord(FontStorage& table, int slot, const matrix::DotMatrix& m, int code, int width,
                int shift_flag);

// The lowest occupied slot whose code is `code` (position 3 in every record that has one).
template <int Slots, int Positions>
std::optional<int> findCharacter(const SlotTable<Slots, Positions>& table, int last_slot,
                                 int code) {
  for (int s = 0; s <= last_slot; ++s) {
    if (table.at(s, record::kCode) == code) return s;
  }
  return std::nullopt;
}

// Asks `question` for a character value, which F6 remembers, and gives the lowest slot holding
// it; without one it says "   NO CHARACTERS IN FONT" (an empty font) or "   CHARACTER NOT FOUND".
template <int Slots, int Positions>
std::optional<int> askStoredCharacter(matrix::Editor& editor,
                                      const SlotTable<Slots, Positions>& table,
                                      const matrix::CodeQuestion& question) {
  const auto code = matrix::askCharacterValue(editor, question);
  if (!code) return std::nullopt;
  auto& state = editor.state();
  state.remembered = code->value;
  if (state.last_slot < 0) {
    editor.dialog().say("   NO CHARACTERS IN FONT");
    return std::nullopt;
  }
  const auto slot = findCharacter(table, state.last_slot, code->value);
  if (!slot) editor.dialog().say("   CHARACTER NOT FOUND");
  return slot;
}

// Store the matrix as a character, asking before it replaces one with the same code.
void storeCharacter(matrix::Editor& editor, FontStorage& table, int code, int width,
                    int shift_flag);
// Unpacks a slot's column bytes into the matrix and draws it.
void showCharacter(matrix::Editor& editor, const FontStorage& table, int slot);
// Ascending codes; records of equal codes keep their order.
void sortFont(matrix::Editor& editor, FontStorage& table);
// The Review Font command.
void reviewFont(matrix::Editor& editor, const FontStorage& table);

}  // namespace font
