#pragma once
// What glyphcraft's commands share: reading the input they are given, and the words of a
// command line that cannot be used.
#include <istream>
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

// The whole of the file at `path`, or of `standard_input` for "-", within the bound of the
// font readers. Throws formats::FormatError saying why it cannot be read.
std::string readInput(const std::string& path, std::istream& standard_input);

// "standard input" for "-", else the path.
std::string inputName(const std::string& path);

}  // namespace launcher
