/*
 * Turns the codes of a font's registry and encoding into Unicode characters. readCharacters takes
 * the codes as they are for a Unicode registry; for another it opens a CharacterSet, which gets a
 * converter name and a byte form from iconvRoute and then converts one code at a time. An iconv
 * handle carries shift state from call to call, so convert resets it first, and a CharacterSet is
 * not for sharing between threads even though its methods are const.
 */
#include "formats/character_set.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace formats {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

bool startsWith(std::string_view s, std::string_view head) {
  // substr cuts its length to what is there, so an `s` shorter than `head` compares unequal
  // instead of failing.
  return s.substr(0, head.size()) == head;
}

}  // namespace

bool registryIsUnicode(std::string_view registry, std::string_view encoding) {
  const std::string reg = upper(registry);
  // An empty registry counts whatever the encoding is. ISO8859 counts with encoding "1" alone: the
  // other parts put different characters on some codes, so they go through iconv.
  return reg.empty() || reg == "ISO10646" || (reg == "ISO8859" && encoding == "1");
}

IconvRoute iconvRoute(std::string_view registry, std::string_view encoding) {
  const std::string reg = upper(registry);
  const std::string enc(encoding);
  using B = IconvRoute::Bytes;
  if (reg == "ISO8859") return {"ISO-8859-" + enc, B::kOne};
  if (reg == "ISO646.1991" && upper(enc) == "IRV") return {"ISO_646.IRV:1991", B::kOne};
  if (reg == "MICROSOFT" || reg == "IBM" || reg == "PARATYPE") return {enc, B::kOne};
  // The dot belongs to the prefix, so any year after it matches; for these two-byte sets the
  // encoding is not looked at.
  if (startsWith(reg, "GB2312.")) return {"EUC-CN", B::kEucPair};
  if (startsWith(reg, "JISX0208.")) return {"EUC-JP", B::kEucPair};
  if (startsWith(reg, "KSC5601.")) return {"EUC-KR", B::kEucPair};
  if (startsWith(reg, "JISX0201.")) return {"EUC-JP", B::kJisKana};
  return {std::string(registry) + "-" + enc, B::kOne};
}

CharacterSet::Handle CharacterSet::openIconv(const std::string& from) {
  // UTF-32BE has a fixed byte order and writes no byte order mark, so one character is exactly
  // four bytes, which convert relies on.
  iconv_t cd = iconv_open("UTF-32BE", from.c_str());
  // iconv_open reports failure as -1, not null. It must become a null handle here, or Close would
  // hand -1 to iconv_close.
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return Handle(cd);
}

std::optional<CharacterSet> CharacterSet::open(std::string_view registry,
                                               std::string_view encoding) {
  CharacterSet set;
  set.route_ = iconvRoute(registry, encoding);
  set.main_ = openIconv(set.route_.name);
  if (!set.main_) return std::nullopt;
  if (set.route_.bytes == IconvRoute::Bytes::kJisKana) {
    set.roman_ = openIconv("JIS_C6220-1969-RO");
    if (!set.roman_) return std::nullopt;
  }
  return set;
}

std::optional<char32_t> CharacterSet::convert(const Handle& cd, std::string_view bytes) const {
  iconv_t h = static_cast<iconv_t>(cd.get());
  iconv(h, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  std::string in(bytes);
  // Room for two characters, so that a code giving two is noticed: one leaves 4 bytes free, two
  // leave 0, none leaves 8, and only 4 is accepted.
  std::array<char, 8> out{};
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  if (iconv(h, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0 || out_left != out.size() - 4) {
    return std::nullopt;  // undefined in the set, or more than one character
  }
  char32_t c = 0;
  // Most significant byte first: 00 00 04 10 becomes U+0410. The cast to unsigned char keeps bytes
  // from 0x80 up from being sign-extended over the rest.
  for (int i = 0; i < 4; ++i)
    c = c << 8 | static_cast<unsigned char>(out[static_cast<std::size_t>(i)]);
  return c;
}

std::optional<char32_t> CharacterSet::toUnicode(int code) const {
  using B = IconvRoute::Bytes;
  switch (route_.bytes) {
    case B::kOne:
      if (code < 0 || code > 255) return std::nullopt;
      return convert(main_, std::string(1, static_cast<char>(code)));
    case B::kEucPair: {
      // Code 0x3021 splits into 0x30 and 0x21 and goes to iconv as B0 A1. A negative code gives a
      // negative high byte and fails the range check.
      const int high = code >> 8, low = code & 0xFF;
      if (high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E) return std::nullopt;
      return convert(main_,
                     std::string{static_cast<char>(high | 0x80), static_cast<char>(low | 0x80)});
    }
    case B::kJisKana:
      if (code < 0 || code > 255) return std::nullopt;
      if (code < 0x80) return convert(roman_, std::string(1, static_cast<char>(code)));
      // 0x8E is the EUC-JP shift that announces one half-width katakana byte: code 0xB1 is sent as
      // 8E B1.
      return convert(main_, std::string{"\x8E", 1} + static_cast<char>(code));
  }
  return std::nullopt;
}

std::string characterSetName(const FontNames& names) {
  return names.registry + "-" + names.encoding;
}

void readCharacters(GlyphSet& set, std::string_view registry, std::string_view encoding) {
  if (registryIsUnicode(registry, encoding)) {
    set.by_unicode = true;
    set.names.registry.clear();
    set.names.encoding.clear();
    for (Glyph& g : set.glyphs) {
      g.unicode.clear();
      if (g.code >= 0 && g.code <= 0x10FFFF) g.unicode = {static_cast<char32_t>(g.code)};
    }
    return;
  }
  set.names.registry = registry;
  set.names.encoding = encoding;
  const std::optional<CharacterSet> charset = CharacterSet::open(registry, encoding);
  // One converter opening is enough to make the font Unicode; glyphs whose codes the set leaves
  // undefined stay in it with no character.
  set.by_unicode = charset.has_value();
  for (Glyph& g : set.glyphs) {
    g.unicode.clear();
    // The loop runs even without a converter, so that no glyph keeps characters from an earlier
    // reading.
    if (!charset) continue;
    if (const auto c = charset->toUnicode(g.code)) g.unicode = {*c};
  }
}

std::string unconvertedSet(const GlyphSet& set) {
  return !set.by_unicode && !set.names.registry.empty() ? characterSetName(set.names)
                                                        : std::string();
}

}  // namespace formats
