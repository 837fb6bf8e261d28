// F9 Review Font: every code from the one asked for.
#include "matrix/dialogues.h"
#include "twopass/twopass_editor.h"

namespace twopass {

void TwoPassEditor::reviewFont() {
  const auto code =
      matrix::askCharacterValue(*this, matrix::kAnyValue.asking(matrix::kStartingValuePrompt));
  if (!code) return;
  state().remembered = code->value;
  // Only the slots up to the last slot index are visited, so a start beyond them is refused.
  const int last = state().last_slot;
  if (code->value < 0 || code->value > last) {
    matrix::refuse(*this);
    return;
  }
  matrix::browse(*this, code->value, last, [this](int c) {
    unpackSlot(c);
    drawMatrix();
    return c;
  });
}

}  // namespace twopass
