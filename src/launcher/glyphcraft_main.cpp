// glyphcraft: the main menu that starts the editors, and takes the terminal back after them.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/child.h"
#include "launcher/convert_command.h"
#include "launcher/menu.h"
#include "launcher/print_command.h"
#include "pc/host/printer_port.h"
#include "program/program.h"
#include "term/terminal_console.h"

// The process's environment, a POSIX variable that the program declares for itself; each start
// builds the editor's environment from it.
extern char** environ;

namespace {

// The four choices are written out by hand here and again in kEditors, which the menu draws from,
// so a changed key, label or selector has to be changed in both places.
constexpr std::string_view kUsage =
    "Usage: glyphcraft [--printer DEST] [--printer-timeout SECONDS]\n"
    "       glyphcraft convert [options] INPUT OUTPUT  (glyphcraft convert --help)\n"
    "       glyphcraft print --font FILE [options] [TEXT|-] (glyphcraft print --help)\n"
    "\n"
    "The main menu of Glyphcraft: choose an editor for dot-matrix printer characters.\n"
    "  1  Normal editor (Epson FX, IBM Proprinter)   pinfont, selector 1\n"
    "  2  Two-pass letter-quality editor             pinfont, selector 2\n"
    "  3  LQ-1500 editor                             lqfont\n"
    "  4  Sideways editor                            pinfont, selector 4\n"
    "  Q  Quit\n"
    "F10 in an editor comes back to the menu. The editors are found beside\n"
    "glyphcraft, else on the PATH. Their keys (mouse, undo, transformations of the\n"
    "drawing): see pinfont --help and lqfont --help.\n"
    "\n"
    "Options:\n"
    "  --printer DEST   passed on to every editor: where printer bytes go, a file or\n"
    "                   device (appended to), |command (fed the bytes of each\n"
    "                   printing command), cups:QUEUE or socket://HOST[:PORT];\n"
    "                   default GLYPHCRAFT_PRINTER, else lpt1.prn in the working\n"
    "                   directory\n"
    "  --printer-timeout SECONDS\n"
    "                   passed on to every editor: how long a printer may keep a\n"
    "                   byte waiting before the editor reports it (0: no limit)\n"
    "  --help, --version\n";

// Turns a menu entry into a running program: find the executable, build its arguments and
// environment, give up the terminal, wait, and describe the end. runMenu knows just the Starter
// interface, so processes stay out of the menu code.
class ProcessStarter : public launcher::Starter {
 public:
  // The launcher's own directory is looked up once here, while PATH is read again at each start.
  ProcessStarter(const program::CommandLine& line, launcher::InheritedSignals signals)
      : line_(line), signals_(signals), own_dir_(launcher::ownDirectory()) {}

  std::vector<std::string> start(const launcher::EditorChoice& choice) override {
    const std::string program(choice.program);
    const std::optional<std::string> path =
        launcher::findProgram(program, own_dir_, std::getenv("PATH"));
    // Returning before the terminal is touched leaves the menu's screen in place; the line appears
    // as the message of the next drawing.
    if (!path) return {program + " is not installed beside glyphcraft or on the PATH."};
    // The first argument is the bare name, such as "pinfont", while the resolved path goes to
    // runChild separately.
    std::vector<std::string> argv = {program};
    // An option is forwarded just when it was given, as two arguments: "--printer", then DEST. No
    // shell quoting is needed for a destination with spaces.
    if (line_.printer) {
      argv.push_back("--printer");
      argv.push_back(*line_.printer);
    }
    if (line_.printer_timeout) {
      argv.push_back("--printer-timeout");
      argv.push_back(*line_.printer_timeout);
    }
    // Built anew for each start because the selector differs between entries that share one
    // program: 1, 2 and 4 all start pinfont.
    const std::vector<std::string> env = launcher::childEnvironment(environ, choice.selector);
    // The editor takes the terminal over; the next key read here takes it back and redraws.
    term::restoreTerminal();
    // Output still buffered in stdout must reach the terminal before the editor writes to it, or
    // it would come out later, over the editor's screen.
    std::fflush(stdout);
    return launcher::describeEnd(program, launcher::runChild(*path, argv, env, signals_));
  }

 private:
  // A reference, not a copy: the command line must outlive the starter. In main it is declared
  // first and so destroyed last.
  const program::CommandLine& line_;
  launcher::InheritedSignals signals_;
  std::string own_dir_;
};

}  // namespace

int main(int argc, char** argv) {
  // The converter is a command of its own: no terminal, no menu options.
  if (argc >= 2 && std::string_view(argv[1]) == "convert") {
    // Starting at argv + 1 drops the program name, so args[0] is "convert", as runConvert expects.
    return launcher::runConvert(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                std::cerr);
  }
  if (argc >= 2 && std::string_view(argv[1]) == "print") {
    // getenv gives null for a variable that is not set, and runPrint accepts that as "not given".
    return launcher::runPrint(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout,
                              std::cerr, std::getenv(pc::kPrinterEnvVariable),
                              std::getenv(pc::kPrinterTimeoutEnvVariable));
  }
  // Before the terminal code installs its handlers: what the editors must start with.
  const launcher::InheritedSignals signals = launcher::InheritedSignals::capture();
  const program::CommandLine line =
      program::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), false);
  const program::ProgramText text{"glyphcraft", kUsage, GLYPHCRAFT_VERSION};
  // A request that can be answered without the menu ends here with its own status, before the
  // terminal is set up.
  if (const auto status = program::answerWithoutTerminal(text, line)) return *status;
  const launcher::MenuInfo info{
      GLYPHCRAFT_VERSION,
      pc::printerDestination(line.printer, std::getenv(pc::kPrinterEnvVariable))};
  ProcessStarter starter(line, signals);
  // The menu itself never prints: its printer destination is only passed on.
  // The menu fits in 24 rows, the size most terminals open with.
  constexpr int kMenuRows = 24;
  // The lambda holds the starter and info by reference, which works because both live in main
  // until runOnTerminal returns.
  return program::runOnTerminal(
      text, program::CommandLine{},
      [&](pc::Machine& machine) {
        launcher::runMenu(machine.screen, machine.console, starter, info);
      },
      kMenuRows);
}
