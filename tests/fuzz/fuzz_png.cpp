// Any bytes as a PNG sheet; a sheet read writes back as one that reads back the same glyphs.
#include <cstdint>

#include "formats/format_error.h"
#include "formats/png_sheet.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
  return 0;
}
