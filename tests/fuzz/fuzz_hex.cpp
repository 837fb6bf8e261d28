// Any bytes as .hex; a font read writes back as .hex and reads back the same.
#include <cstdint>
#include <map>

#include "formats/format_error.h"
#include "formats/hex.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  formats::GlyphSet set;
  try {
    set = formats::readHex(bytes);
  } catch (const formats::FormatError&) {
    return 0;
  }
  fuzz::checkGlyphs(set);
  // Recognition is required only where looksLikeHex agrees; readHex accepting the bytes is not
  // enough.
  if (formats::looksLikeHex(bytes)) fuzz::checkRecognised(bytes, formats::Foreign::kHex);
  const formats::HexOutput out =
      formats::writeHex(set, formats::CodePage(formats::CodePage::Kind::kCp437));
  fuzz::check(out.clipped == 0);
  const formats::GlyphSet back = formats::readHex(out.bytes);
  std::map<char32_t, const formats::Glyph*> first;
  // emplace keeps the first glyph of a repeated character, so of two glyphs for U+0041 the written
  // file must hold one, drawn like the first. at(0) throws on a glyph without a character, which
  // fails the run.
  for (const formats::Glyph& g : set.glyphs) first.emplace(g.unicode.at(0), &g);
  fuzz::check(back.glyphs.size() == first.size());
  for (const formats::Glyph& g : back.glyphs) {
    fuzz::check(fuzz::sameDrawing(g, *first.at(g.unicode.at(0))));
  }
  return 0;
}
