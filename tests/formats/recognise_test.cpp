/*
 * Pins down when bytes count as a foreign font and when they are left to the editors' own readers.
 * The tests build sound files with the writers and codecs, then alter them with withStart, cut and
 * flipByte, which work on copies and leave the source intact for the next case. Where readForeign
 * finds no format it must still leave a reason. readFont then has to take the editors' files and
 * throw that same reason for the damaged foreign ones.
 */
#include "formats/recognise.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/hex.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"

namespace {

using formats::Foreign;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

formats::GlyphSet twoGlyphs() {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  set.glyphs = {fixtures::glyph(65, {"..##....", ".#..#...", "#....#..", "######.."}, 0, 0, 8),
                fixtures::glyph(201, {"########", "#......."}, 0, 2, 8)};
  return set;
}

// Overwrites the beginning and keeps the length, provided start is not longer than the file.
std::string withStart(std::string file, std::string_view start) {
  file.replace(0, start.size(), start);
  return file;
}

// A keep beyond the size would pad with zero bytes instead of cutting, so it must stay below the
// size.
std::string cut(std::string s, std::size_t keep) {
  s.resize(keep);
  return s;
}

// The XOR flips one bit, so the byte is sure to change whatever it held. The index must lie inside
// the string.
std::string flipByte(std::string s, std::size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x40);
  return s;
}

TEST(RecogniseForeign, OwnFilesBeginningWithForeignMagicAreNotForeign) {
  const std::string two = twopass::codec::encode({});
  const std::string tiny = sideways::codec::encode({}, 11);
  // The PCF magic below is split after 01 because a hex escape runs on through hex digits and
  // would swallow the f and c of fcp.
  const struct {
    std::string_view name;
    std::string file;
  } cases[] = {
      {"STARTFONT", withStart(two, "STARTFONT 2.1\n")},
      {"gzip", withStart(two, "\x1F\x8B\x08")},
      {"PNG", withStart(two, "\x89PNG\r\n\x1A\n")},
      {"PSF1", withStart(tiny, "\x36\x04\x00\x02")},
      {"PSF2", withStart(sideways::codec::encode({}, 15), "\x72\xB5\x4A\x86")},
      {"PCF", withStart(two, std::string("\x01"
                                         "fcp\x02\x00\x00\x00",
                                         8))},
      {".hex", withStart(two, "0041:00001818")},
      {"TrueType", withStart(two, std::string("\x00\x01\x00\x00\x00\x05", 6))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const formats::ForeignRead r = formats::readForeign(c.file);
    EXPECT_FALSE(r.format);
    EXPECT_FALSE(r.why.empty());  // it began like one: the reason is kept for the message
    // ... and the editor's own reading takes it.
    EXPECT_TRUE(formats::readFont(c.file, {}).editor);
  }
}

TEST(RecogniseForeign, SoundForeignFontsAreTheirFormat) {
  const formats::GlyphSet set = twoGlyphs();
  const std::string bdf = formats::writeBdf(set, kPc);
  const std::string psf = formats::writePsf2(set, kPc).bytes;
  const struct {
    std::string_view name;
    std::string file;
    Foreign format;
    bool gzip;
  } cases[] = {
      {"BDF", bdf, Foreign::kBdf, false},
      {"PSF2", psf, Foreign::kPsf2, false},
      {"PSF1", formats::writePsf1(set, kPc).bytes, Foreign::kPsf1, false},
      {"gzip'd PSF2", formats::gzip(psf), Foreign::kPsf2, true},
      {"gzip'd BDF", formats::gzip(bdf), Foreign::kBdf, true},
      {".hex", formats::writeHex(set, kPc).bytes, Foreign::kHex, false},
      {"PNG", formats::writePngSheet(set), Foreign::kPng, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = formats::recogniseForeign(c.file);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format, c.format);
    // Packing is reported beside the format, so a gzip'd PSF2 is still kPsf2.
    EXPECT_EQ(r->gzip, c.gzip);
  }
}

TEST(RecogniseForeign, DamagedForeignFontsAreNotAndSayWhy) {
  const formats::GlyphSet set = twoGlyphs();
  const std::string bdf = formats::writeBdf(set, kPc);
  const std::string psf = formats::writePsf2(set, kPc).bytes;
  const std::string png = formats::writePngSheet(set);
  std::string bad_chars = bdf;
  bad_chars.replace(bad_chars.find("CHARS 2"), 7, "CHARS 3");
  // Takes out only the first closing line, 8 bytes with its newline, so that glyph's BITMAP runs
  // into the next glyph.
  std::string no_endchar = bdf;
  no_endchar.erase(no_endchar.find("ENDCHAR\n"), 8);
  // Cutting the PSF2 at 100 leaves 68 glyph bytes after the 32-byte header. Byte 20 of a PNG is
  // the first of IHDR's height, after 8 bytes of signature, 8 of length and type and 4 of width,
  // so the chunk's check sum covers it. The PCF table claims 16 bytes at offset 255 in a file of
  // 24.
  const struct {
    std::string_view name;
    std::string file;
    std::string_view why;
  } cases[] = {
      {"BDF without ENDFONT", cut(bdf, bdf.size() - 8), "STARTFONT without ENDFONT"},
      {"BDF with the wrong CHARS", bad_chars, "CHARS 3 but 2 glyphs"},
      {"BDF glyph without ENDCHAR", no_endchar, "BITMAP without ENDCHAR"},
      {"PSF2 cut in its glyphs", cut(psf, 100), "PSF glyphs cut short"},
      {"PSF2 with bytes after its table", psf + "extra", "5 bytes longer"},
      {"PSF2 header cut", cut(psf, 20), "PSF2 header cut short"},
      {"gzip cut short", cut(formats::gzip(psf), 30), "the gzip stream ends early"},
      {"PNG with a chunk's check sum wrong", flipByte(png, 20), "fails its check sum"},
      {"PNG cut short", cut(png, png.size() - 6), "PNG chunk cut short"},
      {".hex with a short row", "0041:0000\n", ".hex line 1: the dots are not 16 rows"},
      {"PCF with its tables outside",
       std::string("\x01"
                   "fcp\x01\x00\x00\x00",
                   8) +
           std::string("\x04\x00\x00\x00\x00\x00\x00\x00"
                       "\x10\x00\x00\x00\xFF\x00\x00\x00",
                       16),
       "PCF table 1 lies outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const formats::ForeignRead r = formats::readForeign(c.file);
    EXPECT_FALSE(r.format);
    EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
    // Nor is it an editor's file: the reason reaches the user.
    try {
      formats::readFont(c.file, {});
      // Reached only if readFont accepts the file, which would otherwise pass unnoticed because no
      // exception leads to the catch.
      ADD_FAILURE() << "read";
    } catch (const formats::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

}  // namespace
