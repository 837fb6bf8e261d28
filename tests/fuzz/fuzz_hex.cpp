// Any bytes as .hex; a font read writes back as .hex and reads back the same.
#include <cstdint>
#include <map>

#include "formats/format_error.h"
#include "formats/hex.h"
#include "fuzz_check.h"

// Reads the input as .hex, checks its glyphs, then writes and rereads them, pairing both sets by
// code point, not position.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = fuzz::readOnce(
      bytes, formats::looksLikeHex(bytes),
      [](formats::Foreign f) { return f == formats::Foreign::kHex; },
      [](std::string_view b) { return formats::readHex(b); });
  if (!read) return 0;
  const formats::GlyphSet& set = *read;
  fuzz::checkGlyphs(set);
  static const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::HexOutput out = formats::writeHex(set, page);
  fuzz::check(out.clipped == 0);
  const formats::GlyphSet back = formats::readHex(out.bytes);
  // emplace keeps the earliest glyph of a repeated code point: for A, B, A the map holds two
  // entries, and the reread font must have two glyphs.
  std::map<char32_t, const formats::Glyph*> first;
  for (const formats::Glyph& g : set.glyphs) first.emplace(g.unicode.at(0), &g);
  fuzz::check(back.glyphs.size() == first.size());
  for (const formats::Glyph& g : back.glyphs) {
    // at() throws for a code point the input lacked; uncaught here, that ends the run too.
    fuzz::check(fuzz::sameDrawing(g, *first.at(g.unicode.at(0))));
  }
  return 0;
}
