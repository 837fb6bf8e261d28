#include "formats/otb.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <functional>
#include <memory>

#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/outline.h"

namespace {

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// A font by Unicode past the code page: glyphs of different boxes, offsets and advances, one
// shown under two characters, one below the baseline, one of no dots.
formats::GlyphSet sample() {
  formats::GlyphSet set;
  set.ascent = 9;
  set.descent = 3;
  set.by_unicode = true;
  set.names.family = "Sample";
  set.names.weight = "Bold";
  set.names.copyright = "Copyright (C) nobody";
  // Each glyph has code 0 because by_unicode makes the characters assigned below its identity.
  set.glyphs = {fixtures::glyph(0, {"#..#", ".##.", "#..#"}, 0, 0, 5),
                fixtures::glyph(0, {"##########", "#........#"}, -1, -3, 9),
                fixtures::glyph(0, {}, 0, 0, 4),
                fixtures::glyph(0, {"#", "#", "#", "#", "#", "#", "#", "#", "#"}, 2, 0, 3)};
  set.glyphs[0].unicode = {U'A', U'\u0391'};
  set.glyphs[1].unicode = {U'\u4E00'};
  set.glyphs[2].unicode = {U' '};
  set.glyphs[3].unicode = {U'\U0001F600'};
  return set;
}

// Declare this before any face: locals are destroyed in reverse order, and FT_Done_FreeType also
// frees the faces still open, so a face released after it would be freed twice.
struct Library {
  FT_Library lib = nullptr;
  Library() { FT_Init_FreeType(&lib); }
  ~Library() { FT_Done_FreeType(lib); }
};

TEST(Otb, FreeTypeReadsBackEveryGlyphUnderEachCharacter) {
  const formats::GlyphSet set = sample();
  const formats::OtbOutput otb = formats::writeOtb(set, kPc);
  EXPECT_EQ(otb.glyphs, 4);
  Library ft;
  FT_Face face = nullptr;
  // FreeType reads from the buffer it is given without copying it, so otb must outlive the face.
  ASSERT_EQ(FT_New_Memory_Face(ft.lib, reinterpret_cast<const FT_Byte*>(otb.bytes.data()),
                               static_cast<FT_Long>(otb.bytes.size()), 0, &face),
            0);
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> done(face, FT_Done_Face);
  EXPECT_FALSE(face->face_flags & FT_FACE_FLAG_SCALABLE);
  ASSERT_EQ(face->num_fixed_sizes, 1);
  // The single strike is as high as the font's line: ascent 9 plus descent 3.
  EXPECT_EQ(face->available_sizes[0].height, 12);
  EXPECT_STREQ(face->family_name, "Sample");
  EXPECT_STREQ(face->style_name, "Bold");
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 12), 0);
  // FreeType gives these metrics in 64ths of a pixel, so 9 pixels arrive as 576.
  EXPECT_EQ(face->size->metrics.ascender >> 6, 9);
  EXPECT_EQ(face->size->metrics.descender >> 6, -3);
  for (const formats::Glyph& g : set.glyphs) {
    for (char32_t c : g.unicode) {
      SCOPED_TRACE(static_cast<unsigned>(c));
      const FT_UInt index = FT_Get_Char_Index(face, c);
      // Index 0 is the missing glyph, which would load without an error and hide a gap in the
      // character map.
      ASSERT_NE(index, 0u);
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0);
      ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
      const FT_GlyphSlot slot = face->glyph;
      EXPECT_EQ(slot->advance.x >> 6, g.advance);
      EXPECT_EQ(slot->bitmap_left, g.x_offset);
      // bitmap_top is the height of the top row's upper edge above the baseline; the two-row glyph
      // at offset -3 gives -1.
      EXPECT_EQ(slot->bitmap_top, g.top());
      formats::Bitmap back(static_cast<int>(slot->bitmap.width),
                           static_cast<int>(slot->bitmap.rows));
      for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
          // A mono bitmap packs eight pixels a byte, leftmost in the highest bit, with pitch bytes
          // from row to row. Column 9 of the widest glyph is bit 6 of its row's second byte.
          const unsigned char byte = slot->bitmap.buffer[y * slot->bitmap.pitch + x / 8];
          back.set(x, y, (byte >> (7 - x % 8)) & 1);
        }
      }
      EXPECT_EQ(fixtures::picture(back), fixtures::picture(g.bitmap));
    }
  }
}

