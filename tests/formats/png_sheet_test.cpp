#include "formats/png_sheet.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/format_error.h"

namespace {

TEST(PngSheet, ReadsBackTheGlyphsItWasWrittenFrom) {
  formats::GlyphSet set;
  set.name = "sheet test";
  set.ascent = 5;
  set.descent = 2;
  set.glyphs = {fixtures::glyph(255, {"#..#", ".##.", "#..#"}, 1, -2, 6),
                fixtures::glyph(0, {"##"}, -1, 4, 3), fixtures::glyph(32, {}, 0, 0, 4),
                fixtures::glyph(65, {"......", "..#...", "......"}, 0, 0, 6)};
  const std::string png = formats::writePngSheet(set);
  ASSERT_TRUE(formats::looksLikePng(png));
  const formats::GlyphSet back = formats::readPngSheet(png);
  EXPECT_EQ(back.name, "sheet test");
  EXPECT_EQ(back.ascent, 5);
  EXPECT_EQ(back.descent, 2);
  ASSERT_EQ(back.glyphs.size(), set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    SCOPED_TRACE(i);
    const formats::Glyph& a = set.glyphs[i];
    const formats::Glyph& b = back.glyphs[i];
    EXPECT_EQ(b.code, a.code);
    EXPECT_EQ(b.advance, a.advance);
    EXPECT_EQ(b.x_offset, a.x_offset);
    EXPECT_EQ(b.y_offset, a.y_offset);
    EXPECT_EQ(fixtures::picture(b.bitmap), fixtures::picture(a.bitmap));
  }
}

TEST(PngSheet, OtherPicturesAreRefused) {
  formats::GlyphSet set;
  set.glyphs = {fixtures::glyph(65, {"#"}, 0, 0, 1)};
  const std::string png = formats::writePngSheet(set);
  // The same picture without its text: the key's bytes no longer match the chunk's check sum.
  std::string untold = png;
  const std::size_t key = untold.find("glyphcraft-font");
  ASSERT_NE(key, std::string::npos);
  untold[key] = 'G';
  const std::string cases[] = {"not a png", png.substr(0, png.size() / 2), untold};
  for (const std::string& c : cases) {
    EXPECT_THROW(formats::readPngSheet(c), formats::FormatError);
  }
}

}  // namespace
