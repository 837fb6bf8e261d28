/*
 * Runs the editor for 24-dot characters: its set-up, the font type and spacing questions, the
 * function keys, and the conversion between matrix dots and column bytes. The font type selects
 * one row of a parameter table, which gives the matrix width, the column step on screen, the
 * spacing limit and the printed look. runEditor builds the editor with a provisional type, and
 * startUp asks for the real one before the editing loop begins. The bytes recorded by keepFont()
 * are what fontChanged() compares with, and that decides whether there is a font to rescue.
 */
#include "lq/lq_editor.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "matrix/command_keys.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace lq {

// The shared matrix holds every font type the codec describes.
static_assert(std::all_of(codec::kTypeLayouts.begin(), codec::kTypeLayouts.end(),
                          [](const auto& l) {
                            return l.matrix.rows <= matrix::kGridRows &&
                                   l.matrix.columns <= matrix::kGridCols;
                          }));

namespace {

// Everything but step_x comes from the codec's layout, so the questions and the file format share
// the same limits. Draft gives a width of 9, a spacing limit of 12 and a step of 4.
constexpr FontTypeParams paramsOf(FontType type, int step_x) {
  const codec::TypeLayout& l = codec::layoutOf(type);
  return {l.matrix.columns, l.spacing_limit, step_x, l.spaces, l.matrix.head};
}
// The narrow draft matrix is spread over more text columns.
constexpr std::array<FontTypeParams, 3> kParams = {{
    paramsOf(FontType::kDraft, 4),
    paramsOf(FontType::kLetterQuality, 1),
    paramsOf(FontType::kProportional, 1),
}};

// {24}-{27} are the arrow glyphs; the matrix takes the columns from 43 on.
constexpr std::array<std::string_view, 19> kPanel = {
    kTitle,
    matrix::kNotice,
    "",
    "F1=  Download Font And Print",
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
    "INS= Turn Dot ON",
    "DEL= Turn Dot OFF",
    "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
    "",
    "HIT \\ (RET) To Cancel Command",
};

constexpr matrix::Geometry kGeometry{43, 1, 1, 1};

}  // namespace

const FontTypeParams& params(FontType type) {
  // The enumeration starts at 1 and the table at 0, so kParams must stay in the order of the
  // enumerators.
  return kParams.at(static_cast<int>(type) - 1);
}

std::array<int, 3> packColumn(const matrix::DotMatrix& m, int col) {
  std::array<int, 3> triplet{};
  for (int i = 0; i <= kLastRow; ++i) {
    // Row 10 is in byte 10 / 8 = 1 and adds 1 << (7 - 2) = 32. Each row has a bit of its own, so
    // the additions never carry.
    if (m.on(i, col)) triplet.at(i / 8) += 1 << (7 - i % 8);
  }
  return triplet;
}

// The reverse of packColumn. It sets all 24 rows, so a 0 bit also clears a dot that was on.
void unpackColumn(matrix::DotMatrix& m, int col, const std::array<int, 3>& triplet) {
  for (int i = 0; i <= kLastRow; ++i) m.set(i, col, (triplet.at(i / 8) >> (7 - i % 8)) & 1);
}

matrix::EditorConfig editorConfig() {
  matrix::EditorConfig config;
  config.panel = kPanel;
  config.area.width = 0;  // the marks themselves cover every cell
  config.wrap_cursor = true;
  config.handler = textio::HandlerStyle::kLq;
  config.font_size = sizeof(LqFont);
  return config;
}

matrix::EditorState initialState(FontType type) {
  matrix::EditorState state;
  state.graphics = false;
  state.geometry = kGeometry;
  state.geometry.step_x = params(type).step_x;
  state.last_row = kLastRow;
  state.last_col = params(type).max_width - 1;
  state.load_limit = kLoadLimit;
  // No slot is occupied yet; the first character saved goes to last_slot + 1 = 0.
  state.last_slot = -1;
  state.remembered = 0;
  return state;
}

LqEditor::LqEditor(pc::Machine& machine, FontType type)
    : matrix::Editor(machine, editorConfig(), initialState(type)), type_(type) {
  // Takes the empty font as the starting point, so a run that ends before anything is stored has
  // nothing to rescue.
  keepFont();
}

void LqEditor::setFontType(FontType type) {
  // The mode is part of the rescue bytes; a font kept before stays kept under the new type.
  const bool kept = !fontChanged();
  type_ = type;
  if (kept) keepFont();
  state().geometry.step_x = params(type).step_x;
  state().last_col = params(type).max_width - 1;
  placeCursor();
}

