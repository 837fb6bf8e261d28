// F6 Save Character To Font and F4 Display Character From Font.
#include <string>

#include "matrix/dialogues.h"
#include "normal/normal_editor.h"
#include "textio/forms.h"

namespace normal {

// The questions name the layout's codes and widths.
static_assert(codec::kProprinterLayout.first_code == 33 &&
              codec::kProprinterLayout.last_code == 126);
static_assert(codec::kMinWidth == 5 && codec::kColumns == 11);

// Asks for the code, the width and the shift in turn and stores only after the last answer, so a
// missing code, a cancel or a refused width returns with the font untouched.
void NormalEditor::saveCharacterToFont() {
  const bool fx = kind_ == PrinterKind::kFx;
  const auto code = matrix::askCharacterValue(
      *this,
      fx ? matrix::kCodeValue.reusingRemembered()
         : matrix::kAnyValue
               .taking(codec::kProprinterLayout.first_code, codec::kProprinterLayout.last_code)
               .reusingRemembered()
               .refusing(matrix::Refusal::kAskInstead,
                         "VALUE MUST BE 33-126, CHARACTER VALUE IN DECIMAL?"));
  if (!code) return;
  // This width stands when the width question is skipped or answered with an empty reply.
  int width = codec::kColumns;
  // A typed Proprinter character is always 11 dots wide.
  if (fx || code->remembered) {
    const std::string reply = matrix::ask(*this, "WIDTH IN DOTS (5-11) IN DECIMAL?");
    if (!reply.empty()) {
      if (textio::isCancel(reply)) {
        clearPromptLine();
        return;
      }
      width = textio::numberReply(reply);
      // The reply is checked as a number only after the cancel test: 4 and 12 are refused and end
      // the command, while 5 and 11 pass.
      if (width < codec::kMinWidth || width > codec::kColumns) {
        matrix::refuse(*this);
        return;
      }
    }
  }
  const std::string shift = matrix::ask(*this, "SHIFT CHAR DOWN 1 BIT (Y OR N)?");
  // An attribute byte holds 128 plus the width for an unshifted character and the width alone for
  // a shifted one, so width 11 is kept as 139 or as 11.
  const int flag = textio::isYes(shift) ? 0 : record::kNotShifted;
  normal::storeCharacter(*this, font_, code->value, width, flag);
}

void NormalEditor::displayCharacterFromFont() {
  const auto slot = font::askStoredCharacter(*this, font_, matrix::kAnyValue);
  if (!slot) return;
  normal::showCharacter(*this, font_, *slot);
  clearPromptLine();
  // The attribute also carries the shift, so it has to be reduced to the bare width before it is
  // shown: both 139 and 11 stand for 11 dots.
  const int width = normal::recordWidth(font_.at(*slot, record::kAttribute));
  dialog().say("CHARACTER VALUE IN DECIMAL IS " +
               textio::printForm(font_.at(*slot, record::kCode)) + "      WIDTH IS " +
               textio::printForm(width) + " DOTS");
  homeCursor();
}

}  // namespace normal
