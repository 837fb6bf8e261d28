#pragma once
// The start-up steps that the editors share.
#include <string_view>

#include "pc/machine.h"
#include "textio/dialog.h"

namespace matrix {

// The title with the notice after it on one line, the line ended, then one empty line.
void writeTitle(pc::Screen& screen, std::string_view title);
// An empty line, then the graphics question; "Y" and "y" mean yes.
bool askGraphicsDisplay(textio::Dialog& dialog);

}  // namespace matrix
