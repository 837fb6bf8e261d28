#pragma once
// The printview command: printview [--printer fx|proprinter|lq1500] INPUT [OUTPUT.png]
#include <ostream>
#include <string>
#include <vector>

namespace printview {

// Exit status: 0 rendered, 1 rendered what it could of a malformed stream or failed to read or
// write a file, 2 wrong arguments. Reports go to out (what it chose and wrote) and err.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// OUTPUT.png when the paper fits one page, OUTPUT-1.png, OUTPUT-2.png, ... otherwise.
std::vector<std::string> pageFileNames(const std::string& output, int pages);

// INPUT with its extension replaced by .png.
std::string defaultOutput(const std::string& input);

}  // namespace printview
