/*
 * Keeps the font table: slots 0 to the editor's last_slot are occupied, and last_slot is -1 when
 * the font is empty. Storing packs the dot matrix into column bytes and writes them as a record,
 * either over the slot with the same code or in the next free one; showing does the reverse.
 * Sorting and reviewing go by the code held in each record, so review finds characters in an
 * unsorted table too.
 */
#include "normal/record.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "matrix/dialogues.h"
#include "textio/forms.h"

namespace normal {

using font::FontStorage;

void writeRecord(FontStorage& table, int slot, int code, int attribute,
                 std::span<const std::uint8_t, record::kColumns> columns) {
  auto& r = table.record(slot);
  for (int k = 0; k < record::kCode; ++k) r[k] = font::define::kStart[k];
  r[record::kCode] = static_cast<std::int16_t>(code);
  r[record::kCodeAgain] = static_cast<std::int16_t>(code);
  r[record::kAttribute] = static_cast<std::int16_t>(attribute);
  for (int j = 0; j < record::kColumns; ++j) r[record::kFirstColumn + j] = columns[j];
}

void packRecord(FontStorage& table, int slot, const matrix::DotMatrix& m, int code, int width,
                int shift_flag) {
  std::array<std::uint8_t, record::kColumns> columns{};
  for (int j = 0; j < record::kColumns; ++j) {
    columns[j] = static_cast<std::uint8_t>(font::packColumn(m, j, codec::kFxLayout.rows - 1));
  }
  writeRecord(table, slot, code, shift_flag + width, columns);
}

void storeCharacter(matrix::Editor& editor, FontStorage& table, int code, int width,
                    int shift_flag) {
  auto& state = editor.state();
  auto& dialog = editor.dialog();
  // The duplicate test comes before the full test, so a character can still be replaced in a full
  // font. Declining leaves the table as it was.
  if (const auto dup = font::findCharacter(table, state.last_slot, code)) {
    if (editor.confirmOverwrite())
      packRecord(table, *dup, editor.matrix(), code, width, shift_flag);
    editor.clearPromptLine();
    return;
  }
  if (state.last_slot + 1 >= FontStorage::kSlots) {
    editor.clearPromptLine();
    dialog.say("   FONT IS FULL");
    return;
  }
  ++state.last_slot;
  packRecord(table, state.last_slot, editor.matrix(), code, width, shift_flag);
  editor.clearPromptLine();
}

void showCharacter(matrix::Editor& editor, const FontStorage& table, int slot) {
  const auto& state = editor.state();
  for (int j = 0; j <= state.last_col; ++j) {
    const int b = table.at(slot, record::kFirstColumn + j);
    // Bit 7 is the top row: a byte of 0xA0 sets rows 0 and 2.
    for (int i = 0; i <= state.last_row; ++i) editor.matrix().set(i, j, (b >> (7 - i)) & 1);
  }
  editor.drawMatrix();
}

void sortFont(matrix::Editor& editor, FontStorage& table) {
  const int last = editor.state().last_slot;
  if (last < 0) return;
  editor.clearPromptLine();
  editor.dialog().say("SORTING, PLEASE WAIT...");
  int n = last;
  while (n > 0) {
    int last_exchange = 0;
    for (int j = 1; j <= n; ++j) {
      if (table.at(j - 1, record::kCode) > table.at(j, record::kCode)) {
        auto& a = table.record(j - 1);
        auto& b = table.record(j);
        // The positions before the code are the same in each record that writeRecord fills, so
        // they stay put.
        std::swap_ranges(a.begin() + record::kCode, a.begin() + record::kSortedLast + 1,
                         b.begin() + record::kCode);
        last_exchange = j;
      }
    }
    // A last exchange at j leaves slots j and up in final order, so the next pass stops at j - 1.
    // Codes 65, 67, 66, 70 exchange only at j = 2, so n becomes 1; a pass without exchanges gives
    // -1 and ends the loop.
    n = last_exchange - 1;
  }
  editor.clearPromptLine();
}

void reviewFont(matrix::Editor& editor, const FontStorage& table) {
  auto& state = editor.state();
  if (matrix::refuseEmptyFont(editor, "   NO CHARACTERS IN FONT")) return;
  const std::string reply = matrix::ask(editor, matrix::kStartingValuePrompt);
  int value = 0;
  int delta = 1;
  if (!reply.empty()) {
    if (textio::isCancel(reply)) {
      editor.clearPromptLine();
      return;
    }
    value = textio::numberReply(reply);
    state.remembered = value;
    // Only a reply of exactly "+" searches upward.
    delta = reply == "+" ? 1 : -1;
    if (value < 0 || value > 255) {
      // Outside the codes a search would never end.
      matrix::refuse(editor);
      return;
    }
  }
  // The search goes the way of the last key; every code is visited once a lap, so a non-empty
  // font always stops it.
  const auto show = [&](int& code) {
    std::optional<int> slot = font::findCharacter(table, state.last_slot, code);
    while (!slot) {
      // The code is stepped through the reference, so the caller is left with the code found. With
      // codes 60 and 70 in the font, a reply of 65 steps down to 60.
      code = matrix::wrapStep(code, delta, 255);
      slot = font::findCharacter(table, state.last_slot, code);
    }
    showCharacter(editor, table, *slot);
    return static_cast<int>(table.at(*slot, record::kCode));
  };
  const auto step = [&](int code, int key_delta) {
    delta = key_delta;
    return matrix::wrapStep(code, delta, 255);
  };
  matrix::reviewLoop(editor, value, matrix::OtherKey::kWholeLine, show, step);
}

}  // namespace normal
