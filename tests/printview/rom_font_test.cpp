// The ROM font: every character the code tables name is drawn, within its face's pins and by
// its head's rule; the tables agree with the manuals and with the system's code page 437; box
// drawing joins from cell to cell.
#include "printview/rom_font.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>

#include "printview/rom_design.h"

namespace printview::rom {
namespace {

constexpr Face kFaces[] = {Face::kNinePin, Face::kLqDraft, Face::kLqLetter};
constexpr Variant kVariants[] = {{false, false}, {true, false}, {false, true}};

std::string name(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Every character a code can print on any of the printers.
std::set<char32_t> namedCharacters() {
  std::set<char32_t> out;
  for (int code = 0; code < 256; ++code) {
    const auto b = static_cast<std::uint8_t>(code);
    out.insert(proprinterCharacter(b));
    for (int country = 0; country < kEpsonCountries; ++country) {
      out.insert(epsonCharacter(b, country, false).character);
      out.insert(epsonCharacter(b, country, true).character);
    }
  }
  return out;
}

bool blank(char32_t c) {
  return c == U' ' || c == U'\u00A0';
}

int inkDots(const Glyph& g) {
  int n = 0;
  for (std::uint32_t col : g.columns) n += std::popcount(col);
  return n;
}

TEST(RomFont, EveryNamedCharacterIsDrawnInEveryFaceAndStyle) {
  const std::set<char32_t> named = namedCharacters();
  // Code page 437's 255 characters (code 0 prints as the space) and the Epson sets' ¤ ¨ Ø ø.
  EXPECT_EQ(named.size(), 259u);
  for (Face face : kFaces) {
    for (Variant v : kVariants) {
      for (char32_t c : named) {
        const Glyph& g = glyph(face, c, v);
        if (blank(c)) {
          EXPECT_EQ(inkDots(g), 0) << name(c);
        } else {
          EXPECT_GT(inkDots(g), 0) << name(c) << " face " << static_cast<int>(face) << " italic "
                                   << v.italic << " script " << v.script;
        }
      }
    }
  }
}

TEST(RomFont, GlyphsKeepTheirPinsTheHeadsRuleAndARestingColumn) {
  for (Face face : kFaces) {
    const FaceGeometry& geo = geometry(face);
    for (Variant v : kVariants) {
      const int rows = v.script ? geo.script_rows : geo.pins;
      const std::uint32_t allowed = rows >= 32 ? ~0u : (1u << rows) - 1;
      for (char32_t c : namedCharacters()) {
        const Glyph& g = glyph(face, c, v);
        ASSERT_EQ(g.width, geo.cell_columns) << name(c);
        for (int col = 0; col < g.width; ++col) {
          const std::uint32_t pins = g.columns[static_cast<std::size_t>(col)];
          EXPECT_EQ(pins & ~allowed, 0u) << name(c) << " column " << col;
          if (col > 0) {
            EXPECT_EQ(pins & g.columns[static_cast<std::size_t>(col - 1)], 0u)
                << name(c) << " fires a pin in columns " << col - 1 << " and " << col;
          }
        }
        EXPECT_EQ(g.columns[static_cast<std::size_t>(g.width - 1)], 0u) << name(c);
        // Proportional mode prints a part of the cell, its last column blank.
        ASSERT_GT(g.proportional, 0) << name(c);
        ASSERT_LE(g.proportional_left + g.proportional, g.width) << name(c);
        EXPECT_EQ(g.columns[static_cast<std::size_t>(g.proportional_left + g.proportional - 1)], 0u)
            << name(c);
        for (int col = 0; col < g.width; ++col) {
          if (col < g.proportional_left || col >= g.proportional_left + g.proportional) {
            EXPECT_EQ(g.columns[static_cast<std::size_t>(col)], 0u)
                << name(c) << " has ink outside its proportional width";
          }
        }
      }
    }
  }
}

TEST(RomFont, TheNinePinDesignStandsCapitalsOnSevenPinsWithTwoForDescenders) {
  const auto lowest = [](char32_t c) {
    const Glyph& g = glyph(Face::kNinePin, c);
    std::uint32_t all = 0;
    for (std::uint32_t col : g.columns) all |= col;
    return 31 - std::countl_zero(all);
  };
  for (char32_t c : std::u32string(U"HEMOXZ0")) EXPECT_EQ(lowest(c), 6) << name(c);
  for (char32_t c : std::u32string(U"gjpqy")) EXPECT_EQ(lowest(c), 8) << name(c);
  EXPECT_EQ(geometry(Face::kNinePin).baseline_pin, 6);
}

TEST(RomFont, ProportionalWidthsFollowTheInk) {
  for (Face face : kFaces) {
    EXPECT_LT(glyph(face, U'i').proportional, glyph(face, U'm').proportional);
    EXPECT_LT(glyph(face, U'l').proportional, glyph(face, U'W').proportional);
    EXPECT_LT(glyph(face, U'.').proportional, glyph(face, U'o').proportional);
    // Lines run on across the whole cell.
    EXPECT_EQ(glyph(face, U'\u2500').proportional, geometry(face).cell_columns);
  }
  // The manuals' tables: the FX's space 12/120 inch and "!" 5/120, the LQ's space 30/360.
  EXPECT_EQ(glyph(Face::kNinePin, U' ').proportional, 12);
  EXPECT_EQ(glyph(Face::kNinePin, U'!').proportional, 5);
  EXPECT_EQ(glyph(Face::kLqLetter, U' ').proportional, 30);
}

// The ink's mean column over the glyph's upper and lower halves.
double lean(Face face, char32_t c, bool italic) {
  const Glyph& g = glyph(face, c, {italic, false});
  const int middle = geometry(face).baseline_pin / 2;
  double top = 0, top_n = 0, bottom = 0, bottom_n = 0;
  for (int col = 0; col < g.width; ++col) {
    for (int p = 0; p <= geometry(face).baseline_pin; ++p) {
      if (!((g.columns[static_cast<std::size_t>(col)] >> p) & 1)) continue;
      (p < middle ? top : bottom) += col;
      (p < middle ? top_n : bottom_n) += 1;
    }
  }
  return top / top_n - bottom / bottom_n;
}

// An accent or the dot of an i stands apart: a blank pin row between it and the letter. The
// nine-pin head has the room for that only with marks of one row.
TEST(RomFont, MarksAndDotsStayApartFromTheirLetters) {
  for (Face face : kFaces) {
    for (Variant v : {Variant{false, false}, Variant{true, false}}) {
      const std::u32string marked = face == Face::kNinePin ? U"äöüij;:" : U"äöüéèàñÄÖÜÉij;:";
      for (char32_t c : marked) {
        std::uint32_t rows = 0;
        for (std::uint32_t col : glyph(face, c, v).columns) rows |= col;
        const std::uint32_t from_top = rows >> std::countr_zero(rows);
        // Contiguous rows would be all ones after the shift.
        EXPECT_NE(from_top & (from_top + 1), 0u)
            << name(c) << " face " << static_cast<int>(face) << " italic " << v.italic;
      }
    }
  }
}

TEST(RomFont, ItalicLeansRight) {
  for (Face face : kFaces) {
    // At least half a 1/120-inch column between the halves' means.
    const double column = static_cast<double>(geometry(face).cell_columns) / 24;
    for (char32_t c : std::u32string(U"lIHdb1")) {
      EXPECT_GT(lean(face, c, true), lean(face, c, false) + column) << name(c);
    }
  }
}

TEST(RomFont, ScriptIsAboutTwoThirdsAsHighAsUpright) {
  const auto height = [](Face face, Variant v) {
    std::uint32_t all = 0;
    for (std::uint32_t col : glyph(face, U'H', v).columns) all |= col;
    const int top = std::countr_zero(all);
    const int bottom = 31 - std::countl_zero(all);
    const FaceGeometry& geo = geometry(face);
    return static_cast<double>(bottom - top) *
           static_cast<double>(v.script ? geo.script_row_units : geo.pin_units);
  };
  for (Face face : kFaces) {
    const double ratio = height(face, {false, true}) / height(face, {});
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 0.8);
  }
}

TEST(RomFont, InternationalSetsPrintTheManualsCharacters) {
  struct Case {
    int country;
    std::uint8_t code;
    char32_t expected;
  };
  const Case cases[] = {
      {0, 35, U'#'},  {0, 64, U'@'},   {0, 124, U'|'}, {1, 64, U'à'},   {1, 91, U'°'},
      {1, 92, U'ç'},  {1, 93, U'§'},   {1, 123, U'é'}, {1, 124, U'ù'},  {1, 125, U'è'},
      {1, 126, U'¨'}, {2, 64, U'§'},   {2, 91, U'Ä'},  {2, 92, U'Ö'},   {2, 93, U'Ü'},
      {2, 123, U'ä'}, {2, 124, U'ö'},  {2, 125, U'ü'}, {2, 126, U'ß'},  {3, 35, U'£'},
      {4, 91, U'Æ'},  {4, 92, U'Ø'},   {4, 93, U'Å'},  {4, 123, U'æ'},  {4, 124, U'ø'},
      {4, 125, U'å'}, {5, 36, U'¤'},   {5, 64, U'É'},  {5, 94, U'Ü'},   {5, 96, U'é'},
      {6, 91, U'°'},  {6, 93, U'é'},   {6, 96, U'ù'},  {6, 126, U'ì'},  {7, 35, U'\u20A7'},
      {7, 91, U'¡'},  {7, 92, U'Ñ'},   {7, 93, U'¿'},  {7, 123, U'¨'},  {7, 124, U'ñ'},
      {8, 92, U'¥'},  {9, 36, U'¤'},   {9, 91, U'Æ'},  {10, 36, U'$'},  {10, 64, U'É'},
      {11, 64, U'á'}, {11, 94, U'é'},  {11, 96, U'`'}, {11, 123, U'í'}, {11, 126, U'ú'},
      {12, 96, U'ü'}, {12, 125, U'ó'}, {13, 91, U'['}, {-1, 64, U'@'},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(epsonCharacter(k.code, k.country, false).character, k.expected)
        << "ESC R " << k.country << " code " << int{k.code};
    // The italic half prints the same set.
    const EpsonCharacter high =
        epsonCharacter(static_cast<std::uint8_t>(k.code | 0x80), k.country, false);
    EXPECT_EQ(high.character, k.expected);
    EXPECT_TRUE(high.italic);
  }
  EXPECT_EQ(epsonCharacter('A', 2, false).character, U'A');
  EXPECT_FALSE(epsonCharacter('A', 2, false).italic);
  // The graphics table's upper half is code page 437, upright; its lower half keeps the set.
  EXPECT_EQ(epsonCharacter(0xC4, 0, true).character, U'\u2500');
  EXPECT_FALSE(epsonCharacter(0xC4, 0, true).italic);
  EXPECT_EQ(epsonCharacter(0x81, 0, true).character, U'ü');
  EXPECT_EQ(epsonCharacter(91, 2, true).character, U'Ä');
}

// Code page 437 as the system's converter has it.
char32_t systemCp437(std::uint8_t code) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t il = 1, ol = 4;
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(RomFont, TheProprintersUpperHalfIsTheSystemsCodePage437) {
  if (systemCp437(0x80) == 0) GTEST_SKIP() << "iconv has no CP437";
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(proprinterCharacter(static_cast<std::uint8_t>(code)),
              systemCp437(static_cast<std::uint8_t>(code)))
        << "code " << code;
  }
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(proprinterCharacter(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code));
  }
  // The low codes print as the PC's symbols: none is a control character, each is its own.
  std::set<char32_t> low;
  for (int code = 1; code < 32; ++code)
    low.insert(proprinterCharacter(static_cast<std::uint8_t>(code)));
  EXPECT_EQ(low.size(), 31u);
  EXPECT_GE(*low.begin(), U'\u00A0');
}

