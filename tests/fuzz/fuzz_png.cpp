// Any bytes as a PNG sheet; a sheet read writes back as one that reads back the same glyphs.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "formats/format_error.h"
#include "formats/png_sheet.h"
#include "fuzz_check.h"

namespace {

std::uint32_t be32(const std::string& b, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(b[i + k]);
  return v;
}

// A mutation almost never keeps a chunk's check sum, and then the picture and the sheet's text
// behind it are never reached: each chunk's sum is made right, as far as the chunks go.
std::string withSumsMadeRight(std::string b) {
  std::size_t pos = 8;
  while (b.size() >= 12 && pos <= b.size() - 12) {
    const std::uint32_t length = be32(b, pos);
    if (length > b.size() - pos - 12) break;
    const auto sum = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(b.data() + pos + 4), length + 4));
    for (std::size_t k = 0; k < 4; ++k) {
      b[pos + 8 + length + k] = static_cast<char>(sum >> (8 * (3 - k)) & 0xFF);
    }
    pos += 12 + length;
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs of an even length have their sums made right; odd ones are read as they are, so
  // that the check of the sums is fuzzed too.
  std::string file(reinterpret_cast<const char*>(data), size);
  if (size % 2 == 0) file = withSumsMadeRight(std::move(file));
  const std::string_view bytes(file);
  formats::GlyphSet set;
  try {
    set = formats::readPngSheet(bytes);
  } catch (const formats::FormatError&) {
    return 0;
  }
  fuzz::checkGlyphs(set);
  fuzz::checkRecognised(bytes, formats::Foreign::kPng);
  std::string again;
  try {
    again = formats::writePngSheet(set);
  } catch (const formats::FormatError&) {
    return 0;  // a cell grown past what a sheet holds
  }
  const formats::GlyphSet back = formats::readPngSheet(again);
  fuzz::check(back.glyphs.size() == set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    fuzz::check(back.glyphs[i].code == set.glyphs[i].code);
    fuzz::check(fuzz::sameDrawing(back.glyphs[i], set.glyphs[i]));
  }
  return 0;
}
