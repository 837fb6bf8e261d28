/*
 * Reads and writes fonts in the .hex text format and checks the glyphs, the error messages and the
 * positions that come out. One shared sample, kTwo, feeds both the reading test and the
 * byte-for-byte round trip. The last test builds its own glyph sets, writes them, reads the text
 * back and compares dots by their place against the baseline, so it relies on the reader as well
 * as the writer.
 */
#include "formats/hex.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/format_error.h"

namespace {

using fixtures::picture;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// Three glyphs: 32 digits make 16 rows of 8 dots, 64 digits make 16 rows of 16. The CR and the
// blank line must be accepted by the reader, and the last code has six digits.
constexpr std::string_view kTwo =
    "0041:0000000018242442427E424242420000\n"
    "4E00:"
    "00000000000000000000"
    "FFFE"
    "0000000000000000000000000000000000000000\r\n"
    "\n"
    "01F600:"
    "0000000000000000000000000000000000000000000000000000000000000000\n";

TEST(ReadHex, GlyphsOfEachWidthOnUnifontsBaseline) {
  const formats::GlyphSet set = formats::readHex(kTwo);
  EXPECT_TRUE(set.by_unicode);
  EXPECT_EQ(set.ascent, 14);
  EXPECT_EQ(set.descent, 2);
  ASSERT_EQ(set.glyphs.size(), 3u);
  EXPECT_EQ(set.glyphs[0].unicode, std::vector<char32_t>{U'A'});
  EXPECT_EQ(set.glyphs[0].bitmap.width(), 8);
  EXPECT_EQ(set.glyphs[0].advance, 8);
  EXPECT_EQ(set.glyphs[0].y_offset, -2);
  // A row of the picture is 8 characters and a newline, so this cuts out rows 4 to 6: 18, 24 and
  // 24 in hexadecimal.
  EXPECT_EQ(picture(set.glyphs[0].bitmap).substr(4 * 9, 3 * 9), "...##...\n..#..#..\n..#..#..\n");
  EXPECT_EQ(set.glyphs[1].bitmap.width(), 16);
  EXPECT_EQ(picture(set.glyphs[1].bitmap).substr(5 * 17, 17), "###############.\n");
  EXPECT_EQ(set.glyphs[2].unicode, std::vector<char32_t>{U'\U0001F600'});
}

TEST(ReadHex, NamesTheLineOfAFault) {
  const struct {
    std::string_view file, message;
  } cases[] = {
      {"0041 0000\n", ".hex line 1: no ':'"},
      {"0041:0000000018242442427E424242420000\n41:00\n", ".hex line 2: the code is not 4"},
      {"110000:0000000018242442427E424242420000\n", "past U+10FFFF"},
      {"0041:0000000018242442427E42424242000G\n", "not hexadecimal"},
      {"0041:0000000018242442427E4242424200\n", "not 16 rows of 8, 16, 24 or 32"},
      {"\n\n", "holds no glyph"},
  };
  for (const auto& c : cases) {
    try {
      formats::readHex(c.file);
      // Reached only when the faulty text was read without an exception.
      ADD_FAILURE() << "read: " << c.file;
    } catch (const formats::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(WriteHex, ReadsBackTheSame) {
  const formats::GlyphSet set = formats::readHex(kTwo);
  const formats::HexOutput again = formats::writeHex(set, kPc);
  EXPECT_EQ(again.glyphs, 3);
  EXPECT_EQ(again.clipped, 0);
  std::string expected(kTwo);
  // Drops the CR LF and leaves the blank line's own newline to end the row, since the writer emits
  // neither a CR nor a blank line.
  expected.erase(expected.find("\r\n\n"), 2);
  EXPECT_EQ(again.bytes, expected);
}

// Each glyph's dots relative to its origin and baseline, the way back from .hex is read.
std::vector<std::pair<int, int>> dotsFromOrigin(const formats::Glyph& g) {
  // Bitmaps can't be compared directly, because .hex pads each glyph to 16 rows and a fixed width.
  // Row 0 lies at top() - 1, so a glyph whose top() is 14 has its rows at 13 down to -2.
  std::vector<std::pair<int, int>> dots;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      if (g.bitmap.dot(x, y)) dots.emplace_back(g.x_offset + x, g.top() - 1 - y);
    }
  }
  return dots;
}

TEST(WriteHex, AFontWithinTheRowsComesBackInPlaceAndAnotherMovesWhole) {
  const struct {
    const char* what;
    int ascent, descent;
    std::vector<formats::Glyph> glyphs;
    int moved_up;  // rows every glyph comes back higher
    int clipped;
  } cases[] = {
      // 6x13's shape: 11 above the baseline and 2 below, a descender reaching the bottom.
      {"13 rows",
       11,
       2,
       {fixtures::glyph(65, {"#.#", "###"}, 0, 9, 6), fixtures::glyph(103, {"##", ".#"}, 1, -2, 6)},
       0,
       0},
      // The printers' 8 rows with the ninth below: two below the baseline too.
      {"an FX design",
       7,
       2,
       {fixtures::glyph(65, {"#", "#", "#", "#", "#", "#", "#", "#", "#"}, 0, -2, 12)},
       0,
       0},
      // A PSF's assumed baseline has 4 rows below: the whole font moves up 2.
      {"four below",
       12,
       4,
       {fixtures::glyph(65, {"#"}, 0, -4, 8), fixtures::glyph(66, {"#"}, 0, 11, 8)},
       2,
       0},
      // Taller than 16 rows: it stays on the reader's baseline, and says what is lost.
      {"too tall",
       16,
       4,
       {fixtures::glyph(65, {"#"}, 0, -4, 8), fixtures::glyph(66, {"#"}, 0, 15, 8),
        fixtures::glyph(67, {"#"}, 0, 0, 8)},
       0,
       2},
  };
  for (const auto& c : cases) {
    formats::GlyphSet set;
    set.by_unicode = true;
    set.ascent = c.ascent;
    set.descent = c.descent;
    set.glyphs = c.glyphs;
    for (formats::Glyph& g : set.glyphs) g.unicode = {static_cast<char32_t>(g.code)};
    const formats::HexOutput out = formats::writeHex(set, kPc);
    EXPECT_EQ(out.clipped, c.clipped) << c.what;
    // A clipped font has lost dots, so only its count is checked. In the 20-row case the dots at
    // -4 and 15 fall outside -2 to 13 and the one at 0 stays, which gives 2.
    if (c.clipped != 0) continue;
    const formats::GlyphSet back = formats::readHex(out.bytes);
    ASSERT_EQ(back.glyphs.size(), set.glyphs.size()) << c.what;
    for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
      auto expected = dotsFromOrigin(set.glyphs[i]);
      // With four rows below the baseline, the dots at -4 and 11 are expected at -2 and 13, the
      // reader's lowest and highest rows.
      for (auto& [x, y] : expected) y += c.moved_up;
      EXPECT_EQ(dotsFromOrigin(back.glyphs[i]), expected) << c.what << " glyph " << i;
    }
  }
}

}  // namespace
