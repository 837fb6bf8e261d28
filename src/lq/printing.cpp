// F2 Print Current Char On Printer.
#include "lq/lq_editor.h"
#include "matrix/dialogues.h"
#include "textio/forms.h"

namespace lq {

void LqEditor::printCurrentCharOnPrinter() {
  const auto code = matrix::askCharacterValue(
      *this, matrix::kAnyValue.taking(32, 127).refusing(matrix::Refusal::kSayError));
  if (!code) return;
  const Spacing spacing = askSpacing();
  pc::Printer& printer = machine().printer;
  printer.text(codec::modeSelection(type_));
  // Sent unchanged, so the printer reads the command as its count says.
  printer.sendBytes(codec::defineCommand(matrixCharacter(code->value, spacing)));
  printer.text(codec::kActivateDownloadSet);
  printer.endLine();
  printer.text(textio::byteItem(code->value));
  printer.endLine();
  clearPromptLine();
}

}  // namespace lq
