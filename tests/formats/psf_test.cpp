/*
 * Checks the reading and writing of PSF fonts and the gzip packing around them, on fonts built in
 * memory. Two builders lay out a PSF1 and a PSF2 byte by byte; the reader cases parse these, or
 * copies with bytes cut or changed at fixed offsets, so a builder whose layout changes moves what
 * those offsets hit. The writer cases run the other way: a glyph set is written and mostly read
 * back through the reader, so a mistake in the reader can fail them too. The last case holds the
 * conversion to its bound on output size.
 */
#include "formats/psf.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/limits.h"

namespace {

using fixtures::picture;

void le32(std::string& out, std::uint32_t v) {
  // Low byte first whatever the machine's own order: 32 goes out as 20 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A PSF1 of 256 glyphs two rows high: glyph n's rows are n and 255 - n. Its table gives glyph
// 1 the characters U+263A and U+0041 and a sequence, every other glyph nothing.
std::string psf1() {
  std::string b = {0x36, 0x04, 0x02, 0x02};
  for (int n = 0; n < 256; ++n) {
    b += static_cast<char>(n);
    b += static_cast<char>(255 - n);
  }
  for (int n = 0; n < 256; ++n) {
    // The length is given because the bytes hold zeros, at which a plain literal would end. Each
    // unit is two bytes, low first: 263A, 0041, then FFFE opening the sequence 0041 0301; the FFFF
    // added below closes the entry.
    if (n == 1) b += std::string("\x3A\x26\x41\x00\xFE\xFF\x41\x00\x01\x03", 10);
    b += "\xFF\xFF";
  }
  return b;
}

// A PSF2 of 3 glyphs 10 wide and 2 high, with a table: U+00E9 and the sequence e + U+0301 for
// glyph 0, U+2554 for glyph 2.
std::string psf2() {
  // Eight fields of four bytes make the 32-byte header, so the glyphs start at 32, 36 and 40 and
  // the table at 44. A row of 10 dots takes two bytes, hence 4 bytes a glyph at height 2. The
  // tests below rely on these offsets.
  std::string b = "\x72\xB5\x4A\x86";
  le32(b, 0);
  le32(b, 32);
  le32(b, 1);
  le32(b, 3);
  le32(b, 4);
  le32(b, 2);
  le32(b, 10);
  b += std::string("\xC0\x40\x3F\xC0", 4);  // ##.......#  / ..########
  b += std::string(4, '\0');
  b += std::string("\xFF\xC0\x80\x40", 4);  // ##########  / #........#
  // FE opens the sequence and FF ends the glyph's entry; neither byte can occur in UTF-8, so they
  // cannot be mistaken for part of a character.
  b += std::string("\xC3\xA9\xFE\x65\xCC\x81\xFF", 7);
  b += "\xFF";
  b += std::string("\xE2\x95\x94\xFF", 4);
  return b;
}

TEST(ReadPsf, Psf1GlyphsAndTheirCharacters) {
  const formats::GlyphSet set = formats::readPsf(psf1());
  EXPECT_TRUE(set.by_unicode);
  ASSERT_EQ(set.glyphs.size(), 256u);
  EXPECT_EQ(set.glyphs[200].bitmap.width(), 8);
  EXPECT_EQ(set.glyphs[200].bitmap.row(0)[0], 200);
  EXPECT_EQ(set.glyphs[200].bitmap.row(1)[0], 55);
  // The A comes from its own entry before the sequence; the sequence's A and U+0301 add nothing to
  // the list.
  EXPECT_EQ(set.glyphs[1].unicode, (std::vector<char32_t>{U'\u263A', U'A'}));
  EXPECT_TRUE(set.glyphs[2].unicode.empty());
  EXPECT_EQ(set.ascent + set.descent, 2);
}

TEST(ReadPsf, Psf2WideGlyphsAndUtf8TableWithoutTheSequences) {
  const formats::GlyphSet set = formats::readPsf(psf2());
  ASSERT_EQ(set.glyphs.size(), 3u);
  EXPECT_EQ(picture(set.glyphs[0].bitmap), "##.......#\n..########\n");
  EXPECT_EQ(picture(set.glyphs[2].bitmap), "##########\n#........#\n");
  EXPECT_EQ(set.glyphs[0].unicode, std::vector<char32_t>{U'\u00E9'});
  EXPECT_TRUE(set.glyphs[1].unicode.empty());
  EXPECT_EQ(set.glyphs[2].unicode, std::vector<char32_t>{U'\u2554'});
  EXPECT_EQ(set.glyphs[2].advance, 10);
}

TEST(ReadPsf, DamagedFilesAreRefused) {
  const std::string one = psf1();
  const std::string two = psf2();
  std::string bad_size = two;
  // Offset 20 is the sixth header field, after five of four bytes each.
  bad_size[20] = 5;  // bytes a glyph: not height x row bytes
  std::string bad_utf8 = two;
  // The lead byte E2 of glyph 2's character becomes a continuation byte with nothing before it to
  // continue.
  bad_utf8[two.size() - 4] = '\x95';
  std::string surrogate = one;  // glyph 1's first character, U+D83A
  surrogate[4 + 512 + 1] = '\xD8';
  // The cuts fall in different parts. For PSF1, 3 bytes break the header, 100 end among the rows
  // (4 to 515), and one byte less halves the last FFFF. For PSF2, 31 is a byte short of the
  // header, 40 leaves two glyphs of three, and two bytes less stop inside E2 95 94.
  const std::string cases[] = {one.substr(0, 3),  one.substr(0, 100), one.substr(0, one.size() - 1),
                               two.substr(0, 31), two.substr(0, 40),  two.substr(0, two.size() - 2),
                               bad_size,          bad_utf8,           surrogate};
  for (const std::string& c : cases) {
    EXPECT_THROW(formats::readPsf(c), formats::FormatError) << c.size();
  }
}

TEST(ReadPsf, BitsPastTheWidthAreNotDots) {
  std::string two = psf2();
  two[33] = '\xFF';  // glyph 0's first row: ##.......# and six bits of padding
  const formats::GlyphSet set = formats::readPsf(two);
  EXPECT_EQ(picture(set.glyphs[0].bitmap), "##......##\n..########\n");
  // Of the second byte FF only the top two bits, columns 8 and 9, lie within the width of 10; the
  // other six must be cleared in the stored row, not just left out of the picture.
  EXPECT_EQ(set.glyphs[0].bitmap.row(0)[1], 0xC0);
}

TEST(ReadPsf, TheTableTakesOnlyTheShortestUtf8OfACharacter) {
  const std::string two = psf2();
  const std::size_t at = two.size() - 4;  // glyph 2's entry, E2 95 94 (U+2554)
  const struct {
    std::string_view name, bytes;
    bool read;
  } cases[] = {
      {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", true},
      {"two bytes for A", "\xC1\x81", false},
      {"three bytes for A", "\xE0\x81\x81", false},
      {"four bytes for U+2554", "\xF0\x82\x95\x94", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a five-byte form", "\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = two;
    // Only the character's three bytes are replaced. The closing FF stays, so a refusal comes from
    // the character and not from an unfinished entry.
    file.replace(at, 3, c.bytes);
    if (c.read) {
      EXPECT_EQ(formats::readPsf(file).glyphs[2].unicode, std::vector<char32_t>{U'\U0010FFFF'});
    } else {
      EXPECT_THROW(formats::readPsf(file), formats::FormatError);
    }
  }
}

TEST(WritePsf, AFontByUnicodeKeepsEveryGlyphAndItsCharacters) {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  set.by_unicode = true;
  for (int i = 0; i < 700; ++i) {
    formats::Glyph g = fixtures::glyph(i, {"#.......", "........"}, 0, 0, 8);
    // The dots repeat every 64 glyphs, so the characters, unique to each glyph, are what show a
    // change of order.
    g.bitmap.set(i % 8, 1);
    g.bitmap.set(i / 8 % 8, 0);
    g.unicode = {static_cast<char32_t>(0x400 + i)};
    // Every seventh glyph has a second character past U+FFFF, which takes four bytes in UTF-8
    // where the first takes two.
    if (i % 7 == 0) g.unicode.push_back(static_cast<char32_t>(0x10000 + i));
    set.glyphs.push_back(g);
  }
  const formats::PsfOutput out =
      formats::writePsf2(set, formats::CodePage(formats::CodePage::Kind::kCp437));
  EXPECT_EQ(out.glyphs, 700);
  const formats::GlyphSet back = formats::readPsf(out.bytes);
  ASSERT_EQ(back.glyphs.size(), 700u);
  for (std::size_t i = 0; i < 700; ++i) {
    EXPECT_EQ(back.glyphs[i].unicode, set.glyphs[i].unicode) << i;
    const formats::Placed p = formats::inCell(set.glyphs[i], back.cell());
    EXPECT_EQ(picture(back.glyphs[i].bitmap), picture(p.matrix)) << i;
  }
}

TEST(WritePsf, Psf2ReadsBackWithEachCodesCharacter) {
  formats::GlyphSet set;
  set.ascent = 7;
  set.descent = 2;
  // The fourth argument is the height of the lowest row over the baseline: -1 puts the second row
  // of 65 just under it, and 6 puts the dot of 201 in the top row of an ascent of 7.
  set.glyphs = {fixtures::glyph(65, {"#.........#", "###########"}, 0, -1, 11),
                fixtures::glyph(201, {"#"}, 0, 6, 1)};
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::PsfOutput out = formats::writePsf2(set, page);
  EXPECT_EQ(out.clipped, 0);
  const formats::GlyphSet back = formats::readPsf(out.bytes);
  // Without by_unicode the glyphs are placed by code, one for each of the page's 256, though the
  // set has only two.
  ASSERT_EQ(back.glyphs.size(), 256u);
  EXPECT_EQ(back.glyphs[65].bitmap.width(), 11);
  EXPECT_EQ(back.glyphs[65].bitmap.height(), 9);
  EXPECT_EQ(picture(back.glyphs[65].bitmap),
            "...........\n...........\n...........\n...........\n...........\n"
            "...........\n#.........#\n###########\n...........\n");
  // Eleven columns and the line break: the first row alone.
  EXPECT_EQ(picture(back.glyphs[201].bitmap).substr(0, 12), "#..........\n");
  EXPECT_EQ(back.glyphs[201].unicode, std::vector<char32_t>{U'\u2554'});
  // Codes the font lacks are blank and claim no character.
  EXPECT_TRUE(back.glyphs[66].unicode.empty());
  EXPECT_TRUE(back.glyphs[66].bitmap.blank());
}

TEST(WritePsf, Psf1IsEightWideAndCountsTheGlyphsItClips) {
  formats::GlyphSet set;
  set.ascent = 2;
  set.glyphs = {fixtures::glyph(65, {"#......#", "########"}, 0, 0, 8),
                fixtures::glyph(66, {"#.......#"}, 0, 0, 9)};
  const formats::PsfOutput out =
      formats::writePsf1(set, formats::CodePage(formats::CodePage::Kind::kLatin1));
  EXPECT_EQ(out.clipped, 1);
  ASSERT_EQ(out.bytes.substr(0, 4), std::string("\x36\x04\x02\x02", 4));
  const formats::GlyphSet back = formats::readPsf(out.bytes);
  EXPECT_EQ(picture(back.glyphs[65].bitmap), "#......#\n########\n");
  // The ninth column's dot is lost and the glyph counted as clipped; its single row sits on the
  // baseline, the lower of the two.
  EXPECT_EQ(picture(back.glyphs[66].bitmap), "........\n#.......\n");
  EXPECT_EQ(back.glyphs[66].unicode, std::vector<char32_t>{U'B'});
}

TEST(Gzip, RoundTripAndDamage) {
  const std::string font = psf1();
  const std::string packed = formats::gzip(font);
  EXPECT_TRUE(formats::isGzip(packed));
  EXPECT_LT(packed.size(), font.size());
  EXPECT_EQ(formats::gunzip(packed, 1 << 20), font);
  // With the last argument set, the limit cuts the output short; without it, as in the next check,
  // passing the limit is an error.
  EXPECT_EQ(formats::gunzip(packed, 4, true), font.substr(0, 4));
  EXPECT_THROW(formats::gunzip(packed, 100), formats::FormatError);
  EXPECT_THROW(formats::gunzip(packed.substr(0, packed.size() / 2), 1 << 20), formats::FormatError);
  std::string broken = packed;
  // Past gzip's fixed ten-byte header. The exclusive or changes the byte whatever its value was.
  broken[12] = static_cast<char>(broken[12] ^ 0x55);
  EXPECT_THROW(formats::gunzip(broken, 1 << 20), formats::FormatError);
}

}  // namespace

namespace {

// Glyphs far apart make a cell that holds them all, and every glyph a whole cell: the
// conversion says how large the file would be before writing it, unless asked.
TEST(WritePsf, AFileLargerThanTheBoundIsRefusedUnlessAsked) {
  formats::Source source;
  formats::GlyphSet& set = source.repertoire;
  set.by_unicode = true;
  // The remainders by 2 and by 3 together put glyphs at all four corners: 0 at (-200, -200), 1 at
  // (200, 200), 2 at (-200, 200) and 3 at (200, -200).
  for (int i = 0; i < 9000; ++i) {
    set.glyphs.push_back(
        fixtures::glyph(i, {"#"}, i % 2 == 0 ? -200 : 200, i % 3 == 0 ? -200 : 200, 8));
    set.glyphs.back().unicode = {static_cast<char32_t>(0x4E00 + i)};
  }
  EXPECT_GT(formats::psf2Size(set), formats::kLargestOutput);
  formats::Target psf;
  psf.format = formats::Format::kPsf;
  // Caught by hand because the message is checked as well. Its figure follows from 256 rows of 32
  // bytes, 8192 bytes a glyph: 9000 of them come to 70.3 MiB, given as 71.
  try {
    formats::writeFont(source, psf, formats::CodePage(formats::CodePage::Kind::kCp437));
    ADD_FAILURE() << "written";
  } catch (const formats::FormatError& e) {
    EXPECT_STREQ(e.what(),
                 "the PSF would be 71 MiB: its cell of 256 by 256 dots holds every glyph where "
                 "it lies, and each of the 9000 glyphs takes a whole cell; give --allow-large to "
                 "write it anyway");
  }
  // A font that fits is not held to it.
  set.glyphs.resize(1);
  // The set is a reference into the source, so cutting it to one glyph changed what is written
  // here.
  EXPECT_EQ(
      formats::writeFont(source, psf, formats::CodePage(formats::CodePage::Kind::kCp437)).glyphs,
      1);
}

}  // namespace
