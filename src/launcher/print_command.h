#pragma once
// glyphcraft print: text printed in a font of your own, downloaded to the printer first.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/editor_fonts.h"

namespace launcher {

// The printer's bytes for `text` (UTF-8) in the font whose download is `download` (the
// layout's editor file without its end mark). Characters become code page 437 codes; the
// codes `has` says the download defines print in it, the others with the download set off,
// from the printer's ROM; characters the code page lacks, and control characters other than
// the line end, print as "?" and are counted in `unprintable` (the first few in
// `unprintable_list`). The download set is off at the end.
struct PrintJob {
  std::string bytes;
  int characters = 0;
  int from_rom = 0;
  int unprintable = 0;
  std::vector<char32_t> unprintable_list;
};
PrintJob printJob(formats::Layout layout, std::string_view download, const std::vector<bool>& has,
                  std::string_view text);

// `args` begins with "print". The printer destination and time-out not given on the command
// line come from `env_printer` and `env_timeout` (GLYPHCRAFT_PRINTER and
// GLYPHCRAFT_PRINTER_TIMEOUT; null: not set). Exit status 0 printed, 1 the font, the text or
// the printer failed, 2 a command line that cannot be used, 130 Ctrl-C (SIGINT) while
// printing: "*Break", and the job called off.
int runPrint(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, const char* env_printer, const char* env_timeout);

}  // namespace launcher
