#include "sideways/sideways_editor.h"

#include <memory>
#include <string>

#include "font/font_file.h"
#include "matrix/startup.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace sideways {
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
static_assert(kPanel[0].substr(kTitle.size()) == matrix::kNotice);

constexpr int kFileNumber = 1;
static_assert(codec::kMaxColumns == kMaxColumns && codec::kCodes == kCodes);
constexpr int kCodesPerBand = 32;
constexpr int kBands = kCodes / kCodesPerBand;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBitImage = 'L';  // ESC L: double-density bit image

bool isCode(int value) {
  return value >= 0 && value < kCodes;
}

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
  return config;
}

matrix::EditorState initialState(bool graphics, int font_type) {
  const FontType& t = fontType(font_type);
  matrix::EditorState state;
  state.graphics = graphics;
  state.geometry = graphics ? matrix::kGraphicsGeometry : matrix::kTextGeometry;
  state.last_row = t.rows - 1;
  state.last_col = t.columns - 1;
  state.load_limit = 256;
  state.last_slot = kCodes - 1;  // every code always exists
  state.remembered = 0;
  return state;
}

SidewaysEditor::SidewaysEditor(pc::Machine& machine, bool graphics, int font_type)
    : matrix::Editor(machine, editorConfig(graphics), initialState(graphics, font_type)),
      type_(fontType(font_type)) {
  saved_.keep(rescueBytes());
}

int SidewaysEditor::typeNumber() const {
  return static_cast<int>(&type_ - kFontTypeTable.data()) + 1;
}

int SidewaysEditor::packColumn(int col) const {
  return font::packColumn(matrix(), col, state().last_row);
}

bool SidewaysEditor::command(std::uint8_t code) {
  switch (code) {
    case pc::keys::f(1):
      printFont();
      return true;
    case pc::keys::f(2):
      testCharOnPrinter();
      return true;
    case pc::keys::f(3):
      loadFont();
      return true;
    case pc::keys::f(4):
      loadCharacter();
      return true;
    case pc::keys::f(5):
      saveFont();
      return true;
    case pc::keys::f(6):
      saveCharacter();
      return true;
    case pc::keys::f(9):
      reviewFont();
      return true;
    case pc::keys::ctrlF(1):
      setRow(true);
      return true;
    case pc::keys::ctrlF(2):
      setColumn(true);
      return true;
    case pc::keys::ctrlF(3):
      setRow(false);
      return true;
    case pc::keys::ctrlF(4):
      setColumn(false);
      return true;
    default:
      return false;
  }
}

void SidewaysEditor::afterDrawMatrix() {
  pc::Screen& s = screen();
  s.locate(kSizeLineRow, kSizeLineCol);
  s.writeItem(type_.name);
  s.writeItem(textio::printForm(type_.columns));
  s.writeItem(" BY ");
  s.writeItem(textio::printForm(type_.rows));
}

void SidewaysEditor::setRow(bool on) {
  for (int j = 0; j <= state().last_col; ++j) matrix().set(state().cursor_row, j, on);
  drawMatrix();
}

void SidewaysEditor::setColumn(bool on) {
  for (int i = 0; i <= state().last_row; ++i) matrix().set(i, state().cursor_col, on);
  drawMatrix();
}

bool SidewaysEditor::askCode(std::string_view prompt, int& code) {
  for (;;) {
    std::string reply;
    if (!askOrCancel(prompt, reply)) return false;
    code = textio::numberReply(reply);
    if (isCode(code)) return true;
    dialog().say("   ERROR");
  }
}

void SidewaysEditor::showCode(int code) {
  for (int j = 0; j <= state().last_col; ++j) {
    const int v = table_.at(code, j);
    // Bits below the type's last row stay out of the matrix.
    for (int i = 0; i <= state().last_row; ++i) matrix().set(i, j, (v >> (7 - i)) & 1);
  }
  current_code_ = code;
  drawMatrix();
}

void SidewaysEditor::saveCharacter() {
  for (;;) {
    clearPromptLine();
    const std::string reply = dialog().linePrompt("CHARACTER VALUE IN DECIMAL?");
    int code = state().remembered;
    if (!reply.empty()) {
      if (textio::isCancel(reply)) {
        clearPromptLine();
        return;
      }
      code = textio::numberReply(reply);
      if (!isCode(code)) {
        dialog().say("   ERROR");
        continue;
      }
    }
    for (int j = 0; j <= state().last_col; ++j) {
      table_.at(code, j) = static_cast<std::int16_t>(packColumn(j));
    }
    current_code_ = code;
    clearPromptLine();
    return;
  }
}