// Box drawing: the arms a character has must reach its cell's edges on the line's pins and
// columns, and nothing else may.
struct BoxCase {
  char32_t c;
  int up, down, left, right;  // lines on each side: 0, 1 or 2
};
constexpr BoxCase kBoxCases[] = {
    {U'─', 0, 0, 1, 1}, {U'│', 1, 1, 0, 0}, {U'┌', 0, 1, 0, 1}, {U'┘', 1, 0, 1, 0},
    {U'┼', 1, 1, 1, 1}, {U'┬', 0, 1, 1, 1}, {U'═', 0, 0, 2, 2}, {U'║', 2, 2, 0, 0},
    {U'╔', 0, 2, 0, 2}, {U'╝', 2, 0, 2, 0}, {U'╬', 2, 2, 2, 2}, {U'╤', 0, 1, 2, 2},
    {U'╟', 2, 2, 0, 1}, {U'╒', 0, 1, 0, 2}, {U'╖', 0, 2, 1, 0},
};

// Runs of ink along an edge: the lines that cross it.
int runs(std::uint32_t bits) {
  int n = 0;
  for (bool was = false; bits || was; bits >>= 1) {
    const bool is = bits & 1;
    if (is && !was) ++n;
    was = is;
  }
  return n;
}

TEST(RomFont, BoxDrawingReachesTheEdgesItsArmsName) {
  for (Face face : kFaces) {
    const FaceGeometry& geo = geometry(face);
    for (const BoxCase& k : kBoxCases) {
      const Glyph& g = glyph(face, k.c);
      // Horizontal lines print every other column up to the cell's second-last.
      const std::uint32_t left = g.columns[0];
      const std::uint32_t right = g.columns[static_cast<std::size_t>(geo.cell_columns - 2)];
      EXPECT_EQ(runs(left), k.left) << name(k.c);
      EXPECT_EQ(runs(right), k.right) << name(k.c);
      std::uint32_t top = 0;
      std::uint32_t bottom = 0;
      for (int col = 0; col < geo.cell_columns; ++col) {
        top = top << 1 | (g.columns[static_cast<std::size_t>(col)] & 1);
        bottom = bottom << 1 | ((g.columns[static_cast<std::size_t>(col)] >> (geo.pins - 1)) & 1);
      }
      // A vertical line is one or two neighbouring columns of dots.
      const auto lines = [&](std::uint32_t edge) {
        int n = 0;
        for (int col = 0; col < 32; ++col) {
          if (((edge >> col) & 1) && !((edge >> (col + 1)) & 1) && !((edge >> (col + 2)) & 1)) ++n;
        }
        return n;
      };
      EXPECT_EQ(lines(top), k.up) << name(k.c);
      EXPECT_EQ(lines(bottom), k.down) << name(k.c);
    }
  }
}

