#pragma once
// What glyphcraft's commands share: reading the input they are given, and the words of a
// command line that cannot be used.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "pc/host/options.h"

namespace launcher {

// A command line that cannot be used: the command says so and exits 2.
struct UsageError {
  std::string message;
};

// The message for an option readOptions could not use, the way the user wrote it.
UsageError unusableOption(const pc::GivenOption& given);

// `text` as a whole number from `low` to `high`; else a UsageError naming `what`.
int wholeNumber(std::string_view text, std::string_view what, int low, int high);

// --aspect's value: true for "square", false for "printer"; else a UsageError.
bool squareDots(std::string_view value);

// The answer to --help (`usage`) or --version (`name` and the version) on `out`: 0, or 1 with
// a message on `err` when it cannot be written (a full disk or a closed pipe must not pass for
// an answer given).
int answerHelpOrVersion(bool help, std::string_view name, std::string_view usage, std::ostream& out,
                        std::ostream& err);

// The whole of the file at `path`, or of `standard_input` for "-", within the bound of the
// font readers. Throws formats::FormatError saying why it cannot be read.
std::string readInput(const std::string& path, std::istream& standard_input);

// "standard input" for "-", else the path.
std::string inputName(const std::string& path);

}  // namespace launcher
