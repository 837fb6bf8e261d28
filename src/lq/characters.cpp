// F6 Save Character To Font and F4 Display Character From Font.
#include <string>

#include "lq/lq_editor.h"
#include "matrix/dialogues.h"
#include "textio/forms.h"

namespace lq {

void LqEditor::saveCharacterToFont() {
  // Outside 0-255 a value is refused, remembered or typed: such a record could never be sent.
  const auto code = matrix::askCharacterValue(*this, matrix::kCodeValue.reusingRemembered());
  if (!code) return;
  auto& st = state();
  int slot = st.last_slot + 1;
  if (const auto dup = font::findCharacter(font_, st.last_slot, code->value)) {
    if (!confirmOverwrite()) {
      clearPromptLine();
      return;
    }
    slot = *dup;
  } else if (slot >= LqFont::kSlots) {
    clearPromptLine();
    dialog().say("   FONT IS FULL");
    return;
  }
  const Spacing s = askSpacing();
  putCharacter(slot, matrixCharacter(code->value, s));
  // Counted only now, so a failed spacing dialogue leaves the font as it was.
  if (slot > st.last_slot) st.last_slot = slot;
  clearPromptLine();
}

void LqEditor::displayCharacterFromFont() {
  const auto slot = font::askStoredCharacter(*this, font_, matrix::kAnyValue);
  if (!slot) return;
  clearPromptLine();
  dialog().say("WIDTH OF CHARACTER =" + textio::printForm(font_.at(*slot, record::kWidth)) +
               "  VALUE OF LEFT SPACE=" + textio::printForm(font_.at(*slot, record::kLeftSpace)) +
               "  VALUE OF RIGHT SPACE=" + textio::printForm(font_.at(*slot, record::kRightSpace)));
  showSlot(*slot);
}

}  // namespace lq
