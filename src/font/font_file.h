#pragma once
// Reading and writing an editor's whole font file through the PC's file numbers: the bytes are
// gathered first and decoded afterwards, and a save writes bytes assembled beforehand, so that
// neither a question nor a fault leaves a file half written.
#include <cstddef>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace font {

struct FileBytes {
  std::string bytes;
  // False when the file held more than the limit: `bytes` is only its start.
  bool whole = true;
};

// Reads file `name` as file number `number`, at most `limit` bytes, and closes it. When the
// machine has a font import that knows the file's format, its conversion to `layout` (the
// editor's own layout, as pc::FontImport names it) is read in its place. A long read stops on
// Ctrl-C (pc::Break) or an ending signal (pc::Hangup). Errors as pc::Error; the file is closed
// on every path.
FileBytes readFontFile(pc::Machine& machine, int number, const std::string& name,
                       std::string_view layout, std::size_t limit);

// Writes a font file whose bytes end with the end mark 26, as file number `number`: the bytes
// before it, then the close, which puts the end mark in place.
void writeFontFile(pc::Files& files, int number, const std::string& name,
                   std::string_view file_bytes);

}  // namespace font
