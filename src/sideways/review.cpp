// F9 Review Font: every code from the one asked for.
#include "matrix/dialogues.h"
#include "sideways/sideways_editor.h"

namespace sideways {

void SidewaysEditor::reviewFont() {
  const auto code = matrix::askCharacterValue(
      *this,
      matrix::kCodeValue.asking(matrix::kStartingValuePrompt).refusing(matrix::Refusal::kSayError));
  if (!code) return;
  matrix::browse(*this, code->value, kCodes - 1, [this](int c) {
    showCode(c);
    return c;
  });
}

}  // namespace sideways
