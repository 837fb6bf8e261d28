// F2 and Shift+F2 print the matrix; Shift+F1 and Shift+F4 print the whole font.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "matrix/dialogues.h"
#include "normal/normal_editor.h"
#include "pc/error.h"
#include "printhead/fx_codes.h"
#include "textio/forms.h"

namespace normal {
namespace {

namespace rec = record;

// A printer command of at most 24 bytes, built without allocating.
class CommandBytes {
 public:
  void push(int value) { data_.at(size_++) = static_cast<char>(value & 0xFF); }
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  std::array<char, 24> data_{};
  std::size_t size_ = 0;
};

// A graphics line holds at most 80 characters side by side.
constexpr int kCharsPerLine = 80;

// The matrix as a full-width character that is not shifted.
codec::Character matrixCharacter(const NormalEditor& editor, int code) {
  codec::Character c{code, codec::kNotShifted + codec::kColumns, {}};
  for (int j = 0; j < codec::kColumns; ++j) {
    c.columns[j] =
        static_cast<std::uint8_t>(font::packColumn(editor.matrix(), j, editor.state().last_row));
  }
  return c;
}

}  // namespace

void NormalEditor::printFxChar(int value) {
  // Checked before anything is sent, so the printer is never left inside a command.
  if (value < 0 || value > 255) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  pc::Printer& printer = machine().printer;
  printer.sendBytes(codec::bytesView(codec::fxCommand(matrixCharacter(*this, value))));
  printer.text(codec::kFxSettingBytes[0]);  // activate the download set
  printer.endLine();
  printer.text("\x1bI\x01");
  printer.endLine();
  printer.text(textio::byteItem(value));
  printer.endLine();
}

void NormalEditor::printProprinterChar(int value) {
  pc::Printer& printer = machine().printer;
  const std::string lq = matrix::ask(*this, "DO YOU WISH DOWNLOAD LETTER QUALITY (Y OR N)?");
  const codec::ProprinterMode mode = lq == "Y"   ? codec::ProprinterMode::kLetterQuality
                                     : lq == "N" ? codec::ProprinterMode::kDraft
                                                 : codec::ProprinterMode::kNone;
  if (mode != codec::ProprinterMode::kNone) printer.text(codec::proprinterModeBytes(mode));
  noteProprinterMode(mode);
  printer.sendBytes(codec::bytesView(codec::proprinterCommand(matrixCharacter(*this, value))));
  printer.text(textio::byteItem(value));
  printer.endLine();
}

void NormalEditor::printCurrentCharOnPrinter() {
  if (kind_ == PrinterKind::kFx) {
    // Any number: printFxChar refuses one outside the codes as error 5.
    const auto code = matrix::askCharacterValue(*this, matrix::kAnyValue);
    if (!code) return;
    printFxChar(code->value);
  } else {
    const auto code = matrix::askCharacterValue(
        *this, matrix::kAnyValue.taking(33, 126).refusing(matrix::Refusal::kAskInstead,
                                                          "VALUE MUST BE BETWEEN 33-126, VALUE?"));
    if (!code) return;
    printProprinterChar(code->value);
  }
  clearPromptLine();
}

void NormalEditor::printCurrentCharUsingGraphics() {
  CommandBytes image;
  for (int b : {27, 76, rec::kColumns, 0}) image.push(b);
  for (std::uint8_t b : matrixCharacter(*this, 0).columns) image.push(b);
  machine().printer.sendBytes(image.view());
  machine().printer.endLine();
}

void NormalEditor::printFontOnPrinter() {
  if (matrix::refuseEmptyFont(*this, "   NO CHARACTERS IN FONT")) return;
  std::string reply;
  if (!askOrCancel("DID YOU DOWNLOAD FONT FIRST (Y OR N)?", reply)) return;
  if (reply == "N") {
    clearPromptLine();
    dialog().say("YOU MUST DOWNLOAD FONT FIRST");
    return;
  }
  normal::sortFont(*this, font_);
  pc::Printer& printer = machine().printer;
  const bool fx = kind_ == PrinterKind::kFx;
  for (int s = 0; s <= state().last_slot; ++s) {
    const int code = font_.at(s, rec::kCode);
    // A control code in the line would move the paper or start a command, not print. The FX
    // is taken as the download left it, with every code setting on.
    const bool prints = fx ? printhead::fxPrintsAsCharacter(code, printhead::kFxDownloadSwitches)
                           : codec::proprinterCode(code);
    if (prints) printer.text(textio::byteItem(code));
  }
  printer.endLine();
  clearPromptLine();
}

void NormalEditor::printFontUsingGraphics() {
  if (matrix::refuseEmptyFont(*this, "NO CHARACTERS IN FONT")) return;
  const int last = state().last_slot;
  normal::sortFont(*this, font_);
  clearPromptLine();
  dialog().say("PRINTING...");
  pc::Printer& printer = machine().printer;
  const auto& table = font_;
  for (int first = 0; first <= last; first += kCharsPerLine) {
    const int chars = std::min(kCharsPerLine, last + 1 - first);
    const int count = rec::kColumns * chars;
    CommandBytes header;
    for (int b : {27, 76, count % 256, count / 256}) header.push(b);
    // The count bytes are data: a low byte of 13 must not gain a 10.
    printer.sendBytes(header.view());
    for (int s = first; s < first + chars; ++s) {
      CommandBytes columns;
      for (int j = 0; j < rec::kColumns; ++j) columns.push(table.at(s, rec::kFirstColumn + j));
      printer.sendBytes(columns.view());
    }
    printer.endLine();
  }
  clearPromptLine();
}

}  // namespace normal
