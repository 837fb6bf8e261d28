// The ROM font's faces, built once from the nine-pin design, and the printers' code tables.
#include "printview/rom_font.h"

#include <algorithm>
#include <vector>

#include "pc/charset.h"
#include "printview/paper.h"
#include "printview/rom_design.h"

namespace printview::rom {
namespace {

// Indexed by Face, so the rows must follow the enumerators' order. The script row counts match
// scriptFromUpright: pin 8 of the nine lands on row 11 (8 * 4 / 3, rounded), giving 12 rows, and
// pin 23 of the 24 on row 15, giving 16.
constexpr std::array<FaceGeometry, 3> kGeometries = {{
    {9, 12, kUnitsPerInch / 120, kNinePinPitch, 6, printhead::HeadMode::kFxDownload, 12,
     kNinePinPitch / 2},
    {24, 12, kUnitsPerInch / 120, kLqPinPitch, 17, printhead::HeadMode::kLqDraft, 16, kLqPinPitch},
    {24, 36, kUnitsPerInch / 360, kLqPinPitch, 17, printhead::HeadMode::kLqLetter, 16, kLqPinPitch},
}};

struct Entry {
  char32_t character = 0;
  Glyph upright;
  Glyph italic;
  Glyph script;
};

// Every character the design draws: the art's and the ones drawn by rule.
std::vector<char32_t> repertoire(const design::ArtSet& art) {
  std::vector<char32_t> out;
  for (const design::Art& a : art.characters) out.push_back(a.character);
  for (char32_t c = U'\u2500'; c <= U'\u25A0'; ++c) {
    if (design::isDrawnByRule(c)) out.push_back(c);
  }
  // The face tables are filled in this order and glyph() searches them by bisection, so it must be
  // ascending.
  std::sort(out.begin(), out.end());
  return out;
}

Entry build(Face face, const design::ArtSet& art, char32_t c) {
  Entry e;
  e.character = c;
  // Asked first because these characters are drawn without the art, where the search below need
  // not find them.
  if (design::isDrawnByRule(c)) {
    // Lines and shades keep upright in italic so that they still join.
    e.upright = design::ruleGlyph(face, c);
    e.italic = e.upright;
    e.script = design::scriptFromUpright(face, e.upright);
    for (Glyph* g : {&e.upright, &e.italic, &e.script}) design::setProportional(face, *g, true);
    return e;
  }
  // Relies on readArt having sorted the art and on c coming from repertoire: the result is used
  // without a test for the end.
  const auto it =
      std::lower_bound(art.characters.begin(), art.characters.end(), c,
                       [](const design::Art& a, char32_t k) { return a.character < k; });
  // The nine-pin face moves whole dots and maps its script from the finished upright; the 24-pin
  // faces trace the strokes anew for each style.
  if (face == Face::kNinePin) {
    e.upright = design::ninePinGlyph(*it);
    e.italic = design::ninePinItalic(*it);
    e.script = design::scriptFromUpright(face, e.upright);
  } else {
    e.upright = design::penGlyph(face, *it, {});
    e.italic = design::penGlyph(face, *it, {true, false});
    e.script = design::penGlyph(face, *it, {false, true});
  }
  for (Glyph* g : {&e.upright, &e.italic, &e.script}) design::setProportional(face, *g, false);
  return e;
}

using FaceTable = std::vector<Entry>;

// The static's initialiser runs on the first call only, even with several threads, and the tables
// do not change afterwards, so references into them stay valid.
const FaceTable& table(Face face) {
  static const std::array<FaceTable, 3> tables = [] {
    const design::ArtSet art = design::readArt(design::ninePinArt());
    std::array<FaceTable, 3> out;
    for (int f = 0; f < 3; ++f) {
      for (char32_t c : repertoire(art)) {
        out[static_cast<std::size_t>(f)].push_back(build(static_cast<Face>(f), art, c));
      }
    }
    return out;
  }();
  return tables[static_cast<std::size_t>(face)];
}

// The codes ESC R changes, and what each set prints at them (the FX and LQ manuals' table of
// the international characters).
constexpr std::array<std::uint8_t, 12> kCountryCodes = {35, 36, 64,  91,  92,  93,
                                                        94, 96, 123, 124, 125, 126};
// Rows go by the n of ESC R and columns by position in kCountryCodes, so neither list can be
// reordered alone.
constexpr std::array<std::array<char32_t, 12>, kEpsonCountries> kCountries = {{
    {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},      // USA
    {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'},       // France
    {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'},       // Germany
    {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},      // UK
    {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'},       // Denmark I
    {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'},       // Sweden
    {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'},      // Italy
    {U'\u20A7', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'},  // Spain I
    {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'},       // Japan
    {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},       // Norway
    {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},       // Denmark II
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'},       // Spain II
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'},       // Latin America
}};

}  // namespace

const FaceGeometry& geometry(Face face) {
  return kGeometries[static_cast<std::size_t>(face)];
}

const Glyph& glyph(Face face, char32_t character, Variant variant) {
  const FaceTable& t = table(face);
  auto it = std::lower_bound(t.begin(), t.end(), character,
                             [](const Entry& e, char32_t c) { return e.character < c; });
  // lower_bound gives the first entry not below the character, which may be a different one. The
  // space then stands in, so the art must contain a space.
  if (it == t.end() || it->character != character) {
    it = std::lower_bound(t.begin(), t.end(), U' ',
                          [](const Entry& e, char32_t c) { return e.character < c; });
  }
  // Script wins when both flags are set: an entry holds no slanted script shape.
  if (variant.script) return it->script;
  return variant.italic ? it->italic : it->upright;
}

EpsonCharacter epsonCharacter(std::uint8_t code, int country, bool graphics_table) {
  // Tested before the high bit is read as italic: code 225 is an upright ß with the graphics table
  // and an italic a (225 - 128 = 97) without it.
  if (graphics_table && code >= 128) return {pc::cp437ToUnicode(code), false};
  const auto low = static_cast<std::uint8_t>(code & 0x7F);
  const bool italic = code >= 128;
  // Code 155 comes here as 27 and gives the symbol of code 27 in italic.
  if (low < 32 || low == 127) return {pc::cp437ToUnicode(low), italic};
  if (country < 0 || country >= kEpsonCountries) country = 0;
  const auto* at = std::find(kCountryCodes.begin(), kCountryCodes.end(), low);
  // Code 219 with country 2: low is 91, found at position 3, where the German row has Ä, returned
  // as italic.
  if (at != kCountryCodes.end()) {
    const auto i = static_cast<std::size_t>(at - kCountryCodes.begin());
    return {kCountries[static_cast<std::size_t>(country)][i], italic};
  }
  return {static_cast<char32_t>(low), italic};
}

// The code page covers the whole byte here; no country set or italic half applies.
char32_t proprinterCharacter(std::uint8_t code) {
  return pc::cp437ToUnicode(code);
}

}  // namespace printview::rom
