// Hostile input: files of any size or shape are refused fast and within a few megabytes, and
// every reader stops when asked.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <sstream>

#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/hex.h"
#include "formats/input.h"
#include "formats/limits.h"
#include "formats/pcf.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/recognise.h"
#include "launcher/convert_command.h"
#include "pc/host/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;
const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// PNG stores its numbers with the highest byte first, so the loop runs from the top byte down.
std::string be32(std::uint32_t v) {
  std::string s;
  for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// Builds a PNG chunk: length, type, data, checksum. The CRC covers type and data but not the
// length, while the length counts the data alone.
std::string chunk(std::string_view type, std::string_view data) {
  std::string body = std::string(type) + std::string(data);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);
// The five bytes are bit depth 8, greyscale, and zero for compression, filter and interlace. The
// explicit length 5 is needed because the zero bytes would otherwise end the string.
std::string ihdr(std::uint32_t side) {
  return chunk("IHDR", be32(side) + be32(side) + std::string("\x08\x00\x00\x00\x00", 5));
}

// A stream of `head` and then endless `fill`, as a pipe from a hostile writer would give.
class EndlessBuffer : public std::streambuf {
 public:
  // The get area starts on the head; the stream turns to the filler only once that has been read.
  EndlessBuffer(std::string head, char fill) : head_(std::move(head)), block_(65536, fill) {
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }

 protected:
  // Hands out the same block again each time and never reports the end, so a reader without a
  // bound of its own would run for ever.
  int_type underflow() override {
    setg(block_.data(), block_.data(), block_.data() + block_.size());
    return traits_type::to_int_type(block_[0]);
  }

 private:
  std::string head_;
  std::string block_;
};

TEST(Bounds, ConvertRefusesHugeInputsAtOnce) {
  fixtures::TempDir dir;
  std::string psf2("\x72\xB5\x4A\x86", 4);
  // The header fields after the magic, lowest byte first: version, header size, flags, glyph
  // count, bytes per glyph, height, width. They agree with each other (256 * 256 / 8 = 8192) and
  // claim 65536 * 8192 bytes, or 512 MiB of glyphs.
  for (std::uint32_t v : {0u, 32u, 0u, 65536u, 8192u, 256u, 256u}) {
    for (int i = 0; i < 4; ++i) psf2 += static_cast<char>(v >> (8 * i) & 0xFF);
  }
  const struct {
    std::string_view name, head;
  } cases[] = {{"STARTFONT", "STARTFONT 2.1\n"}, {"PSF2", psf2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("huge");
    fixtures::writeFile(path, c.head);
    std::filesystem::resize_file(path, std::uintmax_t{3} << 30);  // sparse: takes no disk
    std::istringstream no_input;
    std::ostringstream out, err;
    const auto start = Clock::now();
    // Status 1 means that nothing was written; the time limit below shows that the file was
    // refused without reading its 3 GiB.
    EXPECT_EQ(launcher::runConvert({"convert", path, dir.file("o.bdf")}, no_input, out, err), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(err.str().find("larger than 32 MiB, more than any font"), std::string::npos)
        << err.str();
    std::filesystem::remove(path);
  }
  // A pipe says no size: it is read up to the bound and no further.
  EndlessBuffer endless("STARTFONT 2.1\n", 'x');
  std::istream pipe(&endless);
  std::ostringstream out, err;
  const auto start = Clock::now();
  EXPECT_EQ(launcher::runConvert({"convert", "-", dir.file("o.bdf")}, pipe, out, err), 1);
  // More time than for a file, because here the bytes up to the bound really have to be read.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(err.str().find("standard input: larger than 32 MiB"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.bdf")));
}

TEST(Bounds, SmallFilesClaimingHugeContentsAreRefused) {
  // A zTXt chunk whose length field claims 2 GiB, in a file of a few hundred bytes.
  const std::string claims_2gib =
      kPngSignature + ihdr(16) + be32(0x7FFFFFFF) + "zTXt" + std::string(300, 'x');
  // A zTXt chunk that is sound but unpacks to 64 MiB.
  const std::string zeros(64u << 20, '\0');
  // compressBound gives the room needed at worst. compress2 then puts the true length in
  // packed_size, and the string is cut to it.
  uLongf packed_size = compressBound(static_cast<uLong>(zeros.size()));
  std::string packed(packed_size, '\0');
  ASSERT_EQ(
      compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size()), 9),
      Z_OK);
  packed.resize(packed_size);
  // One filter byte and 16 pixels of a byte each, to match the 16 by 16 image of the header. The
  // image is sound, so the text chunk is the only reason to refuse the file.
  const std::string image_row(17, '\0');
  uLongf idat_size = compressBound(17 * 16);
  std::string idat(idat_size, '\0');
  const std::string rows = [&] {
    std::string r;
    for (int i = 0; i < 16; ++i) r += image_row;
    return r;
  }();
  compress2(reinterpret_cast<Bytef*>(idat.data()), &idat_size,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
  idat.resize(idat_size);
  const std::string bomb = kPngSignature + ihdr(16) +
                           chunk("zTXt", std::string("glyphcraft-font\0\0", 17) + packed) +
                           chunk("IDAT", idat) + chunk("IEND", "");
  // Guards the test itself: the file must be small, or it could be refused for its own size and
  // not for what it unpacks to.
  ASSERT_LT(bomb.size(), 200'000u);
  // A gzip stream of 64 MiB of zeros, a PSF's magic first.
  const std::string gz_bomb = formats::gzip(std::string("\x36\x04\x00\x10", 4) + zeros);
  const struct {
    std::string_view name;
    std::string file;
  } cases[] = {{"PNG chunk of 2 GiB", claims_2gib},
               {"PNG text of 64 MiB", bomb},
               {"gzip of 64 MiB", gz_bomb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    // The refusal has to be a FormatError; running out of memory would throw another type and
    // fail.
    EXPECT_THROW(formats::readFont(c.file, {}), formats::FormatError);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  }
}

// The fuzzers' findings, kept as their seeds: fonts that once aborted the converter, overflowed
// a cell or were written as BDF the reader then refused. Each is now refused, by the reader and
// by glyphcraft convert alike, with words that say what is wrong.
TEST(Bounds, TheFuzzersFindingsAreRefusedWithTheirFault) {
  const struct {
    std::string_view seed, says;
  } cases[] = {
      {"pcf/hostile-font-descent-486539264.pcf",
       "PCF properties table: FONT_DESCENT 486539264 out of range"},
      {"pcf/hostile-font-ascent-overflows-the-cell.pcf",
       "PCF properties table: FONT_ASCENT 2147483647 out of range"},
      {"bdf/hostile-box-4096-below.bdf", "BDF line 2: FONTBOUNDINGBOX value -4096 out of range"},
      {"png/refused-sheet-descent-2147483647.png", "the sheet's ascent or descent is out of range"},
      {"png/refused-sheet-cell-far-left.png",
       "the sheet's cell lies further from the origin than a glyph may"},
      {"png/refused-sheet-glyph-far-right.png", "the sheet's glyph 65 is out of range"},
  };
  fixtures::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string path = std::string(FUZZ_SEEDS_DIR) + "/" + std::string(c.seed);
    const std::string bytes = fixtures::readFile(path);
    ASSERT_FALSE(bytes.empty());
    try {
      formats::readFont(bytes, {});
      ADD_FAILURE() << "read";
    } catch (const formats::FormatError& e) {
      EXPECT_EQ(std::string_view(e.what()), c.says);
    }
    std::istringstream no_input;
    std::ostringstream out, err;
    EXPECT_EQ(launcher::runConvert({"convert", path, dir.file("o.bdf")}, no_input, out, err), 1);
    EXPECT_NE(err.str().find(std::string(c.says) + "; nothing written"), std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.bdf")));
  }
}

// Glyphs of `width` by `height` dots at the offsets and advance given, every dot on.
formats::Glyph solid(int code, int width, int height, int x, int y, int advance) {
  formats::Glyph g;
  g.code = code;
  g.unicode = {static_cast<char32_t>(code)};
  g.bitmap = formats::Bitmap(width, height);
  for (int r = 0; r < height; ++r) {
    for (int col = 0; col < width; ++col) g.bitmap.set(col, r);
  }
  g.x_offset = x;
  g.y_offset = y;
  g.advance = advance;
  return g;
}

// The reader and the writer keep to one set of limits: whatever the writer writes, at the very
// edge of them, the reader reads back; what lies past them the writer refuses to write.
TEST(Bounds, WhateverTheBdfWriterWritesReadsBack) {
  constexpr int kEdge = formats::kLargestGlyph;
  auto font = [](int ascent, int descent, std::vector<formats::Glyph> glyphs) {
    formats::GlyphSet set;
    set.by_unicode = true;
    set.ascent = ascent;
    set.descent = descent;
    set.glyphs = std::move(glyphs);
    return set;
  };
  formats::GlyphSet sizes = font(3, 1, {solid('a', 2, 2, 0, 0, 3)});
  sizes.names.pixel_size = formats::kLargestSize;
  sizes.names.resolution_x = 1;  // makes a point size of 7 million tenths, were it not bounded
  const formats::GlyphSet box_only = formats::readBdf(
      "STARTFONT 2.1\nFONTBOUNDINGBOX 1 2048 0 0\nCHARS 1\nSTARTCHAR a\n"
      "ENCODING 97\nBBX 1 1 0 1000\nBITMAP\n80\nENDCHAR\nENDFONT\n");
  const struct {
    std::string_view name;
    formats::GlyphSet set;
  } cases[] = {
      {"glyphs at every edge",
       font(kEdge, kEdge,
            {solid('a', kEdge, kEdge, -kEdge, -kEdge, kEdge),
             solid('b', kEdge, kEdge, kEdge, kEdge, -kEdge), solid('c', 0, 0, kEdge, -kEdge, 0)})},
      {"a height of less than none", font(-kEdge, -kEdge, {solid('a', 1, 1, 0, 0, 1)})},
      {"sizes past every bound", sizes},
      // The box gives the ascent when no property does: no higher than an ascent may be.
      {"a font box taller than an ascent may be", box_only},
      {"a PCF font",
       formats::readPcf(fixtures::readFile(std::string(FUZZ_SEEDS_DIR) + "/pcf/small.pcf"))},
  };
  EXPECT_EQ(box_only.ascent, kEdge);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bdf = formats::writeBdf(c.set, kPc);
    formats::GlyphSet back;
    ASSERT_NO_THROW(back = formats::readBdf(bdf)) << bdf.substr(0, 900);
    EXPECT_EQ(back.ascent, c.set.ascent);
    EXPECT_EQ(back.descent, c.set.descent);
    ASSERT_EQ(back.glyphs.size(), c.set.glyphs.size());
    for (std::size_t i = 0; i < back.glyphs.size(); ++i) {
      EXPECT_EQ(back.glyphs[i].bitmap, c.set.glyphs[i].bitmap);
      EXPECT_EQ(back.glyphs[i].advance, c.set.glyphs[i].advance);
      if (!back.glyphs[i].bitmap.blank()) {
        EXPECT_EQ(back.glyphs[i].x_offset, c.set.glyphs[i].x_offset);
        EXPECT_EQ(back.glyphs[i].y_offset, c.set.glyphs[i].y_offset);
      }
    }
    // And once more: what was read back writes the same again.
    EXPECT_TRUE(formats::writeBdf(back, kPc) == bdf);
  }
  // One dot past any limit is not written at all.
  const formats::GlyphSet past[] = {
      font(kEdge + 1, 0, {solid('a', 1, 1, 0, 0, 1)}),
      font(0, -kEdge - 1, {solid('a', 1, 1, 0, 0, 1)}),
      font(1, 0, {solid('a', kEdge + 1, 1, 0, 0, 1)}),
      font(1, 0, {solid('a', 1, 1, 0, kEdge + 1, 1)}),
      font(1, 0, {solid('a', 1, 1, 0, 0, -kEdge - 1)}),
  };
  for (const formats::GlyphSet& set : past) {
    try {
      formats::writeBdf(set, kPc);
      ADD_FAILURE() << "written";
    } catch (const formats::FormatError& e) {
      EXPECT_STREQ(e.what(),
                   "the font has a glyph or a height past 1024 dots, more than a BDF "
                   "font may have");
    }
  }
}

// Says stop at its `after`th question.
class StopAfter : public formats::StopCheck {
 public:
  explicit StopAfter(int after) : left_(after) {}
  // Counts down once for each question. With 3 the answers are no, no, yes, and left() is then 0;
  // a further question would make it negative.
  bool stopRequested() override { return --left_ <= 0; }
  int left() const { return left_; }

 private:
  int left_;
};

TEST(Bounds, EveryReaderStopsWhenAsked) {
  formats::GlyphSet big;
  big.ascent = 14;
  big.descent = 2;
  big.by_unicode = true;
  for (int i = 0; i < 2000; ++i) {
    formats::Glyph g = fixtures::glyph(i, {"#.#.#.#.", ".#.#.#.#"}, 0, 0, 8);
    g.unicode = {static_cast<char32_t>(0x4E00 + i)};
    big.glyphs.push_back(g);
  }
  const std::string bdf = formats::writeBdf(big, kPc);
  const std::string psf = formats::writePsf2(big, kPc).bytes;
  const std::string hex = formats::writeHex(big, kPc).bytes;
  formats::GlyphSet by_code = big;
  by_code.by_unicode = false;
  by_code.glyphs.resize(256);
  for (auto& g : by_code.glyphs) g.bitmap = formats::Bitmap(64, 64);
  const std::string png = formats::writePngSheet(by_code);
  const struct {
    std::string_view name;
    std::function<void(formats::StopCheck*)> read;
  } cases[] = {
      {"BDF", [&](formats::StopCheck* c) { formats::readBdf(bdf, c); }},
      {"PSF", [&](formats::StopCheck* c) { formats::readPsf(psf, c); }},
      {".hex", [&](formats::StopCheck* c) { formats::readHex(hex, c); }},
      {"gzip",
       [&](formats::StopCheck* c) { formats::gunzip(formats::gzip(bdf), 1u << 24, false, c); }},
      {"PNG", [&](formats::StopCheck* c) { formats::readPngSheet(png, c); }},
      {"recognition", [&](formats::StopCheck* c) { formats::recogniseForeign(bdf, c); }},
      {"a stream",
       [&](formats::StopCheck* c) {
         EndlessBuffer endless("", 'x');
         std::istream in(&endless);
         pc::StreamSource source(in);
         formats::readBounded(source, c);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "a stream") {
      EXPECT_THROW(c.read(nullptr), formats::FormatError);  // to its bound
    } else {
      EXPECT_NO_THROW(c.read(nullptr));
    }
    StopAfter stop(3);
    EXPECT_THROW(c.read(&stop), formats::Stopped);
    EXPECT_EQ(stop.left(), 0);  // it stopped at once, not at the end
  }
}

}  // namespace
