#pragma once
// Reading fonts from outside: one bound on their size for every reader, and a way for the
// user to stop a long read or parse (Ctrl-C, an ending signal) while it runs.
#include <string>

#include "pc/byte_source.h"
#include "pc/font_import.h"

namespace formats {

// The one bound on the size of a font, as a file or unpacked from gzip.
using pc::kLargestFontFile;

// The readers' pace and stop, as every reader of outside bytes has them.
using pc::kStopCheckBytes;
using pc::Pace;
using pc::StopCheck;
using pc::Stopped;

// Where outside input comes from: a file, a pipe, an editor's input file.
using pc::ByteSource;

// All of `source`. Refused with a FormatError as soon as it is known to pass
// kLargestFontFile: at once when the size is known, else after that many bytes; a source that
// fails is "cannot read it: " and why. Throws Stopped when `check` asks.
std::string readBounded(ByteSource& source, StopCheck* check = nullptr);

}  // namespace formats