TEST(RomFont, LinesJoinFromCellToCellAndLineToLine) {
  for (Face face : kFaces) {
    const FaceGeometry& geo = geometry(face);
    for (char32_t c : std::u32string(U"─═┼╪▀█")) {
      const Glyph& g = glyph(face, c);
      // Across: with the cell repeated, the dots of each pin that reaches the cell's left edge
      // are never more than two columns apart.
      for (int p = 0; p < geo.pins; ++p) {
        if (!((g.columns[0] >> p) & 1)) continue;
        int last = -100;
        bool any = false;
        for (int col = 0; col < 2 * geo.cell_columns; ++col) {
          if (!((g.columns[static_cast<std::size_t>(col % geo.cell_columns)] >> p) & 1)) continue;
          if (any) {
            EXPECT_LE(col - last, 2) << name(c) << " pin " << p;
          }
          any = true;
          last = col;
        }
      }
    }
    // Down: a vertical line fires the head's first and last pins in the same columns, so that
    // at 1/8 inch line spacing (the nine-pin head's height) one line's meets the next's.
    for (char32_t c : std::u32string(U"│║┼╫█▌")) {
      const Glyph& g = glyph(face, c);
      const std::uint32_t last = 1u << (geo.pins - 1);
      for (int col = 0; col < geo.cell_columns; ++col) {
        const std::uint32_t pins = g.columns[static_cast<std::size_t>(col)];
        EXPECT_EQ((pins & 1) != 0, (pins & last) != 0) << name(c) << " column " << col;
      }
    }
  }
  EXPECT_EQ(geometry(Face::kNinePin).pins * geometry(Face::kNinePin).pin_units,
            printhead::kHeadUnitsPerInch / 8);
}

