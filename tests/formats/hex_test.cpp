/*
 * Checks the .hex format in both directions around one sample text, kTwo. Reading it must give
 * glyphs with the right widths, baseline and dots, and writing those glyphs must give the same
 * text again apart from its line ends. Separate cases cover the messages for malformed lines and
 * the placing of a font whose baseline differs from the format's.
 */
#include "formats/hex.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/format_error.h"

namespace {

using fixtures::picture;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// The number of digits gives the width, as a glyph has 16 rows: 32 digits are 8 columns, 64 are
// 16. The carriage return and the blank line are there for the reader to pass over.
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
  // Each row of an 8-column picture takes 9 characters with its newline, so this skips four rows
  // and takes three: bytes 18, 24 and 24.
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
  // Messages are matched in part, so each case names just the words that tell its fault from the
  // others. A file that reads without an exception fails the test.
  for (const auto& c : cases) {
    try {
      formats::readHex(c.file);
      ADD_FAILURE() << "read: " << c.file;
    } catch (const formats::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(WriteHex, ReadsBackTheSameAndPlacesOtherFontsByTheirAscent) {
  const formats::GlyphSet set = formats::readHex(kTwo);
  const formats::HexOutput again = formats::writeHex(set, kPc);
  EXPECT_EQ(again.glyphs, 3);
  EXPECT_EQ(again.clipped, 0);
  std::string expected(kTwo);
  // The writer ends lines with a bare newline and leaves no blank ones, so the carriage return and
  // one newline go from the expected text.
  expected.erase(expected.find("\r\n\n"), 2);
  EXPECT_EQ(again.bytes, expected);

  // A font of 16 rows with a baseline of its own keeps every row; a taller one loses the
  // rows below the 16th, and a wide glyph takes 24 columns.
  formats::GlyphSet other;
  other.ascent = 12;
  other.descent = 4;
  // Both glyphs have their top edge at -3, which is row 12 + 3 = 15, the last one. The second
  // glyph's lower row would be row 16 and is clipped; its dot in column 20 is bit 3 of a 24-bit
  // row, hence 000008.
  other.glyphs = {fixtures::glyph(65, {"#"}, 0, -4, 8), fixtures::glyph(66, {"#", "#"}, 20, -5, 8)};
  const formats::HexOutput out = formats::writeHex(other, kPc);
  EXPECT_EQ(out.clipped, 1);
  EXPECT_EQ(out.bytes,
            "0041:000000000000000000000000000000"
            "80\n"
            "0042:" +
                std::string(15 * 6, '0') + "000008\n");
}

}  // namespace
