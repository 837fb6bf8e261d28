#include "formats/foreign_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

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

using Kind = pc::ImportResult::Kind;

class Import : public ::testing::Test {
 protected:
  pc::ImportResult convert(const std::string& bytes, std::string_view layout) {
    return fonts.importBytes(bytes, layoutNamed(layout));
  }
  // The records of a file that must import.
  std::vector<pc::GlyphRecord> records(const std::string& bytes, std::string_view layout) {
    const pc::ImportResult r = convert(bytes, layout);
    EXPECT_EQ(r.kind, Kind::kImported) << r.why;
    return r.font.records;
  }
  formats::ForeignFonts fonts;
};

TEST_F(Import, AnyForeignFormatsFirstBytesAreWorthReadingWhole) {
  const struct {
    std::string head;
    bool may;
  } cases[] = {
      {"STARTFONT 2.1\nFO", true},
      {std::string("\x36\x04\x02\x08", 4), true},
      {"\x72\xB5\x4A\x86", true},
      {std::string("\x1F\x8B\x08\x00", 4), true},
      {"\x01"
       "fcp",
       true},
      {"\x89PNG\r\n\x1a\n", true},
      {std::string("\0\1\0\0\0\x0c", 6), true},
      {"0041:0000000000", true},
      {std::string("\x1b&\0AA", 5), false},
      {std::string("\x1bx\x01", 3), false},
      {"STARTFON", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fonts.mayRead(c.head), c.may) << c.head;
}

TEST_F(Import, ConsoleFontsBecomeTheLayoutsCharacters) {
  for (const std::string& bytes : {consoleFont(), formats::gzip(consoleFont())}) {
    const normal::codec::Decoded d = normal::codec::fromRecords(records(bytes, "fx"));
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
  const auto lq = records(consoleFont(), "lq-proportional");
  ASSERT_EQ(lq.size(), 2u);
  EXPECT_EQ(lq[0].columns.size(), 3u * static_cast<std::size_t>(lq[0].width));
  EXPECT_GT(lq[0].width, 0);
  for (const auto& [layout, columns] :
       {std::pair{"sideways-7", 17u}, std::pair{"sideways-1", 11u}, std::pair{"two-pass", 48u}}) {
    SCOPED_TRACE(layout);
    const auto got = records(consoleFont(), layout);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].code, 201);
    EXPECT_EQ(got[1].columns.size(), columns);
  }
}

TEST_F(Import, TheReportCountsWhatTheLayoutLeftOut) {
  // Taller than the FX matrix: drawn smaller, nothing clipped; a code the PC's page has no
  // place for: left out.
  formats::GlyphSet set;
  set.ascent = 12;
  set.glyphs = {
      fixtures::glyph(66, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}, 0, 0, 5),
      fixtures::glyph(67, {"#"}, 0, 11, 5)};
  set.by_unicode = true;
  set.glyphs[0].unicode = {U'B'};
  set.glyphs[1].unicode = {U'\u4E00'};
  const pc::ImportResult r = convert(formats::writeBdf(set, kPc), "fx");
  ASSERT_EQ(r.kind, Kind::kImported) << r.why;
  EXPECT_EQ(r.font.records.size(), 1u);
  EXPECT_EQ(r.font.clipped, 0);
  EXPECT_EQ(r.font.out_of_range, 1);
  EXPECT_GT(r.font.missing, 200);
}

TEST_F(Import, ProportionalCharactersHaveNoSpacesOfTheirOwn) {
  // A glyph one dot in from its origin and two short of its advance, in square pixels: the
  // LQ's letter-quality columns are half as wide, so every width comes out doubled.
  formats::GlyphSet set;
  set.ascent = 8;
  set.glyphs = {fixtures::glyph(72, {"#...#", "#####", "#...#"}, 1, 4, 8)};
  const std::string bdf = formats::writeBdf(set, kPc);
  const struct {
    std::string_view layout;
    int left, width, right;
  } cases[] = {{"lq-proportional", 0, 16, 0}, {"lq", 2, 10, 4}};
  for (const auto& c : cases) {
    const auto got = records(bdf, c.layout);
    ASSERT_EQ(got.size(), 1u) << c.layout;
    EXPECT_EQ(got[0].left, c.left) << c.layout;
    EXPECT_EQ(got[0].width, c.width) << c.layout;
    EXPECT_EQ(got[0].right, c.right) << c.layout;
  }
}

