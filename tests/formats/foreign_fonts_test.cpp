#include "formats/foreign_fonts.h"

#include <gtest/gtest.h>

#include "fake_pc.h"
#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/editor_fonts.h"
#include "formats/gzip.h"
#include "formats/psf.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "pc/error.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"

namespace {

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// A PSF of 8x8 glyphs with a table: glyph 0 shows U+2554 (code 201), glyph 1 'A'.
std::string consoleFont() {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  set.glyphs = {fixtures::glyph(201,
                                {"########", "#.......", "#.######", "#.#.....", "#.#.....",
                                 "#.#.....", "#.#.....", "#.#....."},
                                0, -2, 8),
                fixtures::glyph(65, {"..##....", ".#..#...", "#....#.."}, 0, 3, 8)};
  return formats::writePsf2(set, kPc).bytes;
}

// "sideways-N" names the sideways layout of font type N, the others as the converter names them.
pc::FontLayout layoutNamed(std::string_view name) {
  constexpr std::string_view kSideways = "sideways-";
  if (name.substr(0, kSideways.size()) == kSideways) {
    return {pc::EditorLayout::kSideways, std::stoi(std::string(name.substr(kSideways.size())))};
  }
  return {*formats::layoutNamed(name)};
}

// An FX character's eight rows as '#' and '.', bit 7 the top.
std::string fxPicture(const normal::codec::Character& c) {
  std::string out;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < normal::codec::kColumns; ++x) {
      out += (c.columns[static_cast<std::size_t>(x)] >> (7 - y)) & 1 ? '#' : '.';
    }
    out += '\n';
  }
  return out;
}

class Import : public ::testing::Test {
 protected:
  std::optional<std::vector<pc::GlyphRecord>> convert(const std::string& bytes,
                                                      std::string_view layout) {
    return fonts.import(bytes, layoutNamed(layout));
  }
  formats::ForeignFonts fonts;
};

TEST_F(Import, OnlyAForeignFontsFirstBytesAreWorthReadingWhole) {
  const struct {
    std::string head;
    bool may;
  } cases[] = {
      {"STARTFONT 2.1\nFO", true},
      {std::string("\x36\x04\x02\x08", 4), true},
      {"\x72\xB5\x4A\x86", true},
      {std::string("\x1F\x8B\x08\x00", 4), true},
      {std::string("\x1b&\0AA", 5), false},
      {std::string("\x1bx\x01", 3), false},
      {"STARTFON", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fonts.mayRead(c.head), c.may) << c.head;
}

TEST_F(Import, ConsoleFontsBecomeTheLayoutsCharacters) {
  for (const std::string& bytes : {consoleFont(), formats::gzip(consoleFont())}) {
    const auto fx = convert(bytes, "fx");
    ASSERT_TRUE(fx);
    const normal::codec::Decoded d = normal::codec::fromRecords(*fx);
    EXPECT_FALSE(d.error);
    // Code order, as the editor keeps it after a save. The PSF's square pixels widened to the
    // FX's narrower columns, 8 to 11 for the box drawing's full width, every other dot of a
    // run in the same columns of each row; the font's baseline on the editor's shifts the
    // character down a dot.
    ASSERT_EQ(d.characters.size(), 2u);
    EXPECT_EQ(d.characters[0].code, 65);
    EXPECT_EQ(d.characters[1].code, 201);
    EXPECT_EQ(d.characters[1].attribute, 11);
    EXPECT_EQ(fxPicture(d.characters[1]),
              "#.#.#.#.#.#\n"
              "#..........\n"
              "#...#.#.#.#\n"
              "#..#.......\n"
              "#..#.......\n"
              "#..#.......\n"
              "#..#.......\n"
              "#..#.......\n");
    // The PSF's cell reaches below the baseline: A too is shifted, its top row row 1.
    EXPECT_EQ(d.characters[0].attribute, 11);
    EXPECT_EQ(fxPicture(d.characters[0]).substr(0, 36),
              "....#.#....\n"
              "..#....#...\n"
              "#.......#..\n");
  }
  // Each layout's record: the LQ spacing with a triplet a column, a sideways type's columns, the
  // two passes' 48 columns.
  const auto lq = convert(consoleFont(), "lq-proportional");
  ASSERT_TRUE(lq);
  ASSERT_EQ(lq->size(), 2u);
  EXPECT_EQ((*lq)[0].columns.size(), 3u * static_cast<std::size_t>((*lq)[0].width));
  EXPECT_GT((*lq)[0].width, 0);
  for (const auto& [layout, columns] :
       {std::pair{"sideways-7", 17u}, std::pair{"sideways-1", 11u}, std::pair{"two-pass", 48u}}) {
    SCOPED_TRACE(layout);
    const auto records = convert(consoleFont(), layout);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[1].code, 201);
    EXPECT_EQ((*records)[1].columns.size(), columns);
  }
}

TEST_F(Import, BdfByItsFirstWord) {
  formats::GlyphSet set;
  set.ascent = 8;
  set.glyphs = {fixtures::glyph(66, {"#"}, 0, 6, 5)};
  const auto pro = convert(formats::writeBdf(set, kPc), "proprinter");
  ASSERT_TRUE(pro);
  const normal::codec::Decoded d = normal::codec::fromRecords(*pro);
  ASSERT_EQ(d.characters.size(), 1u);
  EXPECT_EQ(d.characters[0].code, 66);
  EXPECT_EQ(d.characters[0].columns[0], 0x80);
}

TEST_F(Import, EachLayoutsOwnFilesAreLeftToTheEditor) {
  // Each editor's own file, beginning with bytes that look like a foreign font's.
  const std::string fx = normal::codec::encodeFx(std::vector<normal::codec::Character>(2), {});
  const std::string lq = lq::codec::encode(std::vector<lq::codec::Character>(1), {});
  const struct {
    std::string_view layout;
    std::string file;
  } cases[] = {
      {"fx", "STARTFONT 2.1\n" + fx},
      {"proprinter", std::string("\x36\x04\x02\x08", 4) + fx},
      {"two-pass", "STARTFONT" + twopass::codec::encode({}).substr(9)},
      {"two-pass", std::string("\x1F\x8B", 2) + twopass::codec::encode({}).substr(2)},
      {"sideways-1",
       std::string("\x36\x04\x00\x02", 4) + sideways::codec::encode({}, 11).substr(4)},
      {"sideways-6", "STARTFONT" + sideways::codec::encode({}, 17).substr(9)},
      {"lq", std::string("\x72\xB5\x4A\x86", 4) + lq},
      {"lq-draft", "STARTFONT\n" + lq},
      {"fx", fx},
      {"lq", lq},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(convert(c.file, c.layout)) << c.layout << " " << c.file.substr(0, 9);
  }
  EXPECT_FALSE(convert(consoleFont(), "sideways-9"));
}

TEST_F(Import, DamagedForeignFontsAreAnError) {
  const std::string psf = consoleFont();
  const std::string cases[] = {psf.substr(0, 100), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\n",
                               formats::gzip(psf).substr(0, 40)};
  for (const std::string& bytes : cases) {
    try {
      convert(bytes, "fx");
      ADD_FAILURE() << "no error for " << bytes.substr(0, 9);
    } catch (const pc::Error& e) {
      EXPECT_EQ(e.number(), 62);
    }
  }
  // A font with no glyph the layout can hold.
  formats::GlyphSet set;
  set.glyphs = {fixtures::glyph(200, {"#"}, 0, 0, 1)};
  EXPECT_THROW(convert(formats::writeBdf(set, kPc), "proprinter"), pc::Error);
}

}  // namespace
