/*
 * Pins down the geometry and the code mapping that the format readers and writers share. The
 * placing tests draw one glyph into a matrix or a cell and compare the picture, with y offsets
 * counted upwards from the baseline and matrix rows downwards from the top. The mapping tests
 * change a whole set in place with mapThrough() and then check both the counts it returns and the
 * glyphs it left.
 */
#include "formats/glyph_set.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/code_page.h"

namespace {

using fixtures::glyph;
using fixtures::picture;

TEST(Place, PutsTheAscentLineOnRowZeroAndClipsRightAndBelow) {
  // A 3x4 glyph standing on the baseline of a font with ascent 3: its top row lies one row
  // above the ascent line, its bottom row on row 2 of the matrix.
  const formats::Glyph g = glyph(65, {"#.#", ".#.", "###", "#.."}, 1, 0, 4);
  // The glyph's top edge is 0 + 4 = 4 dots above the baseline and the ascent is 3, so its first
  // row falls on row -1 and is lost; the other three land on rows 0 to 2, starting at column 1.
  const formats::Placed roomy = formats::place(g, 3, 5, 5);
  EXPECT_TRUE(roomy.clipped);  // the top row is above the ascent line
  EXPECT_EQ(picture(roomy.matrix), "..#..\n.###.\n.#...\n.....\n.....\n");

  // With ascent 4 the top row fits, but the glyph spans columns 1 to 3 and rows 0 to 3, so a 3 by
  // 3 matrix loses its last column and its last row.
  const formats::Placed tight = formats::place(g, 4, 3, 3);
  EXPECT_TRUE(tight.clipped);
  EXPECT_EQ(picture(tight.matrix), ".#.\n..#\n.##\n");

  // Columns 1 to 3 and rows 0 to 3 fill a 4 by 4 matrix to its edges, which is not yet clipping.
  EXPECT_FALSE(formats::place(g, 4, 4, 4).clipped);
}

// An offset of -2 would put two columns left of the matrix; the glyph starts at column 0 instead,
// keeps its dots and does not count as clipped.
TEST(Place, MovesAGlyphReachingLeftOfItsOriginRight) {
  const formats::Glyph g = glyph(106, {"..#", "..#", "##."}, -2, 0, 2);
  const formats::Placed p = formats::place(g, 3, 4, 3);
  EXPECT_FALSE(p.clipped);
  EXPECT_EQ(picture(p.matrix), "..#.\n..#.\n##..\n");
}

TEST(InCell, DrawsAtTheOffsetsFromTheCellsCorner) {
  formats::GlyphSet set;
  set.ascent = 3;
  set.descent = 1;
  set.glyphs = {glyph(1, {"##", "#."}, 1, -1, 3), glyph(2, {"#"}, 0, 2, 1)};
  const formats::Box cell = set.cell();
  // The box is left, bottom, width and height: it starts at the descent, -1, and is 3 + 1 = 4
  // high. The first glyph's top edge is at -1 + 2 = 1, two below the ascent, so it starts on row
  // 2.
  EXPECT_EQ(cell, (formats::Box{0, -1, 3, 4}));
  EXPECT_EQ(picture(formats::inCell(set.glyphs[0], cell).matrix), "...\n...\n.##\n.#.\n");
  EXPECT_EQ(picture(formats::inCell(set.glyphs[1], cell).matrix), "#..\n...\n...\n...\n");
}

TEST(CodePage, EveryCodeHasACharacterOfItsOwnBothWays) {
  for (const auto kind : {formats::CodePage::Kind::kCp437, formats::CodePage::Kind::kLatin1}) {
    const formats::CodePage page(kind);
    for (int code = 0; code < 256; ++code) {
      // A round trip through all 256 codes also proves that no two codes share a character, since
      // toCode() could return only one of them.
      ASSERT_EQ(page.toCode(page.toUnicode(code)), code) << code;
    }
  }
  const formats::CodePage pc(formats::CodePage::Kind::kCp437);
  EXPECT_EQ(pc.toUnicode(201), U'\u2554');
  EXPECT_EQ(pc.toUnicode(0), U'\0');
  EXPECT_EQ(pc.toCode(U'\u00A8'), std::nullopt);
  EXPECT_EQ(formats::CodePage(formats::CodePage::Kind::kLatin1).toUnicode(201), U'\u00C9');
}

TEST(MapThrough, GivesEachCodeTheGlyphShowingItsCharacterInTheFontsOrder) {
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  formats::GlyphSet set;
  set.by_unicode = true;
  set.glyphs = {glyph(0, {"#"}, 0, 0, 1), glyph(1, {"##"}, 0, 0, 2), glyph(2, {"###"}, 0, 0, 3),
                glyph(3, {".#"}, 0, 0, 2)};
  set.glyphs[0].unicode = {U'\u2554'};        // 201
  set.glyphs[1].unicode = {U' ', U'\u00A0'};  // 32 and 255
  set.glyphs[2].unicode = {U'\u0416'};        // no code shows Zhe
  set.glyphs[3].unicode = {U'A', U'\u2554'};  // 65; 201 is taken already
  // The four glyphs yield 1, 2, 0 and 1 codes. Only the glyph left with no code counts as out of
  // range; the second claim on 201 is dropped without being counted.
  const formats::MapCounts counts = formats::mapThrough(set, page);
  EXPECT_EQ(counts.out_of_range, 1);
  EXPECT_EQ(counts.missing, 255 - 4);  // codes 1-255 less 32, 65, 201, 255
  ASSERT_EQ(set.glyphs.size(), 4u);
  EXPECT_FALSE(set.by_unicode);
  const int codes[] = {201, 32, 255, 65};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(set.glyphs[static_cast<std::size_t>(i)].code, codes[i]);
    EXPECT_EQ(set.glyphs[static_cast<std::size_t>(i)].unicode,
              std::vector<char32_t>{page.toUnicode(codes[i])});
  }
  // The glyph with two characters was split into two entries, for 32 and 255, with the same dots.
  EXPECT_EQ(set.glyphs[1].bitmap, set.glyphs[2].bitmap);
}

TEST(MapThrough, KeepsTheFirstGlyphOfEachCodeOfAFontByCode) {
  formats::GlyphSet set;
  set.glyphs = {glyph(66, {"#"}, 0, 0, 1), glyph(300, {"#"}, 0, 0, 1), glyph(66, {"##"}, 0, 0, 2),
                glyph(-1, {"#"}, 0, 0, 1)};
  const formats::MapCounts counts =
      formats::mapThrough(set, formats::CodePage(formats::CodePage::Kind::kCp437));
  // In a font by code a repeated code counts as out of range too: 300, the second 66 and -1 make
  // three. Missing stays 0 although 66 is the only code left.
  EXPECT_EQ(counts.out_of_range, 3);
  EXPECT_EQ(counts.missing, 0);
  ASSERT_EQ(set.glyphs.size(), 1u);
  EXPECT_EQ(set.glyphs[0].bitmap.width(), 1);
  EXPECT_EQ(set.glyphs[0].unicode, std::vector<char32_t>{U'B'});
}

}  // namespace
