#pragma once
// WOFF2, the web's compressed font file, through the reference encoder (Brotli and the glyph
// transforms of the format).
#include <string>
#include <string_view>

namespace formats {

// The TrueType font `ttf` as WOFF2. Throws FormatError when the encoder refuses it.
std::string toWoff2(std::string_view ttf);

}  // namespace formats