TEST_F(Import, BdfByItsFirstWord) {
  formats::GlyphSet set;
  set.ascent = 8;
  set.glyphs = {fixtures::glyph(66, {"#"}, 0, 6, 5)};
  const normal::codec::Decoded d =
      normal::codec::fromRecords(records(formats::writeBdf(set, kPc), "proprinter"));
  ASSERT_EQ(d.characters.size(), 1u);
  EXPECT_EQ(d.characters[0].code, 66);
  EXPECT_EQ(d.characters[0].columns[0], 0x80);
}

TEST_F(Import, OwnFilesThatBeginLikeAForeignFontAreTheEditors) {
  const std::string fx = normal::codec::encodeFx(std::vector<normal::codec::Character>(2), {});
  const std::string lq = lq::codec::encode(std::vector<lq::codec::Character>(1), {});
  // A sideways entry whose first two columns are 54 (rows 2, 3, 5, 6) and 4 (row 5): the PSF1
  // magic.
  sideways::codec::Font psf_start{};
  psf_start[0][0] = 0x36;
  psf_start[0][1] = 0x04;
  const std::string large = sideways::codec::encode(psf_start, 15);
  const struct {
    std::string_view layout;
    std::string file;
  } cases[] = {
      {"fx", "STARTFONT 2.1\n" + fx},
      {"proprinter", std::string("\x36\x04\x02\x08", 4) + fx},
      {"two-pass", "STARTFONT" + twopass::codec::encode({}).substr(9)},
      {"two-pass", std::string("\x1F\x8B", 2) + twopass::codec::encode({}).substr(2)},
      // A short two-pass file: its own reading gives read error 5.
      {"two-pass", "STARTFONT" + std::string(100, '\0')},
      {"sideways-1",
       std::string("\x36\x04\x00\x02", 4) + sideways::codec::encode({}, 11).substr(4)},
      {"sideways-6", "STARTFONT" + sideways::codec::encode({}, 17).substr(9)},
      // A LARGE font loaded under VERY LARGE, and a short file: no length of their own.
      {"sideways-6", large},
      {"sideways-5", large.substr(0, 40)},
      {"sideways-3", "STARTFONT" + std::string(7, '\0')},
      {"lq", std::string("\x72\xB5\x4A\x86", 4) + lq},
      {"lq-draft", "STARTFONT\n" + lq},
      {"fx", fx},
      {"lq", lq},
  };
  for (const auto& c : cases) {
    const pc::ImportResult r = convert(c.file, c.layout);
    EXPECT_EQ(r.kind, Kind::kOwn) << c.layout << " " << c.file.substr(0, 9);
    EXPECT_TRUE(r.font.records.empty());
  }
  EXPECT_EQ(convert(consoleFont(), "sideways-9").kind, Kind::kOwn);
}

TEST_F(Import, DamagedForeignFontsAreLeftToTheEditorWithWhy) {
  const std::string psf = consoleFont();
  const std::string cases[] = {psf.substr(0, 100), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\n",
                               formats::gzip(psf).substr(0, 40), psf + "trailing"};
  for (const std::string& bytes : cases) {
    const pc::ImportResult r = convert(bytes, "fx");
    EXPECT_EQ(r.kind, Kind::kOwn) << bytes.substr(0, 9);
    EXPECT_FALSE(r.why.empty()) << bytes.substr(0, 9);
  }
  // A sound font with no glyph the layout can hold is no editor file: it is refused.
  formats::GlyphSet set;
  set.glyphs = {fixtures::glyph(200, {"#"}, 0, 0, 1)};
  const pc::ImportResult none = convert(formats::writeBdf(set, kPc), "proprinter");
  EXPECT_EQ(none.kind, Kind::kRefused);
  EXPECT_NE(none.why.find("BDF"), std::string::npos) << none.why;
}