// Desktops take a face's weight, style, vendor and line spacing from OS/2 as FreeType reads
// it, at the offsets the format fixes.
TEST(Otb, TheOs2TableReadsBackFieldByField) {
  const formats::OtbOutput otb = formats::writeOtb(sample(), kPc);
  Library ft;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(ft.lib, reinterpret_cast<const FT_Byte*>(otb.bytes.data()),
                               static_cast<FT_Long>(otb.bytes.size()), 0, &face),
            0);
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> done(face, FT_Done_Face);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  ASSERT_NE(head, nullptr);
  const int unit = head->Units_Per_EM / 12;  // the sample's 12 dots to the em
  ASSERT_GT(unit, 0);
  EXPECT_EQ(os2->version, 4);
  EXPECT_EQ(os2->usWeightClass, 700);
  EXPECT_EQ(os2->yStrikeoutSize, unit);
  EXPECT_EQ(os2->yStrikeoutPosition, 12 * unit / 3);
  EXPECT_EQ(os2->sFamilyClass, 0);
  EXPECT_EQ(os2->panose[0], 2);  // a Latin text face
  EXPECT_EQ(os2->panose[3], 8);  // bold
  EXPECT_EQ(os2->ulUnicodeRange1, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(os2->achVendID), 4), "GLYC");
  EXPECT_EQ(os2->fsSelection, 0x20);  // bold
  EXPECT_EQ(os2->usFirstCharIndex, 0x20);
  EXPECT_EQ(os2->usLastCharIndex, 0xFFFF);
  EXPECT_EQ(os2->sTypoAscender, 9 * unit);
  EXPECT_EQ(os2->sTypoDescender, -3 * unit);
  EXPECT_EQ(os2->usWinAscent, 9 * unit);
  EXPECT_EQ(os2->usWinDescent, 3 * unit);
  EXPECT_EQ(os2->ulCodePageRange1, 1u);
  EXPECT_EQ(os2->sCapHeight, 9 * unit);
  EXPECT_EQ(os2->usBreakChar, 32);
  EXPECT_EQ(os2->usMaxContext, 1);
}

// A strike is asked for by its pixels to the em, which its line (ascent and descent) need
// not be: the message names what --size takes.
TEST(Otb, ABitmapFontAtASizeItLacksNamesTheSizesItHas) {
  formats::GlyphSet set = sample();
  set.names.pixel_size = 10;  // a line of 12
  const std::string otb = formats::writeOtb(set, kPc).bytes;
  try {
    formats::renderOutline(otb, 12, kPc);
    ADD_FAILURE() << "drawn at 12 pixels";
  } catch (const formats::FormatError& e) {
    EXPECT_STREQ(e.what(), "the bitmap font has no strike of 12 pixels; it has 10 (give --size)");
  }
  // Not asked for a size, a font of one strike is read at it; asked, it says why not.
  const formats::Source s = formats::readFont(otb, formats::ReadOptions{});
  EXPECT_EQ(s.format, "bitmap-only OpenType font at 10 pixels");
  formats::ReadOptions at12;
  at12.size_px = 12;
  at12.size_asked = true;
  EXPECT_THROW(formats::readFont(otb, at12), formats::FormatError);
  ASSERT_NE(s.set.find('A'), nullptr);
  EXPECT_EQ(fixtures::picture(s.set.find('A')->bitmap), "#..#\n.##.\n#..#\n");
}

