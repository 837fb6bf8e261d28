// Any bytes as a TrueType or OpenType font through FreeType, drawn at a size the first byte
// picks, by the code page and whole; and the recognition rule on the same bytes.
#include <cstdint>

#include "formats/format_error.h"
#include "formats/outline.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int size_px = 4 + data[0] % 29;
  (void)formats::recogniseForeign(bytes);
  static const formats::CodePage page(formats::CodePage::Kind::kCp437);
  try {
    const formats::Rendered r = formats::renderOutline(bytes, size_px, page);
    fuzz::checkGlyphs(r.set);
    fuzz::check(r.set.glyphs.size() <= 256);
  } catch (const formats::FormatError&) {
  }
  try {
    const formats::Rendered whole = formats::renderRepertoire(bytes, size_px);
    fuzz::checkGlyphs(whole.set);
    for (const formats::Glyph& g : whole.set.glyphs) fuzz::check(!g.unicode.empty());
  } catch (const formats::FormatError&) {
  }
  return 0;
}