FontType LqEditor::askFontType() {
  for (;;) {
    clearPromptLine();
    const std::string reply =
        dialog().linePrompt("FONT TYPE [1=DRAFT, 2=LETTER QUALITY, 3=PROPORTIONAL]?");
    int value = 0;
    try {
      value = textio::numberReply(reply);
    } catch (const pc::Error&) {
      continue;  // above 32767: no type yet, so the question stays
    }
    // The enumerators equal the digits offered, so the number can be cast directly; any other
    // number asks again.
    if (value >= 1 && value <= 3) return static_cast<FontType>(value);
  }
}

void LqEditor::startUp() {
  placeCursor();
  drawEditorScreen();
  setFontType(askFontType());
  clearPromptLine();
  // Comes last, when last_col and step_x already fit the chosen type.
  eraseMatrix();
}

// Repeats each question until its answer is in range, and all of them when the sum is too large. A
// pc::Error from numberReply is not caught here as it is in askFontType, so it ends the whole
// dialogue; callers should change the font only after this returns.
Spacing LqEditor::askSpacing() {
  const FontTypeParams& p = params(type_);
  auto ask = [&](std::string_view text, int max) {
    for (;;) {
      clearPromptLine();
      const int value = textio::numberReply(dialog().linePrompt(text));
      // A record holds no negative count.
      if (value >= 0 && value <= max) return value;
    }
  };
  const std::string width_text = "WIDTH OF CHARACTER [MAX" + textio::numberText(p.max_width) + "]?";
  for (;;) {
    Spacing s;
    s.width = ask(width_text, p.max_width);
    // Left and right stay 0 for a proportional character.
    if (!p.asks_spaces) return s;
    s.left = ask("VALUE OF LEFT SPACE?", 32767);
    s.right = ask("VALUE OF RIGHT SPACE?", 32767);
    // A letter quality character 29 wide leaves 36 - 29 = 7 dots for both spaces together.
    if (s.left + s.right + s.width <= p.spacing_limit) return s;
    clearPromptLine();
    dialog().say("LEFT + RIGHT + WIDTH MUST BE LESS THAN OR EQUAL TO " +
                 textio::numberText(p.spacing_limit) + "  [HIT ANY KEY]");
    dialog().readKey();
  }
}

bool LqEditor::describeLook(matrix::PrintedLook& look) const {
  look.printBy(params(type_).head);
  return true;
}

bool LqEditor::command(std::uint8_t code) {
  using pc::keys::f;
  static constexpr std::array<matrix::CommandKey<LqEditor>, 7> kKeys = {{
      {f(1), &LqEditor::downloadFontAndPrint},
      {f(2), &LqEditor::printCurrentCharOnPrinter},
      {f(3), &LqEditor::loadFontFromDisk, matrix::kChangesFont},
      {f(4), &LqEditor::displayCharacterFromFont},
      {f(5), &LqEditor::saveFontToDisk},
      {f(6), &LqEditor::saveCharacterToFont, matrix::kChangesFont},
      {f(9), &LqEditor::reviewFont},
  }};
  return matrix::runCommandKey(*this, kKeys, code);
}

void LqEditor::showSlot(int slot) {
  const int width = font_.at(slot, record::kWidth);
  // Overwrites only the columns of the record's width; matrix columns beyond it keep their dots.
  // The triplet of column 2 starts at position 8 + 3 x 2 = 14.
  for (int j = 0; j < width; ++j) {
    const int k = record::kFirstColumn + 3 * j;
    unpackColumn(matrix(), j, {font_.at(slot, k), font_.at(slot, k + 1), font_.at(slot, k + 2)});
  }
  drawMatrix();
}

void runEditor(pc::Machine& machine) {
  // The font table is large; it lives on the heap for the whole run, not on the stack.
  auto editor = std::make_unique<LqEditor>(machine);
  const std::string stem(kRescueStem);
  font::runRescuing(
      machine, stem,
      [&] {
        editor->startUp();
        font::announceRescue(machine, editor->dialog(), stem);
        editor->run();
      },
      [&]() -> std::optional<std::string> {
        // No bytes means no rescue: the font still equals what was last saved, loaded or started
        // with.
        if (!editor->fontChanged()) return std::nullopt;
        return editor->rescueBytes();
      });
}

}  // namespace lq