void SidewaysEditor::loadCharacter() {
  int code = 0;
  if (!askCode("CHARACTER VALUE IN DECIMAL?", code)) return;
  state().remembered = code;
  showCode(code);
  clearPromptLine();
  dialog().say("CURRENT CHARACTER VALUE IS " + textio::printForm(code));
}

void SidewaysEditor::reviewFont() {
  int code = 0;
  if (!askCode("STARTING CHARACTER VALUE IN DECIMAL?", code)) return;
  browse(code, kCodes - 1, [this](int c) {
    showCode(c);
    return c;
  });
}

std::string SidewaysEditor::rescueBytes() const {
  auto font = std::make_unique<codec::Font>();
  for (int code = 0; code < kCodes; ++code) {
    for (int j = 0; j < type_.columns; ++j) {
      (*font)[code][j] = static_cast<std::uint8_t>(table_.at(code, j));
    }
  }
  return codec::encode(*font, type_.columns);
}

std::string SidewaysEditor::layoutName() const {
  return "sideways-" + std::to_string(typeNumber());
}

std::string rescueStem(int font_type) {
  return "glyphcraft-rescue-sideways-" + std::to_string(font_type) + ".fnt";
}

void SidewaysEditor::saveFont() {
  std::string reply;
  if (!askOrCancel("FILE NAME FOR SAVE?", reply)) return;
  const std::string bytes = rescueBytes();  // the whole table, as a rescue holds it
  font::writeFontFile(machine().files, kFileNumber, reply, bytes);
  saved_.keep(bytes);
  clearPromptLine();
}

void SidewaysEditor::loadFont() {
  std::string reply;
  if (!askOrCancel("FILE NAME FOR LOAD?", reply)) return;
  const font::FileBytes file = font::readFontFile(machine(), kFileNumber, reply, layoutName(),
                                                  codec::readLimit(type_.columns));
  const auto decoded = std::make_unique<codec::Decoded>(codec::decode(file.bytes, type_.columns));
  // A short file is no fault: a font of fewer columns a code fills the codes it reaches, and
  // the rest of the table keeps what it held.
  const auto columns = static_cast<std::size_t>(type_.columns);
  for (std::size_t i = 0; i < decoded->data_bytes; ++i) {
    const std::size_t code = i / columns;
    const std::size_t j = i % columns;
    table_.at(static_cast<int>(code), static_cast<int>(j)) = decoded->font[code][j];
  }
  saved_.keep(rescueBytes());
  clearPromptLine();
}

void SidewaysEditor::testCharOnPrinter() {
  std::array<char, 4 + kMaxColumns> image{};
  const auto columns = static_cast<std::size_t>(type_.columns);
  image[0] = static_cast<char>(kEscape);
  image[1] = static_cast<char>(kBitImage);
  image[2] = static_cast<char>(type_.columns);
  image[3] = 0;
  for (std::size_t j = 0; j < columns; ++j) {
    image[4 + j] = static_cast<char>(packColumn(static_cast<int>(j)));
  }
  pc::Printer& printer = machine().printer;
  printer.text(std::string_view(image.data(), 4 + columns));
  printer.endLine();
}

void SidewaysEditor::printFont() {
  clearPromptLine();
  dialog().say("PRINTING...");
  pc::Printer& printer = machine().printer;
  const char prefix[] = {static_cast<char>(kEscape), static_cast<char>(kBitImage)};
  const int count = kCodesPerBand * type_.columns;
  int code = 0;
  for (int band = 0; band < kBands; ++band) {
    printer.text(std::string_view(prefix, sizeof prefix));
    printer.sendByte(count % 256);
    printer.sendByte(count / 256);
    for (int k = 0; k < kCodesPerBand; ++k, ++code) {
      for (int j = 0; j < type_.columns; ++j) printer.sendByte(table_.at(code, j));
    }
    printer.endLine();
  }
  printer.endLine();
  printer.endLine();
  clearPromptLine();
}

void runEditor(pc::Machine& machine) {
  textio::Dialog dialog(machine.screen, machine.console);
  matrix::writeTitle(machine.screen, kTitle);
  const bool graphics = matrix::askGraphicsDisplay(dialog);
  const int font_type = fontTypeFromMenu(machine.screen, dialog);
  // The font table lives on the heap for the whole run, not on the stack.
  auto editor = std::make_unique<SidewaysEditor>(machine, graphics, font_type);
  font::runRescuing(
      machine, rescueStem(font_type),
      [&] { font::startNoting(*editor, [&] { noteRescue(*editor); }); },
      [&]() -> std::optional<std::string> {
        if (!editor->fontChanged()) return std::nullopt;
        return editor->rescueBytes();
      });
}

}  // namespace sideways
