/*
 * Runs an editing session for one font type, chosen at start-up and fixed from then on. runEditor
 * asks the start-up questions, builds the editor on the matching configuration and state, and runs
 * it inside a rescue wrapper that can fetch the unsaved font bytes. Key codes go through a table
 * to the command methods. Those work on two separate stores: the matrix being drawn and the table
 * of column bytes, with showCode unpacking table bytes into the matrix and packColumn packing
 * matrix columns the other way.
 */
#include "sideways/sideways_editor.h"

#include <algorithm>
#include <memory>
#include <string>

#include "matrix/command_keys.h"
#include "matrix/startup.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace sideways {

// The shared matrix holds every font type the codec describes.
static_assert(std::all_of(codec::kTypeLayouts.begin(), codec::kTypeLayouts.end(),
                          [](const auto& l) {
                            return l.rows <= matrix::kGridRows && l.columns <= matrix::kGridCols;
                          }));

namespace {

// {24}-{27} are the arrow glyphs of the PC character set.
constexpr std::array<std::string_view, 22> kPanel = {
    "PIVOTYPE GLYPHCRAFT      2.3 "
    "(C) 2026 THE GLYPHCRAFT DEVELOPERS",
    "",
    "F1=  Print Font",
    "F2=  Test Char On Printer",
    "F3=  Load Font",
    "F4=  Load Character",
    "F5=  Save Font",
    "F6=  Save Character",
    "F7=  Redraw Just Dots",
    "F8=  Erase Matrix",
    "F9=  Review Font",
    "F10= Return To Main Menu",
    "",
    "CTL F1= Turn Row On",
    "CTL F2= Turn Col On",
    "CTL F3= Turn Row Off",
    "CTL F4= Turn Col Off",
    "",
    "INS= Turn Dot ON    DEL= Turn Dot OFF",
    "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
    "",
    "HIT \\ (RET) To Cancel Command",
};
// The first panel line is title and notice joined. Skipping as many characters as kTitle has
// leaves the notice, and the build stops if it differs from matrix::kNotice.
static_assert(kPanel[0].substr(kTitle.size()) == matrix::kNotice);

// Returns only a number from 1 to kFontTypes, so callers can index the type table with it. Any
// other number, such as 0 or 8, shows the whole menu again.
int fontTypeFromMenu(pc::Screen& screen, textio::Dialog& dialog) {
  for (;;) {
    screen.newLine();
    screen.writeItem("PIVOTYPE FONT TO BUILD:");
    screen.newLine();
    screen.newLine();
    for (const FontType& t : kFontTypeTable) {
      screen.moveToColumn(10);
      screen.writeItem(t.menu_line);
      screen.newLine();
    }
    screen.newLine();
    const int number = dialog.questionInteger("ENTER NUMBER OF TYPE OF FONT [1-7]");
    if (number >= 1 && number <= kFontTypes) return number;
    screen.newLine();
  }
}

// The note of a rescue file, this font type's first. A font of another type must be loaded
// under that type, or it lands shifted.
void noteRescue(SidewaysEditor& editor) {
  // At most one note is given: the search ends at the first file announced. The other types follow
  // in ascending order, with a hint naming the type to load under, and own is skipped because it
  // was already tried.
  const int own = editor.typeNumber();
  if (font::announceRescue(editor.machine(), editor.dialog(), rescueStem(own))) return;
  for (int t = 1; t <= kFontTypes; ++t) {
    const std::string hint = "FONT TYPE " + std::to_string(t) + ": LOAD WITH F3";
    if (t != own && font::announceRescue(editor.machine(), editor.dialog(), rescueStem(t), hint)) {
      return;
    }
  }
}

}  // namespace

const FontType& fontType(int number) {
  // Numbers start at 1 and the table at 0. at() throws std::out_of_range for a number outside 1 to
  // 7, including 0, whose index -1 becomes a huge unsigned value.
  return kFontTypeTable.at(number - 1);
}

matrix::EditorConfig editorConfig(bool graphics) {
  matrix::EditorConfig config;
  config.panel = kPanel;
  // In graphics mode the marks of columns 11-16 reach pixel 585, past the usual 17 text
  // columns; blanking through column 74 leaves no piece of an old solid dot behind.
  config.area = matrix::MatrixArea{5, 15, 49, graphics ? 26 : 17};
  config.wrap_cursor = false;
  config.handler = textio::HandlerStyle::kSideways;
  config.font_size = sizeof(SidewaysTable);
  return config;
}

matrix::EditorState initialState(bool graphics, int font_type) {
  const FontType& t = fontType(font_type);
  matrix::EditorState state;
  state.graphics = graphics;
  state.geometry = graphics ? matrix::kGraphicsGeometry : matrix::kTextGeometry;
  // The last row and column are inclusive indexes, so loops over them use <=. A type with 11
  // columns would have last_col 10.
  state.last_row = t.rows() - 1;
  state.last_col = t.columns() - 1;
  state.load_limit = t.layout.slots;
  state.last_slot = kCodes - 1;  // every code always exists
  state.remembered = 0;
  return state;
}

