// Any bytes as BDF; a font read writes back as BDF and reads back glyph for glyph.
#include <cstdint>

#include "formats/bdf.h"
#include "formats/format_error.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  formats::GlyphSet set;
  try {
    set = formats::readBdf(bytes);
  } catch (const formats::FormatError&) {
    return 0;
  }
  fuzz::checkGlyphs(set);
  fuzz::checkRecognised(bytes, formats::Foreign::kBdf);
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::GlyphSet back = formats::readBdf(formats::writeBdf(set, page));
  fuzz::check(back.glyphs.size() == set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    fuzz::check(fuzz::sameDrawing(set.glyphs[i], back.glyphs[i]));
    fuzz::check(set.glyphs[i].code == back.glyphs[i].code);
  }
  return 0;
}
