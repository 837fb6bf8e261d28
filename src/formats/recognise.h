#pragma once
// The one rule that tells a font of the outside world from an editor's own file, for every
// reader alike: a file is foreign only when it parses completely and consistently as that
// format. Raw column bytes may begin with anything, so a file that merely starts like a
// foreign font is still the editor's.
#include <optional>
#include <string>
#include <string_view>

#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

enum class Foreign { kBdf, kPsf1, kPsf2, kPcf, kHex, kPng, kOutline };

struct Recognised {
  Foreign format = Foreign::kBdf;
  bool gzip = false;  // unpacked from gzip first (BDF, PSF, PCF, .hex)
};

// The foreign format `bytes` are, or nothing. BDF from STARTFONT to ENDFONT with its CHARS;
// PSF by header, glyph count and size against the length, and its Unicode table; PCF by its
// tables; .hex line by line; PNG by its signature and sound chunks up to IEND; an outline
// font when FreeType opens it. Throws Stopped when `check` asks.
std::optional<Recognised> recogniseForeign(std::string_view bytes, StopCheck* check = nullptr);

struct ForeignRead {
  std::optional<Recognised> format;  // nothing: not a foreign font
  // The glyphs of a bitmap format read whole (BDF, PSF, PCF, .hex); a PNG sheet and an
  // outline font are drawn by their own readers.
  GlyphSet set;
  std::string unpacked;  // the bytes out of gzip, when they were packed
  // Why a file that begins like a foreign font is not one ("BDF line 12: ..."); empty when it
  // begins like none.
  std::string why;
};

// recogniseForeign and, when it is one, the font read (each file is parsed once).
ForeignRead readForeign(std::string_view bytes, StopCheck* check = nullptr);

// Words for the format, as messages give it: "BDF font", "gzip'd PCF font".
std::string foreignWords(const Recognised& r);

}  // namespace formats