TEST_F(Import, TheFuzzersHostileSeedsAreNeverImported) {
  // Own files that begin like foreign fonts, and foreign fonts damaged on purpose.
  const std::filesystem::path seeds = FUZZ_SEEDS_DIR;
  int files = 0;
  for (const char* folder : {"import", "bdf", "psf", "pcf", "hex", "png"}) {
    for (const auto& entry : std::filesystem::directory_iterator(seeds / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("own-", 0) != 0 && name.rfind("hostile-", 0) != 0) continue;
      ++files;
      const std::string bytes = fixtures::readFile(entry.path().string());
      for (const std::string_view layout : {"fx", "two-pass", "sideways-5", "sideways-6", "lq"}) {
        const pc::ImportResult r = convert(bytes, layout);
        EXPECT_EQ(r.kind, Kind::kOwn) << name << " in " << layout;
        // Each begins like a foreign font, so each says why it is not one.
        EXPECT_FALSE(r.why.empty()) << name;
      }
    }
  }
  EXPECT_GE(files, 10);  // the seeds were found
}

// Reads a string byte by byte, as an editor's input file does, counting what it gave.
// A file may say a length of its own, as a host file does before it is read.
class StringFile : public pc::InputFile {
 public:
  explicit StringFile(std::string bytes, std::optional<std::uint64_t> size = {})
      : bytes_(std::move(bytes)), size_(size) {}
  std::optional<std::uint8_t> next() override {
    if (pos_ == bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::optional<std::uint64_t> size() const override { return size_; }
  std::size_t given() const { return pos_; }

 private:
  std::string bytes_;
  std::optional<std::uint64_t> size_;
  std::size_t pos_ = 0;
};

// Counts the checks and stops at the given one.
class CountingConsole : public pc::Console {
 public:
  std::optional<pc::Key> readKey(int) override { return std::nullopt; }
  void checkInterrupt() override {
    if (++checks == break_at) throw pc::Break();
  }
  int checks = 0;
  int break_at = -1;
};

TEST_F(Import, AFileIsReadWithinTheBoundAndCanBeStopped) {
  // Past the bound: read no further than it, then the editor's own however it begins.
  StringFile big("STARTFONT 2.1\n" + std::string(formats::kLargestFontFile, 'x'));
  CountingConsole console;
  const pc::ImportResult r = fonts.import(big, layoutNamed("fx"), console);
  EXPECT_EQ(r.kind, Kind::kOwn);
  EXPECT_NE(r.why.find("MiB"), std::string::npos) << r.why;
  EXPECT_LE(big.given(), formats::kLargestFontFile + formats::kStopCheckBytes);
  EXPECT_GT(console.checks, 1000);
  // A file that says it is past the bound is not read at all.
  StringFile huge("STARTFONT 2.1\n", std::uint64_t{3} << 30);
  const pc::ImportResult at_once = fonts.import(huge, layoutNamed("two-pass"), console);
  EXPECT_EQ(at_once.kind, Kind::kOwn);
  EXPECT_NE(at_once.why.find("MiB"), std::string::npos) << at_once.why;
  EXPECT_EQ(huge.given(), 0u);
  // Ctrl-C while it is read.
  StringFile again("STARTFONT 2.1\n" + std::string(1 << 20, 'x'));
  console.checks = 0;
  console.break_at = 3;
  EXPECT_THROW(fonts.import(again, layoutNamed("fx"), console), pc::Break);
  EXPECT_LT(again.given(), std::size_t{1} << 20);
  // A sound font through the file.
  StringFile psf(consoleFont());
  EXPECT_EQ(fonts.import(psf, layoutNamed("lq"), console).kind, Kind::kImported);
}

}  // namespace
