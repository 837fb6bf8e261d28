// F6 Save Character To Font and F4 Display Character From Font.
#include <string>

#include "normal/commands.h"
#include "textio/forms.h"

namespace normal {
namespace {

bool inRange(PrinterKind kind, int value) {
  return kind == PrinterKind::kFx ? value >= 0 && value <= 255 : proprinterCode(value);
}

void reportError(NormalEditor& editor) {
  editor.clearPromptLine();
  editor.dialog().say("   ERROR");
}

}  // namespace

void saveCharacterToFont(NormalEditor& editor) {
  auto& dialog = editor.dialog();
  const PrinterKind kind = editor.printerKind();
  editor.clearPromptLine();
  std::string reply = dialog.linePrompt("CHARACTER VALUE IN DECIMAL?");
  int value = 0;
  int width = 11;
  bool ask_width = true;
  for (;;) {
    if (reply.empty()) {
      value = editor.state().remembered;
      // The remembered value may be anything typed at F4 or F9; it could never be sent.
      if (!inRange(kind, value)) {
        reportError(editor);
        return;
      }
      break;
    }
    if (textio::isCancel(reply)) {
      editor.clearPromptLine();
      return;
    }
    value = textio::numberReply(reply);
    if (kind == PrinterKind::kFx) {
      if (!inRange(kind, value)) {
        reportError(editor);
        return;
      }
      break;
    }
    if (proprinterCode(value)) {
      // The Proprinter's characters are always 11 dots wide.
      ask_width = false;
      break;
    }
    editor.clearPromptLine();
    reply = dialog.linePrompt("VALUE MUST BE 33-126, CHARACTER VALUE IN DECIMAL?");
  }
  if (ask_width) {
    editor.clearPromptLine();
    const std::string width_reply = dialog.linePrompt("WIDTH IN DOTS (5-11) IN DECIMAL?");
    if (!width_reply.empty()) {
      if (textio::isCancel(width_reply)) {
        editor.clearPromptLine();
        return;
      }
      width = textio::numberReply(width_reply);
      if (width < 5 || width > 11) {
        reportError(editor);
        return;
      }
    }
  }
  editor.clearPromptLine();
  const std::string shift = dialog.linePrompt("SHIFT CHAR DOWN 1 BIT (Y OR N)?");
  const int flag = textio::isYes(shift) ? 0 : font::record::kNotShifted;
  font::storeCharacter(editor, editor.font(), value, width, flag);
}

void displayCharacterFromFont(NormalEditor& editor) {
  auto& dialog = editor.dialog();
  auto& state = editor.state();
  std::string reply;
  if (!editor.askOrCancel("CHARACTER VALUE IN DECIMAL?", reply)) return;
  state.remembered = textio::numberReply(reply);
  if (state.last_slot < 0) {
    dialog.say("   NO CHARACTERS IN FONT");
    return;
  }
  const auto slot = font::findCharacter(editor.font(), state.last_slot, state.remembered);
  if (!slot) {
    dialog.say("   CHARACTER NOT FOUND");
    return;
  }
  font::showCharacter(editor, editor.font(), *slot);
  editor.clearPromptLine();
  const int width = font::recordWidth(editor.font().at(*slot, font::record::kAttribute));
  dialog.say("CHARACTER VALUE IN DECIMAL IS " + textio::printForm(state.remembered) +
             "      WIDTH IS " + textio::printForm(width) + " DOTS");
  editor.homeCursor();
}

}  // namespace normal
