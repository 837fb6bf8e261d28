/*
 * Start-up output and a yes/no question, both going through the caller's screen or dialog.
 */
#include "matrix/startup.h"

#include "matrix/editor.h"

namespace matrix {

void writeTitle(pc::Screen& screen, std::string_view title) {
  screen.writeItem(title);
  screen.writeItem(kNotice);
  screen.newLine();
  screen.newLine();
}

bool askGraphicsDisplay(textio::Dialog& dialog) {
  dialog.screen().newLine();
  const std::string answer = dialog.questionText("DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)");
  // Any other answer, an empty one included, counts as no.
  return answer == "Y" || answer == "y";
}

}  // namespace matrix
