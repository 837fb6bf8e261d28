// Any bytes as PSF, gzip'd or not; a font read writes back as PSF2 and reads back the same.
#include <cstdint>

#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/psf.h"
#include "fuzz_check.h"

namespace {

bool isPsf(formats::Foreign f) {
  return f == formats::Foreign::kPsf1 || f == formats::Foreign::kPsf2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<formats::GlyphSet> read;
  if (formats::isGzip(bytes)) {
    // Unpacked first, as the converter and the editors read a console font.
    formats::ForeignRead r = formats::readForeign(bytes);
    if (!r.format || !isPsf(r.format->format)) return 0;
    read = std::move(r.set);
  } else {
    // PSF1 by its first byte, else PSF2.
    const auto version = [&](formats::Foreign f) {
      return f == (bytes[0] == 0x36 ? formats::Foreign::kPsf1 : formats::Foreign::kPsf2);
    };
    read = fuzz::readOnce(bytes, formats::looksLikePsf(bytes), version,
                          [](std::string_view b) { return formats::readPsf(b); });
  }
  if (!read) return 0;
  const formats::GlyphSet& set = *read;
  fuzz::checkGlyphs(set);
  static const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::PsfOutput out = formats::writePsf2(set, page);
  const formats::GlyphSet back = formats::readPsf(out.bytes);
  const std::size_t kept =
      set.by_unicode ? set.glyphs.size() : std::min<std::size_t>(256, set.glyphs.size());
  fuzz::check(back.glyphs.size() >= kept);
  for (std::size_t i = 0; i < kept; ++i) {
    fuzz::check(back.glyphs[i].bitmap == set.glyphs[i].bitmap);
    if (set.by_unicode) fuzz::check(back.glyphs[i].unicode == set.glyphs[i].unicode);
  }
  return 0;
}
