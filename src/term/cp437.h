#pragma once
// The PC character set (code page 437) as Unicode, and as plain ASCII look-alikes for
// terminals whose locale is not UTF-8.
#include <cstdint>
#include <optional>

#include "pc/charset.h"

namespace term {

using pc::cp437ToUnicode;
using pc::unicodeToCp437;
// Always a printable ASCII character.
char cp437ToAscii(std::uint8_t code);
// The up arrow before a function key's name ("\x18F1") means Shift: "+F1" reads that way,
// where "^F1" would read as Ctrl+F1.
inline constexpr char kShiftMarkAscii = '+';

}  // namespace term
