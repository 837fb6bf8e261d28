#include "normal/normal_editor.h"

#include <array>
#include <memory>

#include "matrix/command_keys.h"
#include "matrix/startup.h"

namespace normal {

// The shared matrix holds the codec's layout.
static_assert(codec::kFxLayout.rows <= matrix::kGridRows &&
              codec::kFxLayout.columns <= matrix::kGridCols);

namespace {

// {24} marks the function keys pressed together with Shift.
// clang-format off
constexpr std::array<std::string_view, 21> kPanel = {
    "NORMAL GLYPHCRAFT   2.3     " "(C) 2026 THE GLYPHCRAFT DEVELOPERS",
    "",
    "F1=  Download Font To Printer",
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
    "\x18" "F1= Print Font On Printer",
    "\x18" "F2= Print Current Char Using Graphics",
    "\x18" "F4= Print Font Using Graphics",
    "",
    "INS= Turn Dot ON    DEL= Turn Dot OFF",
    "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
    "",
    "HIT \\ (RET) To Cancel Command",
};
// clang-format on
static_assert(kPanel[0].substr(kTitle.size()) == matrix::kNotice);

}  // namespace

matrix::EditorConfig editorConfig() {
  matrix::EditorConfig config;
  config.panel = kPanel;
  config.handler = textio::HandlerStyle::kNormal;
  // Below the matrix and right of the panel: room for the look beside the work.
  config.look_dock = matrix::LookDock{14, 41, 24, 80};
  config.font_size = sizeof(font::FontStorage);
  return config;
}

matrix::EditorState initialState(bool graphics) {
  matrix::EditorState state;
  state.graphics = graphics;
  state.geometry = graphics ? matrix::kGraphicsGeometry : matrix::kTextGeometry;
  // The FX and the Proprinter share the matrix; the shifted row is not drawn.
  state.last_row = codec::kFxLayout.rows - 1;
  state.last_col = codec::kFxLayout.columns - 1;
  state.load_limit = codec::kFxLayout.slots;
  state.last_slot = -1;
  state.remembered = 0;
  return state;
}

// The base class gets its state first, so keepFont sees a font with no slots and records just the
// end mark. That gives fontChanged a starting point to compare with before any save or load.
NormalEditor::NormalEditor(pc::Machine& machine, bool graphics, PrinterKind kind)
    : matrix::Editor(machine, editorConfig(), initialState(graphics)), kind_(kind) {
  keepFont();
}

bool NormalEditor::describeLook(matrix::PrintedLook& look) const {
  if (kind_ == PrinterKind::kProprinter) {
    look.printBy(printhead::proprinterDownloadGeometry(letter_quality_));
  } else {
    look.printBy(layout().head);
  }
  return true;
}

void NormalEditor::noteProprinterMode(codec::ProprinterMode mode) {
  // No setting sent leaves the printer as it was; ESC I 0 is draft with the printer's own set.
  if (mode != codec::ProprinterMode::kNone)
    letter_quality_ = mode == codec::ProprinterMode::kLetterQuality;
}

bool NormalEditor::command(std::uint8_t code) {
  using pc::keys::f;
  static constexpr std::array<matrix::CommandKey<NormalEditor>, 10> kKeys = {{
      {f(1), &NormalEditor::downloadFontToPrinter},
      {f(2), &NormalEditor::printCurrentCharOnPrinter},
      {f(3), &NormalEditor::loadFontFromDisk, matrix::kChangesFont},
      {f(4), &NormalEditor::displayCharacterFromFont},
      {f(5), &NormalEditor::saveFontToDisk},
      {f(6), &NormalEditor::saveCharacterToFont, matrix::kChangesFont},
      {f(9), &NormalEditor::reviewFont},
      {pc::keys::shiftF(1), &NormalEditor::printFontOnPrinter},
      {pc::keys::shiftF(2), &NormalEditor::printCurrentCharUsingGraphics},
      {pc::keys::shiftF(4), &NormalEditor::printFontUsingGraphics},
  }};
  return matrix::runCommandKey(*this, kKeys, code);
}

void runEditor(pc::Machine& machine) {
  textio::Dialog dialog(machine.screen, machine.console);
  matrix::writeTitle(machine.screen, kTitle);
  const bool graphics = matrix::askGraphicsDisplay(dialog);
  machine.screen.newLine();
  const std::string pro =
      dialog.questionText("IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)");
  // Only an exact "Y" selects the Proprinter; an empty or any other reply means FX.
  const PrinterKind kind = pro == "Y" ? PrinterKind::kProprinter : PrinterKind::kFx;
  // The font table is large; it lives on the heap for the whole run, not on the stack.
  auto editor = std::make_unique<NormalEditor>(machine, graphics, kind);
  const std::string stem(kRescueStem);
  // The callbacks refer to the local editor and stem, so both must stay alive until this call
  // returns.
  font::runRescuing(
      machine, stem, [&] { font::startNotingRescue(*editor, stem); },
      [&]() -> std::optional<std::string> {
        // An empty result says there is nothing to rescue. The comparison uses bytes sorted by
        // code, so sorting the table, as a download does, is not by itself a change while the
        // codes are distinct.
        if (!editor->fontChanged()) return std::nullopt;
        return editor->rescueBytes();
      });
}

}  // namespace normal