TEST(RomFont, TheDesignReadsCleanlyAndItsReaderFindsFaults) {
  EXPECT_EQ(design::readArt(design::ninePinArt()).error, "");
  const std::string faults[] = {
      ":A\n....#.....\n",                    // ten columns
      ":A\n....x......\n",                   // an unknown dot
      "....#......\n",                       // a row before any character
      ":B = Q\n",                            // a base the art lacks
      ":A\n...........\n:A\n...........\n",  // drawn twice
      ":A = \n",                             // nothing to compose
  };
  for (const std::string& text : faults) EXPECT_NE(design::readArt(text).error, "") << text;
  // Ten rows is one too many.
  std::string tall = ":A\n";
  for (int r = 0; r < 10; ++r) tall += "...........\n";
  EXPECT_NE(design::readArt(tall).error, "");
  // A composition lays the mark on its base, the mark's strokes apart from the letter's.
  const design::ArtSet set = design::readArt(
      ":a\n...........\n...........\n..#.#.#....\n:U+0308\n..o...o....\n:X = a U+0308\n");
  ASSERT_EQ(set.error, "");
  const auto x_at = std::find_if(set.characters.begin(), set.characters.end(),
                                 [](const design::Art& a) { return a.character == U'X'; });
  ASSERT_NE(x_at, set.characters.end());
  const design::Art& x = *x_at;
  EXPECT_EQ(x.stroke[0][2], 4);
  EXPECT_EQ(x.stroke[2][2], 1);
}

}  // namespace
}  // namespace printview::rom
