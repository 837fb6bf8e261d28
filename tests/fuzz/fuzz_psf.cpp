// Any bytes as PSF, gzip'd or not; a font read writes back as PSF2 and reads back the same.
#include <cstdint>

#include "formats/format_error.h"
#include "formats/psf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const formats::GlyphSet direct = formats::readPsf(bytes);
    fuzz::checkRecognised(bytes,
                          bytes[0] == 0x36 ? formats::Foreign::kPsf1 : formats::Foreign::kPsf2);
  } catch (const formats::FormatError&) {
  }
  // readPsf above takes the bytes as they are; this path also unpacks gzip, so a packed font gets
  // the round trip too.
  const formats::ForeignRead r = formats::readForeign(bytes);
  if (!r.format || (r.format->format != formats::Foreign::kPsf1 &&
                    r.format->format != formats::Foreign::kPsf2)) {
    return 0;
  }
  const formats::GlyphSet& set = r.set;
  fuzz::checkGlyphs(set);
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::PsfOutput out = formats::writePsf2(set, page);
  const formats::GlyphSet back = formats::readPsf(out.bytes);
  // Without by_unicode the writer goes by code and has 256 places, so of 512 glyphs only the first
  // 256 are compared. A font of 3 may come back longer, hence the check for at least kept.
  const std::size_t kept =
      set.by_unicode ? set.glyphs.size() : std::min<std::size_t>(256, set.glyphs.size());
  fuzz::check(back.glyphs.size() >= kept);
  for (std::size_t i = 0; i < kept; ++i) {
    fuzz::check(back.glyphs[i].bitmap == set.glyphs[i].bitmap);
    // Otherwise the characters written come from the code page, so the set's own need not return.
    if (set.by_unicode) fuzz::check(back.glyphs[i].unicode == set.glyphs[i].unicode);
  }
  return 0;
}
