/*
 * Checks the BDF reader on one small handwritten font and on copies of it with a single passage
 * changed, then the writer by reading its output back. The round trips therefore depend on the
 * reader, and a fault there can show up as a failure in the writer's tests. Most edits replace a
 * passage by its exact text and length, so changing the sample font means checking those lengths,
 * the glyph count and the line numbers expected in the error messages.
 */
#include "formats/bdf.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/format_error.h"

namespace {

using fixtures::picture;

// Two glyphs: one taking the font's box, one with its own box, advance and padded rows.
constexpr std::string_view kSmallFont =
    "STARTFONT 2.1\r\n"
    "COMMENT written by hand\n"
    "FONT -Misc-Small-Medium-R-Normal--6-60-75-75-C-40-ISO10646-1\n"
    "SIZE 6 75 75\n"
    "FONTBOUNDINGBOX 4 6 0 -1\n"
    "STARTPROPERTIES 3\n"
    "FONT_ASCENT 5\n"
    "FONT_DESCENT 1\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 666 0\n"
    "DWIDTH 4 0\n"
    "BITMAP\n"
    "60\n90\nF0\n90\n90\n00\n"
    "ENDCHAR\n"
    "STARTCHAR unencoded\n"
    "ENCODING -1\n"
    "BBX 1 1 0 0\n"
    "BITMAP\n80\n"
    "ENDCHAR\n"
    "STARTCHAR double_line\n"
    "ENCODING 9556\n"
    "DWIDTH 5 0\n"
    "BBX 3 2 1 -1\n"
    "BITMAP\n"
    "E0FF\n"
    "BF\n"
    "ENDCHAR\n"
    "ENDFONT\n";

TEST(ReadBdf, TakesBoxesOffsetsAdvancesAndTheFontsMetrics) {
  const formats::GlyphSet set = formats::readBdf(kSmallFont);
  EXPECT_TRUE(set.by_unicode);
  EXPECT_EQ(set.ascent, 5);
  EXPECT_EQ(set.descent, 1);
  // CHARS counts the unencoded glyph too, so dropping it would upset the count as well as the
  // indexes used below.
  ASSERT_EQ(set.glyphs.size(), 3u);
  EXPECT_EQ(set.glyphs[1].code, -1);  // unencoded: kept, under no character
  EXPECT_TRUE(set.glyphs[1].unicode.empty());
  EXPECT_EQ(set.glyphs[1].name, "unencoded");
  // A has no BBX line and takes the font's box, 4 by 6 at 0, -1. Only the first four bits of each
  // row's byte are dots: 60 is 0110 and gives ".##.".
  const formats::Glyph& a = set.glyphs[0];
  EXPECT_EQ(a.unicode, std::vector<char32_t>{U'A'});
  EXPECT_EQ(a.advance, 4);
  EXPECT_EQ(a.x_offset, 0);
  EXPECT_EQ(a.y_offset, -1);
  EXPECT_EQ(picture(a.bitmap), ".##.\n#..#\n####\n#..#\n#..#\n....\n");
  // This box is 3 dots wide, so E0FF keeps 111 and BF, which is 1011 1111, keeps 101.
  const formats::Glyph& box = set.glyphs[2];
  EXPECT_EQ(box.unicode, std::vector<char32_t>{U'\u2554'});
  EXPECT_EQ(box.advance, 5);
  EXPECT_EQ(box.x_offset, 1);
  EXPECT_EQ(box.y_offset, -1);
  // Dots right of the box and padding digits are not the glyph's.
  EXPECT_EQ(picture(box.bitmap), "###\n#.#\n");
}

TEST(ReadBdf, AnotherRegistrysEncodingsAreCodes) {
  std::string text(kSmallFont);
  // The quoted registry is 10 characters long. The FONT line still ends in ISO10646-1, so this
  // also shows that the property outweighs the name.
  text.replace(text.find("\"ISO10646\""), 10, "\"IBM-CP437\"");
  const formats::GlyphSet set = formats::readBdf(text);
  EXPECT_FALSE(set.by_unicode);
  ASSERT_EQ(set.glyphs.size(), 3u);
  // The same number that was a character under ISO10646 is now only a code, and no Unicode value
  // is invented for it.
  EXPECT_EQ(set.glyphs[2].code, 9556);
  EXPECT_TRUE(set.glyphs[2].unicode.empty());
}

TEST(ReadBdf, NamesTheLineOfAFault) {
  struct Case {
    std::string_view replace, with, message;
  };
  const Case cases[] = {
      {"90\n90\n00\nENDCHAR\nSTARTCHAR unencoded", "90\n90\n00\nSTARTCHAR unencoded",
       "BDF line 23: BITMAP without ENDCHAR"},
      {"F0\n", "FG\n", "BDF line 19: a BITMAP row is not hexadecimal"},
      {"BBX 3 2 1 -1", "BBX 3 x 1 -1", "BDF line 33: \"x\" is not a whole number"},
      {"E0FF\nBF\n", "E0FF\n", "BDF line 36: BITMAP has fewer rows than its BBX"},
      {"E0FF\nBF\n", "E0FF\nB\n", "BDF line 36: a BITMAP row is shorter than its BBX"},
      {"BBX 3 2 1 -1", "BBX 3000 2 1 -1", "BDF line 33: BBX value 3000 out of range"},
      {"ENDFONT\n", "", "STARTFONT without ENDFONT"},
      {"FONTBOUNDINGBOX 4 6 0 -1\n", "", "STARTCHAR before FONTBOUNDINGBOX"},
      {"CHARS 3", "CHARS 4", "BDF line 38: CHARS 4 but 3 glyphs"},
      {"ENDFONT\n", "ENDFONT\nSTARTCHAR more\n", "BDF line 39: text after ENDFONT"},
      {"ENDPROPERTIES\n", "", "STARTPROPERTIES without ENDPROPERTIES"},
      // What the recognition rule refuses the reader refuses too.
      {"STARTFONT", " STARTFONT", "not a BDF font (no STARTFONT at its start)"},
  };
  for (const Case& c : cases) {
    std::string text(kSmallFont);
    // Only the first occurrence is changed, so the text to replace must be long enough to pick out
    // the intended place.
    const std::size_t at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos) << c.replace;
    text.replace(at, c.replace.size(), c.with);
    try {
      formats::readBdf(text);
      ADD_FAILURE() << "read without error: " << c.message;
    } catch (const formats::FormatError& e) {
      // The message is searched for as a part, so cases that give no line number do not pin one
      // down.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(WriteBdf, ReadsBackAsTheSameGlyphsUnderTheirCodesCharacters) {
  formats::GlyphSet set;
  set.name = "Tiny-font";
  set.ascent = 7;
  set.descent = 2;
  // The three glyphs cover a row wider than one byte, offsets below and above the baseline, and a
  // glyph with no dots at all.
  set.glyphs = {fixtures::glyph(201, {"#########", "#........"}, 0, -2, 9),
                fixtures::glyph(65, {"#.#"}, 2, 3, 6), fixtures::glyph(0, {}, 0, 0, 4)};
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const std::string bdf = formats::writeBdf(set, page);
  // Code 201 of code page 437 is the double-line corner U+2554, which is 9556 in decimal.
  EXPECT_NE(bdf.find("ENCODING 9556\n"), std::string::npos);
  // The height is ascent 7 plus descent 2, starting at -2, although the dots themselves do not
  // reach the top. The width is that of the widest glyph.
  EXPECT_NE(bdf.find("FONTBOUNDINGBOX 9 9 0 -2\n"), std::string::npos);
  // Hyphens separate the fields of an XLFD name, so the one in "Tiny-font" has to go or every
  // later field would shift. With no pixel size given, the height of 9 serves as one.
  EXPECT_NE(bdf.find("FONT --Tinyfont-Medium-R-Normal--9-"), std::string::npos);
  const formats::GlyphSet back = formats::readBdf(bdf);
  EXPECT_EQ(back.ascent, 7);
  EXPECT_EQ(back.descent, 2);
  ASSERT_EQ(back.glyphs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The set went out under code page codes and comes back under Unicode, so the codes are
    // compared through the page.
    EXPECT_EQ(back.glyphs[i].unicode, std::vector<char32_t>{page.toUnicode(set.glyphs[i].code)});
    EXPECT_EQ(back.glyphs[i].bitmap, set.glyphs[i].bitmap) << i;
    EXPECT_EQ(back.glyphs[i].x_offset, set.glyphs[i].x_offset);
    EXPECT_EQ(back.glyphs[i].y_offset, set.glyphs[i].y_offset);
    EXPECT_EQ(back.glyphs[i].advance, set.glyphs[i].advance);
  }
}

// A console font's table may give one character to two glyphs; BDF gives it to the first,
// once, and CHARS counts what is written.
TEST(WriteBdf, EachCharacterIsWrittenOnce) {
  formats::GlyphSet set;
  set.by_unicode = true;
  set.ascent = 2;
  set.glyphs = {fixtures::glyph(0, {"#"}, 0, 0, 2), fixtures::glyph(1, {".#"}, 0, 0, 2)};
  set.glyphs[0].unicode = {U's', U'\u0455'};
  set.glyphs[1].unicode = {U's', U't'};
  int written = 0;
  const std::string bdf =
      formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437), &written);
  // The four entries hold three different characters: s, U+0455 and t.
  EXPECT_EQ(written, 3);
  EXPECT_NE(bdf.find("\nCHARS 3\n"), std::string::npos);
  const formats::GlyphSet back = formats::readBdf(bdf);
  ASSERT_EQ(back.glyphs.size(), 3u);
  EXPECT_EQ(back.glyphs[0].code, 's');
  // The single dot at the left shows that glyph 0 kept the s; glyph 1 would have given ".#".
  EXPECT_EQ(fixtures::picture(back.glyphs[0].bitmap), "#\n");
  // Characters follow the order of the glyphs, not of their values: U+0455 comes before t.
  EXPECT_EQ(back.glyphs[2].code, 't');
}

