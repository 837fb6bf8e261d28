#pragma once
// The character set an X font names by CHARSET_REGISTRY and CHARSET_ENCODING, read through
// the C library's iconv converters so that every code becomes its Unicode character.
#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/glyph_set.h"

namespace formats {

// Unicode itself, or Latin-1 (whose codes are their characters), or no registry at all.
bool registryIsUnicode(std::string_view registry, std::string_view encoding);

// How the set is handed to iconv, by rule: ISO8859-n is ISO-8859-n, ISO646.1991-IRV is
// ISO_646.IRV:1991, a vendor's set (Microsoft-CP1251, IBM-CP437, Paratype-PT154) is its
// encoding's name, the 94x94 sets of two bytes (GB2312.1980, JISX0208.1983/1990, KSC5601.1987)
// their EUC forms with each byte's high bit set, JISX0201.1976 the JIS Roman converter below
// 128 and EUC-JP's katakana above; any other is REGISTRY-ENCODING as written (KOI8-R, KOI8-U).
struct IconvRoute {
  std::string name;
  enum class Bytes { kOne, kEucPair, kJisKana } bytes = Bytes::kOne;
};
IconvRoute iconvRoute(std::string_view registry, std::string_view encoding);

class CharacterSet {
 public:
  // Nothing when iconv has no converter for the set.
  static std::optional<CharacterSet> open(std::string_view registry, std::string_view encoding);
  // The character of a code of the set; nothing for a code the set leaves undefined.
  std::optional<char32_t> toUnicode(int code) const;

 private:
  struct Close {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
  };
  using Handle = std::unique_ptr<void, Close>;
  static Handle openIconv(const std::string& from);
  std::optional<char32_t> convert(const Handle& cd, std::string_view bytes) const;

  IconvRoute route_;
  Handle main_;
  Handle roman_;  // JISX0201's lower half
};

// "REGISTRY-ENCODING", as the font's name and messages give it.
std::string characterSetName(const FontNames& names);

// Gives the glyphs of a font read by code in the set its names give (BDF, PCF) their Unicode
// characters. A Unicode registry's codes are their characters; another registry's go through
// iconv, the glyphs keeping their codes and the font its registry for BDF. A registry iconv
// has no converter for leaves the font by code, its glyphs with no character: the targets that
// need Unicode refuse it by its name (unconvertedSet).
void readCharacters(GlyphSet& set, std::string_view registry, std::string_view encoding);

// The character set named by a font of codes that have no Unicode character, else empty.
std::string unconvertedSet(const GlyphSet& set);

}  // namespace formats
