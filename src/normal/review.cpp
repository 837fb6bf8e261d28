// F9 Review Font.
#include "normal/normal_editor.h"

namespace normal {

void NormalEditor::reviewFont() {
  font::reviewFont(*this, font_);
}

}  // namespace normal
