#pragma once
// pinfont's choice of editor by the selector byte.
#include <functional>

#include "pc/machine.h"

namespace pinfont {

using EditorStart = std::function<void(pc::Machine&)>;
struct EditorStarts {
  EditorStart normal;    // selector 1
  EditorStart two_pass;  // selector 2
  EditorStart sideways;  // selector 4
};

// Runs the editor the selector byte names; any other value shows "0:4 ERROR" and waits for
// one line of input.
void runSelected(pc::Machine& machine, int selector, const EditorStarts& starts);

}  // namespace pinfont
