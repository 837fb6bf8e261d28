// F6 Save Character To Font and F4 Display Character From Font.
#include <string>

#include "matrix/dialogues.h"
#include "textio/forms.h"
#include "twopass/twopass_editor.h"

namespace twopass {

// The slot's code field tells whether it already holds a character, and only then is the user
// asked. Declining leaves both the font and the matrix as they were.
void TwoPassEditor::saveCharacterToFont() {
  const auto code =
      matrix::askCharacterValue(*this, matrix::kAnyValue.taking(0, kLastCode).reusingRemembered());
  if (!code) return;
  if (stored(code->value)) {
    if (!confirmOverwrite()) return;
  }
  packSlot(code->value);
  clearPromptLine();
}

void TwoPassEditor::displayCharacterFromFont() {
  const auto code = matrix::askCharacterValue(*this, matrix::kAnyValue);
  if (!code) return;
  // This comes before the stored test, so a code without a character is remembered too.
  state().remembered = code->value;
  if (!stored(code->value)) {
    dialog().say("   CHARACTER NOT FOUND");
    return;
  }
  unpackSlot(code->value);
  drawMatrix();
  clearPromptLine();
  dialog().say("CHARACTER VALUE IN DECIMAL IS " + textio::printForm(code->value));
  homeCursor();
}

}  // namespace twopass
