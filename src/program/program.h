#pragma once
// What the two programs share between main() and their editors: the command line, the real
// PC over the terminal, and a terminal given back on every way out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace program {

struct CommandLine {
  std::optional<std::string> printer;  // --printer DEST
  std::optional<std::string> editor;   // --editor NAME (pinfont only)
  bool help = false;
  bool version = false;
  std::string error;  // set when the arguments cannot be used
};

// Accepts --printer DEST, --printer=DEST, --help, --version, and when `with_editor`
// --editor NAME / --editor=NAME.
CommandLine parseCommandLine(const std::vector<std::string>& args, bool with_editor);

// The selector byte from --editor (normal 1, two-pass 2, sideways 4) or from a decimal
// PINFONT_SELECTOR; nothing when neither is given. A name or value that is not one of
// them still gives a byte, which the selection then refuses.
std::optional<int> selectorFrom(const std::optional<std::string>& editor, const char* env_value);

struct ProgramText {
  std::string_view name;          // for messages
  std::string_view usage = {};    // --help
  std::string_view version = {};  // --version
};

// Answers what needs no terminal: a usage error (status 2), --help and --version (status 0).
// Nothing when the program should go on.
std::optional<int> answerWithoutTerminal(const ProgramText& text, const CommandLine& line);

// Builds the real PC (terminal, printer destination, host files), runs `body`, and gives the
// terminal back. Returns the exit status: 0 after the editor ends, 130 after Ctrl-C, 1 when
// the terminal cannot be used or a fatal error stops the program.
int runOnTerminal(const ProgramText& text, const CommandLine& line,
                  const std::function<void(pc::Machine&)>& body);

}  // namespace program
