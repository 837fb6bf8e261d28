/*
 * Turns what the user typed into checked values or into errors worded for them, and reads a
 * command's input whole. The option helpers return or throw UsageError, while readInput() throws
 * formats::FormatError, so a caller can tell a wrong command line from an unreadable file. Files
 * and standard input both pass through StreamSource to formats::readBounded.
 */
#include "launcher/command_input.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "formats/format_error.h"
#include "formats/input.h"

namespace launcher {

UsageError unusableOption(const pc::GivenOption& given) {
  // Tested first, because a known option without its value would otherwise be reported as unknown.
  if (given.id == pc::kMissingValue) return {"option '" + given.word + "' needs a value"};
  // "--help=x": the user wrote a value to an option that takes none.
  const std::size_t equals = given.word.find('=');
  if (given.word.rfind("--", 0) == 0 && equals != std::string::npos) {
    return {"option '" + given.word.substr(0, equals) + "' takes no value"};
  }
  // In a group of short options only the letter at fault is named: word "-xz" with letter z gives
  // "-z". Long options are shown as written.
  return {"unknown option '" +
          (given.letter != 0 && given.word.rfind("--", 0) != 0 ? std::string("-") + given.letter
                                                               : given.word) +
          "'"};
}

int wholeNumber(std::string_view text, std::string_view what, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached as well, since from_chars stops at the first character it cannot use:
  // "12x" parses as 12 with "x" left over. Empty text, a leading blank or plus sign, and numbers
  // too big for an int fail too.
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
  // Flushing brings out a failed write now, while the exit status can still tell of it.
  out.flush();
  if (!out) {
    err << name << ": cannot write standard output\n";
    return 1;
  }
  return 0;
}

namespace {

// A file or standard input, its size known up front when it is a regular file.
class StreamSource : public formats::ByteSource {
 public:
  // Keeps a reference to the stream, which must outlive this object.
  StreamSource(std::istream& in, std::optional<std::uint64_t> size) : in_(in), size_(size) {}
  std::optional<std::uint64_t> size() override { return size_; }
  std::size_t read(char* buffer, std::size_t capacity) override {
    in_.read(buffer, static_cast<std::streamsize>(capacity));
    // A short read at the end of the file sets the stream's fail bit but still counts its bytes,
    // so the count decides. 0 means the end, unless the stream is bad; bytes read before an error
    // are returned first and the next call throws.
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got == 0 && in_.bad()) {
      throw formats::FormatError(std::string("cannot read it: ") + std::strerror(errno));
    }
    return got;
  }

 private:
  std::istream& in_;
  std::optional<std::uint64_t> size_;
};

}  // namespace

std::string readInput(const std::string& path, std::istream& standard_input) {
  if (path == "-") {
    StreamSource source(standard_input, std::nullopt);
    return formats::readBounded(source);
  }
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Asked before opening, since Linux lets a folder be opened for reading and fails only at the
  // read. If the status itself cannot be had, the open below gives the reason.
  if (!ec && std::filesystem::is_directory(status)) {
    throw formats::FormatError("cannot read it: it is a folder");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw formats::FormatError(std::string("cannot open it: ") + std::strerror(errno));
  std::optional<std::uint64_t> size;
  // Pipes and devices have no useful size, so theirs stays unknown.
  if (!ec && std::filesystem::is_regular_file(status)) {
    size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest possible number, which must not be taken for a
    // size.
    if (ec) size.reset();
  }
  StreamSource source(in, size);
  return formats::readBounded(source);
}

std::string inputName(const std::string& input) {
  return input == "-" ? "standard input" : input;
}

}  // namespace launcher
