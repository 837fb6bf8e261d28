/*
 * Puts the title and the graphics question on the screen at start-up, then hands the machine to
 * the editor start that the selector picks; with an unknown selector no editor runs and control
 * returns after the message.
 */
#include "entry/startup.h"

#include "matrix/editor.h"

namespace entry {

void writeTitle(pc::Screen& screen, std::string_view title) {
  screen.writeItem(title);
  screen.writeItem(matrix::kNotice);
  screen.newLine();
  screen.newLine();
}

bool askGraphicsDisplay(textio::Dialog& dialog) {
  dialog.screen().newLine();
  const std::string answer = dialog.questionText("DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)");
  // The whole answer is compared, so "YES" or an empty answer counts as no.
  return answer == "Y" || answer == "y";
}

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
      textio::Dialog dialog(machine.screen, machine.console, 70);
      dialog.linePrompt("PRESS ANY KEY TO CONTINUE");
      return;
    }
  }
}

}  // namespace entry
