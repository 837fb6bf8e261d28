// Any bytes as PCF; a font read writes as BDF that reads back glyph for glyph.
#include <cstdint>

#include "formats/bdf.h"
#include "formats/pcf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = fuzz::readOnce(
      bytes, formats::looksLikePcf(bytes),
      [](formats::Foreign f) { return f == formats::Foreign::kPcf; },
      [](std::string_view b) { return formats::readPcf(b); });
  if (!read) return 0;
  const formats::GlyphSet& set = *read;
  fuzz::checkGlyphs(set);
  static const formats::CodePage page(formats::CodePage::Kind::kCp437);
  formats::GlyphSet back;
  try {
    back = formats::readBdf(formats::writeBdf(set, page));
  } catch (const formats::FormatError& e) {
    // Only a registry or name with a line break may fail here: every size and place is within
    // the limits the reader and the writer share.
    fuzz::check(std::string_view(e.what()).find("out of range") == std::string_view::npos);
    return 0;
  }
  fuzz::check(back.glyphs.size() == set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    fuzz::check(fuzz::sameDrawing(set.glyphs[i], back.glyphs[i]));
  }
  return 0;
}
