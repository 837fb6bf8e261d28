// Any bytes as BDF; a font read writes back as BDF and reads back glyph for glyph, each code
// once.
#include <cstdint>
#include <set>
#include <vector>

#include "formats/bdf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = fuzz::readOnce(
      bytes, formats::looksLikeBdf(bytes),
      [](formats::Foreign f) { return f == formats::Foreign::kBdf; },
      [](std::string_view b) { return formats::readBdf(b); });
  if (!read) return 0;
  const formats::GlyphSet& set = *read;
  fuzz::checkGlyphs(set);
  static const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::GlyphSet back = formats::readBdf(formats::writeBdf(set, page));
  // A code given twice is written once, for the first glyph of it.
  std::vector<const formats::Glyph*> kept;
  std::set<int> codes;
  for (const formats::Glyph& g : set.glyphs) {
    if (g.code < 0 || codes.insert(g.code).second) kept.push_back(&g);
  }
  fuzz::check(back.glyphs.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    fuzz::check(fuzz::sameDrawing(*kept[i], back.glyphs[i]));
    fuzz::check(kept[i]->code == back.glyphs[i].code);
  }
  return 0;
}
