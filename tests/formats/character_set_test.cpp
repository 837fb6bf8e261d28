/*
 * Checks how a font's charset registry and encoding decide which Unicode characters its codes
 * stand for. The first test asks CharacterSet directly, code by code. The others build a one-glyph
 * BDF with bdfIn, read it with readFont and pass the resulting Source to writeFont for several
 * targets. A known registry has its codes converted for the Unicode formats, while an unknown one
 * is recorded in the Source and only BDF output accepts it.
 */
#include "formats/character_set.h"

#include <gtest/gtest.h>

#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/hex.h"
#include "formats/psf.h"

namespace {

formats::Target to(formats::Format format) {
  formats::Target t;
  t.format = format;
  return t;
}

TEST(CharacterSet, EveryRegistryOfDebiansXFontsReachesItsCharacters) {
  // An empty `character` means the set opens but has no character at that code, which differs from
  // a registry that does not open at all. The two-byte sets take row and column in one number:
  // 0x3021 is row byte 0x30 and column byte 0x21, while 0x0041 has a row byte of zero and so maps
  // to nothing.
  const struct {
    const char* registry;
    const char* encoding;
    int code;
    std::optional<char32_t> character;
  } cases[] = {
      {"ISO8859", "5", 0xB0, U'\u0410'},  // CYRILLIC CAPITAL LETTER A, not code page 437's
      {"ISO8859", "7", 0xC1, U'\u0391'},
      {"ISO8859", "16", 0xA4, U'\u20AC'},
      {"iso8859", "2", 0xA1, U'\u0104'},     // registries are named in either case
      {"ISO8859", "3", 0xA5, std::nullopt},  // a code the set leaves undefined
      {"KOI8", "R", 0xC1, U'\u0430'},
      {"KOI8", "U", 0xA4, U'\u0454'},
      {"Microsoft", "CP1251", 0xC0, U'\u0410'},
      {"Paratype", "PT154", 0x80, U'\u0496'},
      {"ISO646.1991", "IRV", 0x41, U'A'},
      {"GB2312.1980", "0", 0x3021, U'\u554A'},
      {"JISX0208.1983", "0", 0x2422, U'\u3042'},
      {"KSC5601.1987", "0", 0x3021, U'\uAC00'},
      {"JISX0201.1976", "0", 0x5C, U'\u00A5'},  // JIS Roman's yen sign, not a backslash
      {"JISX0201.1976", "0", 0xB1, U'\uFF71'},
      {"GB2312.1980", "0", 0x0041, std::nullopt},  // outside the 94x94 rows
  };
  for (const auto& c : cases) {
    const auto set = formats::CharacterSet::open(c.registry, c.encoding);
    ASSERT_TRUE(set.has_value()) << c.registry << "-" << c.encoding;
    EXPECT_EQ(set->toUnicode(c.code), c.character) << c.registry << "-" << c.encoding;
  }
  for (const char* unknown : {"FontSpecific", "SunOLglyph", "DEC.CNS11643.1986-2x"}) {
    EXPECT_FALSE(formats::CharacterSet::open(unknown, "1").has_value()) << unknown;
  }
}

// The font name is a bare `x`, so the registry and encoding can come only from the two properties.
// The code is written in decimal, as BDF has it: 0xC1 becomes ENCODING 193.
std::string bdfIn(const char* registry, const char* encoding, int code) {
  return std::string(
             "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 2 2 0 0\n"
             "STARTPROPERTIES 2\nCHARSET_REGISTRY \"") +
         registry + "\"\nCHARSET_ENCODING \"" + encoding +
         "\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR a\nENCODING " + std::to_string(code) +
         "\nDWIDTH 2 0\nBBX 2 2 0 0\nBITMAP\n80\n40\nENDCHAR\nENDFONT\n";
}

TEST(CharacterSet, ACyrillicFontGoesToUnicodeFormatsByItsOwnCharacters) {
  const formats::CodePage pc(formats::CodePage::Kind::kCp437);
  const std::string bdf = bdfIn("KOI8", "R", 0xC1);
  // The code page passed here is 437 on purpose: were it applied to code 193, the glyph would get
  // a different character from the one KOI8-R gives.
  const formats::Source source = formats::readFont(bdf, formats::ReadOptions{pc});
  ASSERT_EQ(source.repertoire.glyphs.size(), 1u);
  EXPECT_EQ(source.repertoire.glyphs[0].unicode, std::vector<char32_t>{U'\u0430'});
  // PSF and .hex give the glyph its Cyrillic letter, not code page 437's code 193.
  const formats::Target psf = to(formats::Format::kPsf);
  const formats::GlyphSet back = formats::readPsf(formats::writeFont(source, psf, pc).bytes);
  ASSERT_EQ(back.glyphs.size(), 1u);
  EXPECT_EQ(back.glyphs[0].unicode, std::vector<char32_t>{U'\u0430'});
  const formats::Target hex = to(formats::Format::kHex);
  // A .hex line starts with the character's number in hex, so U+0430 shows as these five
  // characters.
  EXPECT_EQ(formats::writeFont(source, hex, pc).bytes.substr(0, 5), "0430:");
  // BDF keeps the font's own registry and codes.
  const std::string again = formats::writeFont(source, to(formats::Format::kBdf), pc).bytes;
  EXPECT_NE(again.find("\nCHARSET_REGISTRY \"KOI8\"\nCHARSET_ENCODING \"R\"\n"), std::string::npos);
  EXPECT_NE(again.find("\nENCODING 193\n"), std::string::npos) << again;
}

TEST(CharacterSet, ARegistryIconvLacksGoesOnlyToBdfAndIsNamedElsewhere) {
  const formats::CodePage pc(formats::CodePage::Kind::kCp437);
  const formats::Source source =
      formats::readFont(bdfIn("FontSpecific", "0", 65), formats::ReadOptions{pc});
  // The font is still read without an exception; the name that could not be converted is kept for
  // writeFont to report.
  EXPECT_EQ(source.unconverted, "FontSpecific-0");
  const std::string bdf = formats::writeFont(source, to(formats::Format::kBdf), pc).bytes;
  EXPECT_NE(bdf.find("\nENCODING 65\n"), std::string::npos);
  EXPECT_NE(bdf.find("-FontSpecific-0\n"), std::string::npos);
  // kEditor alone does not say which editor layout is meant, so the layout is set as well.
  formats::Target fx = to(formats::Format::kEditor);
  fx.editor.layout = formats::Layout::kFx;
  for (const formats::Target& t :
       {to(formats::Format::kPsf), to(formats::Format::kHex), to(formats::Format::kOtb), fx}) {
    try {
      formats::writeFont(source, t, pc);
      // Reached only when writeFont did not throw. It does not end the test, so the remaining
      // targets are still tried.
      ADD_FAILURE() << "written: " << static_cast<int>(t.format);
    } catch (const formats::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("FontSpecific-0"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
