#pragma once
// Editor selection and the start-up steps that the editors share.
#include <functional>
#include <string_view>

#include "pc/machine.h"
#include "textio/dialog.h"

namespace entry {

// The title with the notice after it on one line, the line ended, then one empty line.
void writeTitle(pc::Screen& screen, std::string_view title);
// An empty line, then the graphics question; "Y" and "y" mean yes.
bool askGraphicsDisplay(textio::Dialog& dialog);

using EditorStart = std::function<void(pc::Machine&)>;
struct EditorStarts {
  EditorStart normal;    // selector 1
  EditorStart two_pass;  // selector 2
  EditorStart sideways;  // selector 4
};

// Runs the editor the selector byte names; any other value shows "0:4 ERROR" and waits for
// one line of input.
void runSelected(pc::Machine& machine, int selector, const EditorStarts& starts);

}  // namespace entry
