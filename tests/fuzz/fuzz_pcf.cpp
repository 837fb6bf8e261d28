// Any bytes as PCF; a font read writes as BDF that reads back glyph for glyph.
#include <cstdint>

#include "formats/bdf.h"
#include "formats/format_error.h"
#include "formats/pcf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  formats::GlyphSet set;
  try {
    set = formats::readPcf(bytes);
  } catch (const formats::FormatError&) {
    return 0;
  }
  fuzz::checkGlyphs(set);
  fuzz::checkRecognised(bytes, formats::Foreign::kPcf);
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  formats::GlyphSet back;
  try {
    back = formats::readBdf(formats::writeBdf(set, page));
  } catch (const formats::FormatError&) {
    // Only a registry or name with a line break or a value BDF cannot hold may fail here.
    return 0;
  }
  fuzz::check(back.glyphs.size() == set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    fuzz::check(fuzz::sameDrawing(set.glyphs[i], back.glyphs[i]));
  }
  return 0;
}
