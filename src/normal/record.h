#pragma once
// The normal editor's font table: each slot holds the printer's define-character command,
// byte for byte, as the codec lays it out; and the table's commands (store with the
// duplicate question, show, sort, review).
#include <cstdint>
#include <span>

#include "font/font_table.h"
#include "matrix/editor.h"
#include "normal/font_codec.h"

namespace normal {

// The record is the FX define command.
namespace record {
using codec::fx::kAttribute;  // shift-down flag + width
using codec::fx::kCode;       // the record's key; ESC "&" 0 before it
using codec::fx::kCodeAgain;
using codec::fx::kFirstColumn;
using codec::fx::kLength;
inline constexpr int kColumns = codec::kColumns;
inline constexpr int kSortedLast = 18;  // positions 3-18 travel in a sort
inline constexpr int kNotShifted = codec::kNotShifted;
}  // namespace record
static_assert(record::kLength <= font::FontStorage::kPositions);

// Width of a record: the attribute byte less 128 when it is above 127.
inline int recordWidth(int attribute) {
  return codec::widthOf(attribute);
}
// Fills slot `slot` with a define command.
void writeRecord(font::FontStorage& table, int slot, int code, int attribute,
                 std::span<const std::uint8_t, record::kColumns> columns);
// Fills slot `slot` with the define command of the matrix.
void packRecord(font::FontStorage& table, int slot, const matrix::DotMatrix& m, int code, int width,
                int shift_flag);

// Store the matrix as a character, asking before it replaces one with the same code.
void storeCharacter(matrix::Editor& editor, font::FontStorage& table, int code, int width,
                    int shift_flag);
// Unpacks a slot's column bytes into the matrix and draws it.
void showCharacter(matrix::Editor& editor, const font::FontStorage& table, int slot);
// Ascending codes; records of equal codes keep their order.
void sortFont(matrix::Editor& editor, font::FontStorage& table);
// The Review Font command.
void reviewFont(matrix::Editor& editor, const font::FontStorage& table);

}  // namespace normal
