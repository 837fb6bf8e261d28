#pragma once
// The printview command: printview [OPTION]... INPUT [OUTPUT]
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace printview {

// The command's standard streams. Pictures for "-" go to out; every message goes to err.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool out_is_terminal = false;  // pictures are never written to a terminal
  // A path that opens standard input itself ("/dev/stdin"): read from it, a pipe's bytes are
  // drawn as they arrive. Empty, or when it cannot be opened: `in` is read.
  std::string in_path = {};
};

// Exit status: 0 rendered, 1 rendered what it could of a malformed stream or failed to read or
// write a file, 2 wrong arguments.
int runCommand(const std::vector<std::string>& args, Console console);

// The file for page `page` (from 0): OUTPUT itself when the paper is one page, else OUTPUT
// without its ".png" and "-1.png", "-2.png", ...
std::string pageFileName(const std::string& output, int page, bool only_page);

// INPUT with its extension replaced by `extension` (".png", ".pdf").
std::string defaultOutput(const std::string& input, const std::string& extension = ".png");

}  // namespace printview