// Read back, the font is every character it maps, each glyph once under all of its
// characters, with its names: none of it is held to the code page.
TEST(Otb, ComesBackWholeWithItsNames) {
  formats::GlyphSet set = sample();
  set.names.notice = "Licensed to everyone";
  formats::ReadOptions at12;
  at12.size_px = 12;
  const formats::Source s = formats::readFont(formats::writeOtb(set, kPc).bytes, at12);
  const formats::GlyphSet& back = s.repertoire;
  EXPECT_TRUE(back.by_unicode);
  ASSERT_EQ(back.glyphs.size(), set.glyphs.size());
  for (const formats::Glyph& g : set.glyphs) {
    const auto same = std::find_if(back.glyphs.begin(), back.glyphs.end(),
                                   [&](const formats::Glyph& b) { return b.unicode == g.unicode; });
    ASSERT_NE(same, back.glyphs.end()) << static_cast<unsigned>(g.unicode[0]);
    EXPECT_EQ(fixtures::picture(same->bitmap), fixtures::picture(g.bitmap));
    EXPECT_EQ(same->x_offset, g.x_offset);
    EXPECT_EQ(same->advance, g.advance);
  }
  EXPECT_EQ(back.names.copyright, "Copyright (C) nobody");
  EXPECT_EQ(back.names.notice, "Licensed to everyone");
  EXPECT_EQ(back.names.family, "Sample");
  EXPECT_EQ(back.names.weight, "Bold");
  EXPECT_EQ(back.names.pixel_size, 12);
  // And so again through OTB: the whole font, not the code page's 256.
  formats::Target otb;
  otb.format = formats::Format::kOtb;
  EXPECT_EQ(formats::writeFont(s, otb, kPc).glyphs, 4);
}

// OpenType bitmap metrics keep a width in an unsigned byte, at most 255, and a side bearing in a
// signed one, at least -128; 300 and -200 lie outside.
TEST(Otb, GlyphsOpenTypeCannotHoldAreRefused) {
  formats::GlyphSet set = sample();
  set.glyphs[1].bitmap = formats::Bitmap(300, 2);
  EXPECT_THROW(formats::writeOtb(set, kPc), formats::FormatError);
  // A fresh sample makes sure that the second exception comes from the offset and not from the
  // wide bitmap.
  set = sample();
  set.glyphs[1].x_offset = -200;
  EXPECT_THROW(formats::writeOtb(set, kPc), formats::FormatError);
}

}  // namespace

// FreeType is loaded by the first outline font read. Where it is not installed, each reader
// of outline fonts refuses the font as it refuses one FreeType cannot read (a FormatError),
// naming the library and the package; the same font reads once FreeType is there.
TEST(Otb, WithoutFreeTypeAnOutlineFontIsUnreadableAndSaysWhy) {
  const std::string otb = formats::writeOtb(sample(), kPc).bytes;
  const std::string missing = "libfreetype-not-installed.so.6";
  auto saysWhy = [&](const std::string& why) {
    EXPECT_EQ(why.rfind("FreeType is not installed (" + missing + ": ", 0), 0u) << why;
    EXPECT_NE(why.find("); install libfreetype6"), std::string::npos) << why;
  };
  saysWhy(formats::outlineProblem(otb, missing));
  const std::function<void()> readers[] = {
      [&] { formats::renderOutline(otb, 12, kPc, true, nullptr, missing); },
      [&] { formats::fittingSize(otb, 9, 3, missing); }};
  for (const auto& read : readers) {
    try {
      read();
      ADD_FAILURE() << "read without FreeType";
    } catch (const formats::FormatError& e) {
      saysWhy(e.what());
    }
  }
  EXPECT_EQ(formats::outlineProblem(otb), "");
  EXPECT_EQ(formats::fittingSize(otb, 9, 3), 12);
  const formats::Rendered drawn = formats::renderOutline(otb, 12, kPc);
  ASSERT_NE(drawn.set.find('A'), nullptr);
  EXPECT_EQ(fixtures::picture(drawn.set.find('A')->bitmap), "#..#\n.##.\n#..#\n");
}
