/*
 * Turns the words of a command line into checked values or a UsageError, and reads an input whole,
 * from a file or a stream, through the same size bound.
 */
#include "launcher/command_input.h"

#include <cerrno>
#include <charconv>

#include "formats/format_error.h"
#include "formats/input.h"
#include "pc/host/file_io.h"

namespace launcher {

UsageError unusableOption(const pc::GivenOption& given) {
  if (given.id == pc::kMissingValue) return {"option '" + given.word + "' needs a value"};
  // "--help=x": the user wrote a value to an option that takes none.
  const std::size_t equals = given.word.find('=');
  if (given.word.rfind("--", 0) == 0 && equals != std::string::npos) {
    return {"option '" + given.word.substr(0, equals) + "' takes no value"};
  }
  // A short option is named by its letter alone, "-x", even if the word it stood in held more; a
  // long one is quoted as typed.
  return {"unknown option '" +
          (given.letter != 0 && given.word.rfind("--", 0) != 0 ? std::string("-") + given.letter
                                                               : given.word) +
          "'"};
}

int wholeNumber(std::string_view text, std::string_view what, int low, int high) {
  int value = 0;
  // from_chars skips no spaces and takes no plus sign. It stops at the first character that is no
  // digit, so "12x" leaves end short of the text and is refused; empty or overflowing text sets
  // ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError{std::string(what) + " must be a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", not '" + std::string(text) + "'"};
  }
  return value;
}

bool squareDots(std::string_view value) {
  if (value != "square" && value != "printer") {
    throw UsageError{"--aspect is printer or square, not '" + std::string(value) + "'"};
  }
  return value == "square";
}

int answerHelpOrVersion(bool help, std::string_view name, std::string_view usage, std::ostream& out,
                        std::ostream& err) {
  if (help) {
    out << usage;
  } else {
    out << name << " " << GLYPHCRAFT_VERSION << "\n";
  }
  // Buffered text may fail only when flushed, so the stream is tested after this.
  out.flush();
  if (!out) {
    err << name << ": cannot write standard output\n";
    return 1;
  }
  return 0;
}

std::string readInput(const std::string& path, std::istream& standard_input) {
  if (path == "-") {
    pc::StreamSource source(standard_input);
    return formats::readBounded(source);
  }
  pc::ReadFile file(path);
  // A directory can be opened for reading and fails only when read, hence the separate wording for
  // EISDIR.
  if (const int e = file.error(); e != 0) {
    throw formats::FormatError((e == EISDIR ? "cannot read it: " : "cannot open it: ") +
                               pc::readFailure(e));
  }
  return formats::readBounded(file);
}

std::string inputName(const std::string& input) {
  return input == "-" ? "standard input" : input;
}

}  // namespace launcher
