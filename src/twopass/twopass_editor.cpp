/*
 * Moves characters between the dot matrix and the font table, and connects the editor to its keys,
 * its start-up state and the rescue of unsaved work. packSlot() and unpackSlot() are inverses:
 * both split the 16 rows into even and odd ones, giving two bytes per column. The constructor
 * records the bytes of the untouched table, and fontChanged() later measures against that record,
 * which loading and saving renew. runEditor() relies on this to decide whether there is anything
 * to rescue.
 */
#include "twopass/twopass_editor.h"

#include <array>
#include <memory>
#include <string>

#include "matrix/command_keys.h"

namespace twopass {

// The shared matrix holds the codec's layout.
static_assert(codec::kLayout.rows <= matrix::kGridRows &&
              codec::kLayout.columns <= matrix::kGridCols);

namespace {

// clang-format off
constexpr std::array<std::string_view, 17> kPanel = {
    "TWO PASS QUALITY GLYPHCRAFT  2.1    " "(C) 2026 THE GLYPHCRAFT DEVELOPERS",
    "",
    "F1=  Print Font",
    "F2=  Print Current Char On Printer",
    "F3=  Load Font From Disk",
    "F4=  Display Character From Font",
    "F5=  Save Font To Disk",
    "F6=  Save Character To Font",
    "F7=  Redraw Just Dots",
    "F8=  Erase Matrix",
    "F9=  Review Font",
    "F10= Return To Main Menu",
    "",
    "INS= Turn Dot ON    DEL= Turn Dot OFF",
    "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
    "",
    "HIT \\ (RET) To Cancel Command",
};
// clang-format on
static_assert(kPanel[0].substr(kTitle.size()) == matrix::kNotice);

}  // namespace

// Bit 7 is the topmost dot of the pass. Dots in rows 0 and 2 give 128 + 64 = 192 in the first
// pass; a dot in row 5 is k = 2 of the second pass and gives 32.
int passByte(const matrix::DotMatrix& m, int col, Pass pass) {
  const int first_row = pass == Pass::kFirst ? 0 : 1;
  int value = 0;
  for (int k = 0; k < 8; ++k) {
    if (m.on(2 * k + first_row, col)) value |= 1 << (7 - k);
  }
  return value;
}

matrix::EditorConfig editorConfig() {
  matrix::EditorConfig config;
  config.panel = kPanel;
  config.wrap_cursor = true;
  config.handler = textio::HandlerStyle::kTwoPass;
  config.font_size = sizeof(font::FontStorage);
  return config;
}

matrix::EditorState initialState() {
  matrix::EditorState state;
  state.graphics = false;
  state.geometry = matrix::kTextGeometry;
  state.last_row = kRows - 1;
  state.last_col = kColumns - 1;
  // The limits here are inclusive indices: 15, 23 and 255. With last_slot at the end of the table,
  // review and export cover every code until a load sets it anew.
  state.last_slot = kLastCode;
  state.remembered = 0;
  return state;
}

TwoPassEditor::TwoPassEditor(pc::Machine& machine)
    : matrix::Editor(machine, editorConfig(), initialState()) {
  // Needs font_ already constructed, which holds because members are initialised before this body
  // runs.
  saved_.keep(rescueBytes());
}

bool TwoPassEditor::stored(int code) const {
  // The range test comes first, so that an outside code never reaches the table.
  return code >= 0 && code <= kLastCode && font_.at(code, record::kCode) == code;
}

void TwoPassEditor::packSlot(int code) {
  // This field is not among the bytes rescueBytes() gathers, so storing a blank matrix in an
  // all-zero slot makes it stored without making the font count as changed.
  font_.at(code, record::kCode) = static_cast<std::int16_t>(code);
  for (int j = 0; j < kColumns; ++j) {
    font_.at(code, record::kFirstPass + j) =
        static_cast<std::int16_t>(passByte(matrix(), j, Pass::kFirst));
    font_.at(code, record::kSecondPass + j) =
        static_cast<std::int16_t>(passByte(matrix(), j, Pass::kSecond));
  }
}

// Does not ask whether the slot is stored; the caller decides that. Each cell is set on or off, so
// no dot of the previous character survives and the matrix needs no erasing first.
void TwoPassEditor::unpackSlot(int code) {
  for (int j = 0; j < kColumns; ++j) {
    const int first = font_.at(code, record::kFirstPass + j);
    const int second = font_.at(code, record::kSecondPass + j);
    for (int k = 0; k < 8; ++k) {
      const int bit = 1 << (7 - k);
      matrix().set(2 * k, j, (first & bit) != 0);
      matrix().set(2 * k + 1, j, (second & bit) != 0);
    }
  }
}

bool TwoPassEditor::describeLook(matrix::PrintedLook& look) const {
  look.printBy(codec::kLayout.head);
  return true;
}

bool TwoPassEditor::command(std::uint8_t code) {
  using pc::keys::f;
  // Only the two commands that can alter the table, load and store, carry kChangesFont. A new
  // command that writes to font_ needs the mark as well.
  static constexpr std::array<matrix::CommandKey<TwoPassEditor>, 8> kKeys = {{
      {f(1), &TwoPassEditor::printFont},
      {f(2), &TwoPassEditor::printCurrentCharOnPrinter},
      {f(3), &TwoPassEditor::loadFontFromDisk, matrix::kChangesFont},
      {f(4), &TwoPassEditor::displayCharacterFromFont},
      {f(5), &TwoPassEditor::saveFontToDisk},
      {f(6), &TwoPassEditor::saveCharacterToFont, matrix::kChangesFont},
      {f(9), &TwoPassEditor::reviewFont},
      {pc::keys::shiftF(6), &TwoPassEditor::exportAsm},
  }};
  return matrix::runCommandKey(*this, kKeys, code);
}

void runEditor(pc::Machine& machine) {
  // The font table is large; it lives on the heap for the whole run, not on the stack.
  auto editor = std::make_unique<TwoPassEditor>(machine);
  // Both lambdas hold references to stem or editor, so these must be created before runRescuing()
  // and outlive it.
  const std::string stem(kRescueStem);
  font::runRescuing(
      machine, stem, [&] { font::startNotingRescue(*editor, stem); },
      [&]() -> std::optional<std::string> {
        // No value means nothing to rescue: the table still has the bytes last recorded in saved_.
        if (!editor->fontChanged()) return std::nullopt;
        return editor->rescueBytes();
      });
}

}  // namespace twopass