TEST(BdfNames, TheSourcesNamesPropertiesAndSizesSurviveARoundTrip) {
  std::string text(kSmallFont);
  // The 18 characters replaced are the whole line with its newline. Eight properties join the
  // three already there, which makes 11.
  text.replace(text.find("STARTPROPERTIES 3\n"), 18,
               "STARTPROPERTIES 11\n"
               "FOUNDRY \"xos4\"\n"
               "FAMILY_NAME \"Terminus\"\n"
               "WEIGHT_NAME \"Bold\"\n"
               "SLANT \"O\"\n"
               "PIXEL_SIZE 6\n"
               "RESOLUTION_X 75\n"
               "RESOLUTION_Y 75\n"
               "COPYRIGHT \"Copyright (C) \"\"someone\"\"\"\n");
  const formats::GlyphSet set = formats::readBdf(text);
  // The FONT line says Misc, Small, Medium and R, so these values show that properties take
  // precedence over the name.
  EXPECT_EQ(set.names.foundry, "xos4");
  EXPECT_EQ(set.names.family, "Terminus");
  EXPECT_EQ(set.names.weight, "Bold");
  EXPECT_EQ(set.names.slant, "O");
  // A doubled quote inside a quoted property stands for one quote, and the writer has to double it
  // again.
  EXPECT_EQ(set.names.copyright, "Copyright (C) \"someone\"");
  EXPECT_EQ(set.names.pixel_size, 6);
  EXPECT_EQ(set.names.point_size, 60);      // from SIZE
  EXPECT_EQ(set.names.setwidth, "Normal");  // from the XLFD name, which the properties lack
  const std::string bdf =
      formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437));
  // The size fields are 6 pixels and 60 tenths of a point. Spacing becomes P although the source's
  // name says C, since A advances 4 dots and double_line 5.
  EXPECT_NE(bdf.find("\nFONT -xos4-Terminus-Bold-O-Normal--6-60-75-75-P-"), std::string::npos)
      << bdf.substr(0, 200);
  EXPECT_NE(bdf.find("\nSIZE 6 75 75\n"), std::string::npos);
  const formats::GlyphSet back = formats::readBdf(bdf);
  // All the names are compared at once, so a field added to them must be both written and read for
  // this to hold.
  EXPECT_EQ(back.names, set.names);
  ASSERT_EQ(back.glyphs.size(), 3u);  // the unencoded glyph too
  EXPECT_EQ(back.glyphs[1].name, "unencoded");
  EXPECT_EQ(back.glyphs[1].code, -1);
  EXPECT_EQ(picture(back.glyphs[2].bitmap), "###\n#.#\n");
}

