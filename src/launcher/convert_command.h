#pragma once
// `glyphcraft convert [options] INPUT OUTPUT`: fonts between the editors' files and the
// formats the world uses.
#include <ostream>
#include <string>
#include <vector>

namespace launcher {

// `args` starts with "convert". Writes the report or the usage to `err` (and --help to
// `out`). Returns 0 when the font was written, 1 when nothing could be written, 2 for a
// command line that cannot be used.
int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace launcher
