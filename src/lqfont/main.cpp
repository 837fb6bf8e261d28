// lqfont: the Epson LQ-1500 download-character editor.

#include "program/program.h"
#include "lq/lq_editor.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: lqfont [--printer DEST]\n"
    "\n"
    "Design download characters for the Epson LQ-1500, 24 dots high: draft (9 dots wide),\n"
    "letter quality (29) or proportional (37), chosen when the editor starts.\n"
    "\n"
    "Options:\n"
    "  --printer DEST   where printer bytes go: a file or device (appended to), or\n"
    "                   |command (fed the bytes of each printing command); default\n"
    "                   GLYPHCRAFT_PRINTER, else lpt1.prn in the working directory\n"
    "  --help, --version\n"
    "\n"
    "Keys: arrows, Home, End move the matrix cursor; Insert sets a dot, Delete clears it.\n"
    "Where the terminal keeps function keys for itself, press Esc (or Alt) and then\n"
    "1..9, 0 for F1..F10. F10 ends the editor.\n";

}  // namespace

int main(int argc, char** argv) {
  const program::CommandLine line =
      program::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), false);
  const program::ProgramText text{"lqfont", kUsage, GLYPHCRAFT_VERSION};
  if (const auto status = program::answerWithoutTerminal(text, line)) return *status;
  return program::runOnTerminal(text, line, lq::runEditor);
}
