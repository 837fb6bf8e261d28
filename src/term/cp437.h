#pragma once
// The PC character set (code page 437) as Unicode, and as plain ASCII look-alikes for
// terminals whose locale is not UTF-8.
#include <cstdint>
#include <optional>

namespace term {

// Codes 0 and 32 are blank; 1-31 and 127 are the PC's glyphs for them, not control codes.
char32_t cp437ToUnicode(std::uint8_t code);
// Always a printable ASCII character.
char cp437ToAscii(std::uint8_t code);
// The code whose glyph is `c`, for typed characters; nothing for a character the PC lacks.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

}  // namespace term
