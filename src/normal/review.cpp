// F9 Review Font.
#include "normal/normal_editor.h"

namespace normal {

void NormalEditor::reviewFont() {
  normal::reviewFont(*this, font_);
}

}  // namespace normal
