/*
 * Starts one editor by its selector and returns when that editor does; 3 is as invalid as any
 * other number besides 1, 2 and 4.
 */
#include "pinfont/selection.h"

#include "textio/dialog.h"

namespace pinfont {

// The function for the chosen selector must be set, as calling an empty std::function throws
// std::bad_function_call.
void runSelected(pc::Machine& machine, int selector, const EditorStarts& starts) {
  switch (selector) {
    case 1:
      starts.normal(machine);
      return;
    case 2:
      starts.two_pass(machine);
      return;
    case 4:
      starts.sideways(machine);
      return;
    default: {
      machine.screen.writeItem("0:4 ERROR");
      machine.screen.newLine();
      textio::Dialog dialog(machine.screen, machine.console);
      dialog.linePrompt("PRESS ANY KEY TO CONTINUE");
      return;
    }
  }
}

}  // namespace pinfont
