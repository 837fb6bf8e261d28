// pinfont: the normal, two-pass and sideways editors, chosen by the editor selector byte.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/foreign_fonts.h"
#include "normal/normal_editor.h"
#include "pinfont/selection.h"
#include "program/program.h"
#include "sideways/sideways_editor.h"
#include "twopass/twopass_editor.h"

namespace {

// Stops inside the option list, because main puts the printer options straight after it; it has to
// end with a line break.
constexpr std::string_view kIntro =
    "Usage: pinfont --editor normal|two-pass|sideways [--printer DEST]\n"
    "               [--printer-timeout SECONDS]\n"
    "       (or set PINFONT_SELECTOR to 1, 2 or 4, as a launcher does)\n"
    "\n"
    "Design download characters for nine-pin dot-matrix printers.\n"
    "  normal     Epson FX and IBM Proprinter download characters, 8 x 11 dots\n"
    "  two-pass   16 x 24 letter-quality characters printed in two passes\n"
    "  sideways   sideways fonts of 256 codes in seven sizes\n"
    "\n"
    "Options:\n"
    "  --editor NAME    the editor to run: normal, two-pass, sideways (or 1, 2, 4);\n"
    "                   beats PINFONT_SELECTOR\n";
constexpr std::string_view kFunctionKeys =
    "Where the terminal keeps function keys for itself, press Esc (or Alt) and then:\n"
    "  1..9, 0      F1..F10\n"
    "  ! @ $ ^      Shift+F1, Shift+F2, Shift+F4, Shift+F6\n"
    "  q w e r      Ctrl+F1..Ctrl+F4\n"
    "F10 ends the editor; Ctrl-C ends it at once.\n";

}  // namespace

int main(int argc, char** argv) {
  const program::CommandLine line =
      program::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), true);
  const std::string usage = std::string(kIntro) + std::string(program::kPrinterOptionsHelp) + "\n" +
                            std::string(program::kEditingKeysHelp) + std::string(kFunctionKeys);
  const program::ProgramText text{"pinfont", usage, GLYPHCRAFT_VERSION};
  // Comes before the selector is looked at, so a command line answered here needs no editor to be
  // chosen.
  if (const auto status = program::answerWithoutTerminal(text, line)) return *status;
  const auto selector = program::selectorFrom(line.editor, std::getenv("PINFONT_SELECTOR"));
  // Only a missing selector ends here. A number other than 1, 2 or 4 would be passed on, and
  // runSelected has its own answer for it.
  if (!selector) {
    std::fputs(
        "pinfont: choose an editor with --editor normal, two-pass or sideways\n"
        "Try 'pinfont --help' for more information.\n",
        stderr);
    return 2;
  }
  // Filled by position, and the three members share one type, so a wrong order would still compile
  // and start the wrong editor.
  const pinfont::EditorStarts starts{normal::runEditor, twopass::runEditor, sideways::runEditor};
  formats::ForeignFonts fonts;
  // The lambda holds references to selector and starts, and fonts goes in as a pointer; all three
  // are locals of main and last until it returns.
  return program::runOnTerminal(
      text, line, [&](pc::Machine& machine) { pinfont::runSelected(machine, *selector, starts); },
      pc::Screen::kRows, &fonts);
}
