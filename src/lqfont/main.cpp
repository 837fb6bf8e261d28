// lqfont: the Epson LQ-1500 download-character editor.

#include "formats/foreign_fonts.h"
#include "lq/lq_editor.h"
#include "program/program.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: lqfont [--printer DEST] [--printer-timeout SECONDS]\n"
    "\n"
    "Design download characters for the Epson LQ-1500, 24 dots high: draft (9 dots\n"
    "wide), letter quality (29) or proportional (37), chosen when the editor starts.\n"
    "\n"
    "Options:\n"
    "  --printer DEST   where printer bytes go: a file or device (appended to), or\n"
    "                   |command (fed the bytes of each printing command); default\n"
    "                   GLYPHCRAFT_PRINTER, else lpt1.prn in the working directory\n"
    "  --printer-timeout SECONDS\n"
    "                   how long a printer may take nothing before the command stops\n"
    "                   with a time-out error; 0 waits for ever; default\n"
    "                   GLYPHCRAFT_PRINTER_TIMEOUT, else 10\n"
    "  --help, --version\n"
    "\n"
    "Keys: arrows, Home, End move the cursor; Insert sets a dot, Delete clears it.\n"
    "Mouse: the left button sets dots, the right button clears them; drag to draw.\n"
    "Ctrl-Z undoes, Ctrl-Y redoes (also Esc z, Esc x).\n"
    "Esc, then: an arrow shifts the drawing, h mirrors it, v turns it upside down,\n"
    "  n inverts it, m turns it a quarter turn in place (refused where it would\n"
    "  not fit).\n"
    "Where the terminal keeps function keys for itself, press Esc (or Alt) and then\n"
    "1..9, 0 for F1..F10. F10 ends the editor; Ctrl-C ends it at once.\n";

}  // namespace

int main(int argc, char** argv) {
  const program::CommandLine line =
      program::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), false);
  const program::ProgramText text{"lqfont", kUsage, GLYPHCRAFT_VERSION};
  if (const auto status = program::answerWithoutTerminal(text, line)) return *status;
  formats::ForeignFonts fonts;
  return program::runOnTerminal(text, line, lq::runEditor, pc::Screen::kRows, &fonts);
}
