#pragma once
// WOFF2, the web's compressed font file, through the reference encoder (Brotli and the glyph
// transforms of the format).
#include <string>
#include <string_view>

namespace formats {

// The encoder's library, loaded when the first web font is written.
inline constexpr const char* kWoff2EncoderSoname = "libwoff2enc.so.1.0.2";

// The TrueType font `ttf` as WOFF2. Throws FormatError when the encoder refuses it or is not
// installed.
std::string toWoff2(std::string_view ttf, const std::string& encoder = kWoff2EncoderSoname);

}  // namespace formats