TEST(BdfNames, AFontWithoutNamesGetsAProperXlfdAndTrueSizes) {
  formats::GlyphSet set;
  set.name = "Family-with hyphens";
  set.ascent = 12;
  set.descent = 4;
  // Ascent and descent add up to 16, so the 14 in the name can only come from this field.
  set.names.pixel_size = 14;  // an outline font drawn at 14 pixels to the em
  // The single advance of 8 dots gives the 80 in the name, which counts tenths of a dot, and the C
  // for equal widths.
  set.glyphs = {fixtures::glyph(65, {"#"}, 0, 0, 8)};
  const std::string bdf =
      formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437));
  // Every field of the name, 75 dots an inch and the pixel size given (13.5 points there).
  EXPECT_NE(bdf.find("\nFONT --Familywith hyphens-Medium-R-Normal--14-135-75-75-C-80-ISO10646-1\n"),
            std::string::npos)
      << bdf.substr(0, 200);
  EXPECT_NE(bdf.find("\nPIXEL_SIZE 14\n"), std::string::npos);
  // An unknown foundry is an empty field in the name and no property at all.
  EXPECT_EQ(bdf.find("FOUNDRY"), std::string::npos);
}

TEST(WriteBdf, WhatItReadsFromAnOddFontItWritesReadably) {
  // A font claiming less than no height and an XLFD pixel size no font has.
  std::string text(kSmallFont);
  // Ascent 5 and descent -21 add up to -16, which the writer must not pass on as a box height.
  text.replace(text.find("FONT_DESCENT 1"), 14, "FONT_DESCENT -21");
  text.replace(text.find("--6-60-"), 7, "--67056-646152-");
  // Without the SIZE line the pixel size could only come from the name, where 67056 is now
  // rejected and leaves 0 for unknown.
  text.erase(text.find("SIZE 6 75 75\n"), 13);
  const formats::GlyphSet set = formats::readBdf(text);
  EXPECT_EQ(set.names.pixel_size, 0);
  const formats::GlyphSet back =
      formats::readBdf(formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437)));
  // The odd metrics may change on the way, but the writer's output must be acceptable to the
  // reader, with each glyph and its dots intact.
  ASSERT_EQ(back.glyphs.size(), set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    EXPECT_EQ(back.glyphs[i].bitmap, set.glyphs[i].bitmap) << i;
  }
}

}  // namespace
