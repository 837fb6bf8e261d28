// F2 and Shift+F2 print the matrix; Shift+F1 and Shift+F4 print the whole font.
#include <algorithm>
#include <string>

#include "normal/commands.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace normal {
namespace {

namespace rec = font::record;

// A graphics line holds at most 80 characters side by side.
constexpr int kCharsPerLine = 80;

void pushMatrixColumns(NormalEditor& editor, CommandBytes& bytes) {
  for (int j = 0; j < rec::kColumns; ++j) {
    bytes.push(font::packColumn(editor.matrix(), j, editor.state().last_row));
  }
}

void printFxChar(NormalEditor& editor, int value) {
  // Checked before anything is sent, so the printer is never left inside a command.
  if (value < 0 || value > 255) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  pc::Printer& printer = editor.machine().printer;
  CommandBytes define;
  for (int b : {27, 38, 0, value, value, rec::kNotShifted + rec::kColumns}) define.push(b);
  pushMatrixColumns(editor, define);
  printer.sendBytes(define.view());
  printer.text({"\x1b%\x01\x00", 4});
  printer.endLine();
  printer.text("\x1bI\x01");
  printer.endLine();
  printer.text(textio::byteItem(value));
  printer.endLine();
}

void printProChar(NormalEditor& editor, int value) {
  pc::Printer& printer = editor.machine().printer;
  editor.clearPromptLine();
  const std::string lq =
      editor.dialog().linePrompt("DO YOU WISH DOWNLOAD LETTER QUALITY (Y OR N)?");
  if (lq == "Y") {
    printer.text("\x1bI\x06");
  } else if (lq == "N") {
    printer.text("\x1bI\x04");
  }
  CommandBytes define;
  for (int b : {27, 61, 15, 0, 20, value, 0, 0}) define.push(b);
  pushMatrixColumns(editor, define);
  printer.sendBytes(define.view());
  printer.text(textio::byteItem(value));
  printer.endLine();
}

}  // namespace

void printCurrentChar(NormalEditor& editor) {
  auto& dialog = editor.dialog();
  editor.clearPromptLine();
  std::string reply = dialog.linePrompt("CHARACTER VALUE IN DECIMAL?");
  for (;;) {
    if (textio::isCancel(reply)) {
      editor.clearPromptLine();
      return;
    }
    const int value = textio::numberReply(reply);
    if (editor.printerKind() == PrinterKind::kFx) {
      printFxChar(editor, value);
      break;
    }
    if (proprinterCode(value)) {
      printProChar(editor, value);
      break;
    }
    editor.clearPromptLine();
    reply = dialog.linePrompt("VALUE MUST BE BETWEEN 33-126, VALUE?");
  }
  editor.clearPromptLine();
}

void printCurrentCharGraphics(NormalEditor& editor) {
  CommandBytes image;
  for (int b : {27, 76, rec::kColumns, 0}) image.push(b);
  pushMatrixColumns(editor, image);
  editor.machine().printer.sendBytes(image.view());
  editor.machine().printer.endLine();
}

void printFont(NormalEditor& editor) {
  auto& dialog = editor.dialog();
  auto& state = editor.state();
  if (state.last_slot < 0) {
    editor.clearPromptLine();
    dialog.say("   NO CHARACTERS IN FONT");
    return;
  }
  std::string reply;
  if (!editor.askOrCancel("DID YOU DOWNLOAD FONT FIRST (Y OR N)?", reply)) return;
  if (reply == "N") {
    editor.clearPromptLine();
    dialog.say("YOU MUST DOWNLOAD FONT FIRST");
    return;
  }
  font::sortFont(editor, editor.font());
  pc::Printer& printer = editor.machine().printer;
  const bool fx = editor.printerKind() == PrinterKind::kFx;
  for (int s = 0; s <= state.last_slot; ++s) {
    const int code = editor.font().at(s, rec::kCode);
    if (fx || proprinterCode(code)) printer.text(textio::byteItem(code));
  }
  printer.endLine();
  editor.clearPromptLine();
}

void printFontGraphics(NormalEditor& editor) {
  auto& state = editor.state();
  if (state.last_slot < 0) {
    editor.clearPromptLine();
    editor.dialog().say("NO CHARACTERS IN FONT");
    return;
  }
  font::sortFont(editor, editor.font());
  editor.clearPromptLine();
  editor.dialog().say("PRINTING...");
  pc::Printer& printer = editor.machine().printer;
  const auto& table = editor.font();
  for (int first = 0; first <= state.last_slot; first += kCharsPerLine) {
    const int chars = std::min(kCharsPerLine, state.last_slot + 1 - first);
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
  editor.clearPromptLine();
}

}  // namespace normal
