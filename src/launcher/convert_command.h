#pragma once
// `glyphcraft convert [options] INPUT OUTPUT`: fonts between the editors' files and the
// formats the world uses.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace launcher {

// `args` starts with "convert". Writes the report or the usage to `err` (and --help and
// --version to `out`). INPUT "-" is read from `in`, OUTPUT "-" written to `out`. Returns 0
// when the font was written, 1 when nothing could be written (or the help could not), 2 for a
// command line that cannot be used.
int runConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);
// The same with standard input.
int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace launcher
