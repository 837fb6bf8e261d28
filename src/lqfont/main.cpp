// lqfont: the Epson LQ-1500 download-character editor.

#include <string>

#include "formats/foreign_fonts.h"
#include "lq/lq_editor.h"
#include "program/program.h"

namespace {

// The first part of the usage text. main joins it with the shared printer options and editing
// keys, and kFunctionKeys closes it.
constexpr std::string_view kIntro =
    "Usage: lqfont [--printer DEST] [--printer-timeout SECONDS]\n"
    "\n"
    "Design download characters for the Epson LQ-1500, 24 dots high: draft (9 dots\n"
    "wide), letter quality (29) or proportional (37), chosen when the editor starts.\n"
    "\n"
    "Options:\n";
constexpr std::string_view kFunctionKeys =
    "Where the terminal keeps function keys for itself, press Esc (or Alt) and then\n"
    "1..9, 0 for F1..F10. F10 ends the editor; Ctrl-C ends it at once.\n";

}  // namespace

int main(int argc, char** argv) {
  const program::CommandLine line =
      program::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), false);
  const std::string usage = std::string(kIntro) + std::string(program::kPrinterOptionsHelp) + "\n" +
                            std::string(program::kEditingKeysHelp) + std::string(kFunctionKeys);
  const program::ProgramText text{"lqfont", usage, GLYPHCRAFT_VERSION};
  // A status here means the command line has been dealt with, and the program ends with it before
  // the terminal is set up.
  if (const auto status = program::answerWithoutTerminal(text, line)) return *status;
  // Passed by address, so it has to live until runOnTerminal returns; as a local of main it does.
  formats::ForeignFonts fonts;
  return program::runOnTerminal(text, line, lq::runEditor, pc::Screen::kRows, &fonts);
}
