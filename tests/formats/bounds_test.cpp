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
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/recognise.h"
#include "launcher/convert_command.h"
#include "pc/host/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;
const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

std::string be32(std::uint32_t v) {
  std::string s;
  for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

std::string chunk(std::string_view type, std::string_view data) {
  std::string body = std::string(type) + std::string(data);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);
std::string ihdr(std::uint32_t side) {
  return chunk("IHDR", be32(side) + be32(side) + std::string("\x08\x00\x00\x00\x00", 5));
}

// A stream of `head` and then endless `fill`, as a pipe from a hostile writer would give.
class EndlessBuffer : public std::streambuf {
 public:
  EndlessBuffer(std::string head, char fill) : head_(std::move(head)), block_(65536, fill) {
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }

 protected:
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
  uLongf packed_size = compressBound(static_cast<uLong>(zeros.size()));
  std::string packed(packed_size, '\0');
  ASSERT_EQ(
      compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size()), 9),
      Z_OK);
  packed.resize(packed_size);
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
    EXPECT_THROW(formats::readFont(c.file, {}), formats::FormatError);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  }
}

// Says stop at its `after`th question.
class StopAfter : public formats::StopCheck {
 public:
  explicit StopAfter(int after) : left_(after) {}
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
