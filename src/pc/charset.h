#pragma once
// The PC's character set, code page 437, as Unicode.
#include <cstdint>
#include <optional>

namespace pc {

// Codes 0 and 32 are blank; 1-31 and 127 are the PC's glyphs for them, not control codes.
char32_t cp437ToUnicode(std::uint8_t code);
// The code whose glyph is `c`, for typed characters; nothing for a character the PC lacks.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

}  // namespace pc
