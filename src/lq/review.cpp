// F9 Review Font: the characters in the order they were stored or loaded.
#include "lq/lq_editor.h"
#include "matrix/dialogues.h"

namespace lq {

void LqEditor::reviewFont() {
  if (matrix::refuseEmptyFont(*this, "   NO CHARACTERS IN FONT")) return;
  const auto found = font::askStoredCharacter(
      *this, font_, matrix::kAnyValue.asking(matrix::kStartingValuePrompt));
  if (!found) return;
  matrix::browse(*this, *found, state().last_slot, [this](int slot) {
    showSlot(slot);
    return static_cast<int>(font_.at(slot, record::kCode));
  });
}

}  // namespace lq