// The base class is built before type_, so initialState looks the font type up by number itself
// instead of using the member.
SidewaysEditor::SidewaysEditor(pc::Machine& machine, bool graphics, int font_type)
    : matrix::Editor(machine, editorConfig(graphics), initialState(graphics, font_type)),
      type_(fontType(font_type)) {
  // Sets the baseline fontChanged() compares against. It has to wait for the constructor body,
  // when type_ and table_ exist.
  saved_.keep(rescueBytes());
}

// Derived from the position of type_ in kFontTypeTable, so type_ must refer to an element of that
// array and not to a copy. The third entry is at offset 2 and gives 3.
int SidewaysEditor::typeNumber() const {
  return static_cast<int>(&type_ - kFontTypeTable.data()) + 1;
}

int SidewaysEditor::packColumn(int col) const {
  return font::packColumn(matrix(), col, state().last_row);
}

bool SidewaysEditor::describeLook(matrix::PrintedLook& look) const {
  look.printBy(type_.layout.head);
  return true;
}

bool SidewaysEditor::command(std::uint8_t code) {
  using pc::keys::f;
  static constexpr std::array<matrix::CommandKey<SidewaysEditor>, 11> kKeys = {{
      {f(1), &SidewaysEditor::printFont},
      {f(2), &SidewaysEditor::testCharOnPrinter},
      {f(3), &SidewaysEditor::loadFont, matrix::kChangesFont},
      {f(4), &SidewaysEditor::loadCharacter},
      {f(5), &SidewaysEditor::saveFont},
      {f(6), &SidewaysEditor::saveCharacter, matrix::kChangesFont},
      {f(9), &SidewaysEditor::reviewFont},
      {pc::keys::ctrlF(1), &SidewaysEditor::turnRowOn},
      {pc::keys::ctrlF(2), &SidewaysEditor::turnColOn},
      {pc::keys::ctrlF(3), &SidewaysEditor::turnRowOff},
      {pc::keys::ctrlF(4), &SidewaysEditor::turnColOff},
  }};
  return matrix::runCommandKey(*this, kKeys, code);
}

// Adds the current code to the base class's values. Index 2 must stay the same here and in
// restoreFontValues, or the code is restored from the wrong value.
matrix::FontValues SidewaysEditor::fontValues() const {
  matrix::FontValues values = matrix::Editor::fontValues();
  values[2] = current_code_;
  return values;
}

void SidewaysEditor::restoreFontValues(const matrix::FontValues& values) {
  matrix::Editor::restoreFontValues(values);
  current_code_ = values[2];
}

void SidewaysEditor::afterDrawMatrix() {
  pc::Screen& s = screen();
  s.locate(kSizeLineRow, kSizeLineCol);
  s.writeItem(type_.name);
  s.writeItem(textio::printForm(type_.columns()));
  s.writeItem(" BY ");
  s.writeItem(textio::printForm(type_.rows()));
}

// Changes only the matrix, across the columns this font type uses; table_ keeps its old bytes. The
// redraw comes once, after the whole row is set.
void SidewaysEditor::turnRow(bool on) {
  for (int j = 0; j <= state().last_col; ++j) matrix().set(state().cursor_row, j, on);
  drawMatrix();
}

void SidewaysEditor::turnCol(bool on) {
  for (int i = 0; i <= state().last_row; ++i) matrix().set(i, state().cursor_col, on);
  drawMatrix();
}

// Replaces the matrix with the stored column bytes of one code, overwriting what was drawn there.
// Row 0 is the top bit: a byte of 0xA0 (10100000) turns on rows 0 and 2 and turns the other rows
// off.
void SidewaysEditor::showCode(int code) {
  for (int j = 0; j <= state().last_col; ++j) {
    const int v = table_.at(code, j);
    // Bits below the type's last row stay out of the matrix.
    for (int i = 0; i <= state().last_row; ++i) matrix().set(i, j, (v >> (7 - i)) & 1);
  }
  current_code_ = code;
  drawMatrix();
}

// Both the search in noteRescue and the rescue in runEditor take their names from here, which
// keeps a rescued font findable at the next start.
std::string rescueStem(int font_type) {
  return "glyphcraft-rescue-sideways-" + std::to_string(font_type) + ".fnt";
}

void runEditor(pc::Machine& machine) {
  textio::Dialog dialog(machine.screen, machine.console);
  matrix::writeTitle(machine.screen, kTitle);
  const bool graphics = matrix::askGraphicsDisplay(dialog);
  const int font_type = fontTypeFromMenu(machine.screen, dialog);
  // The font table lives on the heap for the whole run, not on the stack.
  auto editor = std::make_unique<SidewaysEditor>(machine, graphics, font_type);
  // The callbacks hold the editor by reference, so it is created before this call and outlives it.
  font::runRescuing(
      machine, rescueStem(font_type),
      [&] { font::startNoting(*editor, [&] { noteRescue(*editor); }); },
      [&]() -> std::optional<std::string> {
        // An unchanged font yields no bytes, so there is nothing to rescue.
        if (!editor->fontChanged()) return std::nullopt;
        return editor->rescueBytes();
      });
}

}  // namespace sideways
