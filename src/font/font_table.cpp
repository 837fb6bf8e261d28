#include "font/font_table.h"

#include <algorithm>

#include "textio/forms.h"

namespace font {

int recordWidth(int attribute) {
  return attribute > 127 ? attribute - 128 : attribute;
}

int packColumn(const matrix::DotMatrix& m, int col, int last_row) {
  int byte = 0;
  for (int i = 0; i <= last_row; ++i) {
    if (m.on(i, col)) byte += 1 << (7 - i);
  }
  return byte;
}

void packRecord(FontStorage& table, int slot, const matrix::DotMatrix& m, int code, int width,
                int shift_flag) {
  auto& r = table.record(slot);
  r[record::kEscape] = 27;
  r[record::kAmpersand] = 38;
  r[record::kZero] = 0;
  r[record::kCode] = static_cast<std::int16_t>(code);
  r[record::kCodeAgain] = static_cast<std::int16_t>(code);
  r[record::kAttribute] = static_cast<std::int16_t>(shift_flag + width);
  for (int j = 0; j < record::kColumns; ++j) {
    r[record::kFirstColumn + j] = static_cast<std::int16_t>(packColumn(m, j, 7));
  }
}

void storeCharacter(matrix::Editor& editor, FontStorage& table, int code, int width,
                    int shift_flag) {
  auto& state = editor.state();
  auto& dialog = editor.dialog();
  if (const auto dup = findCharacter(table, state.last_slot, code)) {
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
        std::swap_ranges(a.begin() + record::kCode, a.begin() + record::kSortedLast + 1,
                         b.begin() + record::kCode);
        last_exchange = j;
      }
    }
    n = last_exchange - 1;
  }
  editor.clearPromptLine();
}

namespace {

int stepCode(int value, int delta) {
  value += delta;
  if (value > 255) return 0;
  if (value < 0) return 255;
  return value;
}

}  // namespace

void reviewFont(matrix::Editor& editor, const FontStorage& table) {
  auto& state = editor.state();
  auto& dialog = editor.dialog();
  if (state.last_slot < 0) {
    editor.clearPromptLine();
    dialog.say("   NO CHARACTERS IN FONT");
    return;
  }
  editor.clearPromptLine();
  const std::string reply = dialog.linePrompt("STARTING CHARACTER VALUE IN DECIMAL?");
  int value = 0;
  int delta = -1;
  if (reply.empty()) {
    value = 0;
    delta = 1;
  } else {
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
      editor.clearPromptLine();
      dialog.say("   ERROR");
      return;
    }
  }
  for (;;) {
    // Every code is visited once a lap, so a non-empty font always stops the search.
    std::optional<int> slot = findCharacter(table, state.last_slot, value);
    while (!slot) {
      value = stepCode(value, delta);
      slot = findCharacter(table, state.last_slot, value);
    }
    showCharacter(editor, table, *slot);
    for (;;) {
      editor.clearPromptLine();
      dialog.say("CHARACTER VALUE IS " + textio::printForm(table.at(*slot, record::kCode)) +
                 "    + TO GO FORWARD, - TO GO BACKWARD ?");
      const std::uint8_t key = dialog.readByte();
      if (key == '\\') {
        editor.clearPromptLine();
        return;
      }
      if (key == '+' || key == '-') {
        delta = key == '+' ? 1 : -1;
        value = stepCode(value, delta);
        break;
      }
    }
  }
}

}  // namespace font
