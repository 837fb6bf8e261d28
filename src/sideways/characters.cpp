// F6 Save Character and F4 Load Character.
#include <string>

#include "matrix/dialogues.h"
#include "sideways/sideways_editor.h"
#include "textio/forms.h"

namespace sideways {

// Packs the matrix column by column into the table row of the code asked for. A cancelled question
// returns before the table is touched. Table columns past last_col are left alone.
void SidewaysEditor::saveCharacter() {
  const auto code = matrix::askCharacterValue(
      *this, matrix::kCodeValue.reusingRemembered().refusing(matrix::Refusal::kSayError));
  if (!code) return;
  for (int j = 0; j <= state().last_col; ++j) {
    table_.at(code->value, j) = static_cast<std::int16_t>(packColumn(j));
  }
  current_code_ = code->value;
  clearPromptLine();
}

void SidewaysEditor::loadCharacter() {
  const auto code =
      matrix::askCharacterValue(*this, matrix::kCodeValue.refusing(matrix::Refusal::kSayError));
  if (!code) return;
  state().remembered = code->value;
  showCode(code->value);
  // The prompt line is cleared before the message is said, so that the clearing cannot wipe it.
  clearPromptLine();
  dialog().say("CURRENT CHARACTER VALUE IS " + textio::printForm(code->value));
}

}  // namespace sideways
