// Pictures of whole pages checked against ones kept from a renderer known to be right: the
// page's size and a hash of every pixel, and a small region kept as a PNG so a difference
// can be looked at. PRINTVIEW_WRITE_GOLDEN=1 rewrites the kept regions from this build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "png_read.h"
#include "printview/cli.h"
#include "printview/render.h"
#include "streams.h"

namespace printview {
namespace {

namespace fs = std::filesystem;
using namespace test;
using test::PrintTo;

// The stream buffer hands over raw bytes, white space included. A path that cannot be opened gives
// an empty result and no exception.
Bytes readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a in 64 bits: xor first, then multiply. Row ends leave no mark in the hash, so the page's
// width and height have to be compared separately.
std::uint64_t pixelHash(const DecodedPng& png) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& row : png.rows) {
    for (std::uint8_t v : row) h = (h ^ v) * 1099511628211ull;
  }
  return h;
}

// The two-pass editor's Print Font of a font whose dots follow a fixed pseudo-random pattern,
// so every pin, row phase and neighbour pairing occurs.
Bytes patternedTwoPassFont() {
  std::array<TwoPassMatrix, 256> font{};
  std::uint32_t seed = 12345;
  for (auto& m : font) {
    for (auto& row : m) {
      seed = seed * 1103515245u + 12345u;
      // Bits 8 to 31 of the state become the 24 columns; the lowest bits of such a generator
      // repeat after short periods. The kept hash depends on this exact sequence.
      row = (seed >> 8) & 0xFFFFFFu;
    }
  }
  return twoPassPrintFont(font);
}

// LQ-1500 text, a download in letter quality and 24-pin images: the smaller dot.
Bytes lqPage() {
  Bytes s{ESC, 'x', 1, ESC, '%', 1, 0};
  Bytes triplets;
  // 30 bytes are 10 columns of 24 pins, which with one column of space on either side makes 12.
  for (int i = 0; i < 30; ++i) triplets << Bytes{static_cast<std::uint8_t>(0x93 * i)};
  s << lqDefine(65, 1, 1, triplets) << "AAZq!" << Bytes{CR, LF};
  Bytes image;
  for (int i = 0; i < 90; ++i) {
    image << Bytes{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(0xC3 ^ i),
                   static_cast<std::uint8_t>(255 - i)};
  }
  // The count 90, 0 has to match the 90 columns built above, or image bytes would be read as text
  // and commands.
  s << Bytes{ESC, '*', 39, 90, 0} << image << Bytes{ESC, '3', 17, LF} << "Hello, LQ"
    << Bytes{CR, LF};
  return s;
}

struct GoldenCase {
  // Also the file name of the kept picture, so renaming a case means renaming its PNG.
  const char* name;
  Bytes stream;
  const char* printer;
  unsigned width, height;
  std::uint64_t hash;
  int crop_x, crop_y, crop_width, crop_height;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    // mkdtemp writes the directory's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/printview-golden-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(Golden, PageIsPixelIdenticalToTheKeptPicture) {
  const GoldenCase& c = GetParam();
  const fs::path in = dir_ / "stream.prn";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(c.stream.data()),
             static_cast<std::streamsize>(c.stream.size()));
  const fs::path out = dir_ / "page.png";
  std::istringstream i;
  std::ostringstream o, e;
  // Drawn as designed, because the patterned font has neighbouring dots that the head's rule would
  // otherwise leave out.
  ASSERT_EQ(
      runCommand({"--as-designed", "--printer", c.printer, in.string(), out.string()}, {i, o, e}),
      0)
      << e.str();
  const DecodedPng page = decodePng(readAll(out));

  PageImage crop;
  crop.width = c.crop_width;
  crop.height = c.crop_height;
  crop.stride = static_cast<std::size_t>((crop.width + 7) / 8);
  // A set bit is paper, so the region starts blank and ink clears bits. A width of 120 gives rows
  // of 15 bytes.
  crop.bits.assign(crop.stride * static_cast<std::size_t>(crop.height), 0xFF);
  for (int y = 0; y < crop.height; ++y) {
    for (int x = 0; x < crop.width; ++x) {
      if (page.ink(c.crop_x + x, c.crop_y + y)) {
        // The leftmost pixel is the top bit: x = 10 clears 0x20 in byte 1.
        crop.bits[static_cast<std::size_t>(y) * crop.stride + static_cast<std::size_t>(x / 8)] &=
            static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
    }
  }
  const fs::path kept = fs::path(PRINTVIEW_GOLDEN_DIR) / (std::string(c.name) + ".png");
  if (std::getenv("PRINTVIEW_WRITE_GOLDEN") != nullptr) {
    const auto png = encodePng(crop);
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Skipping leaves the test here, so a run that rewrites the picture is not reported as a pass.
    // Size and hash are printed to be copied into the table.
    GTEST_SKIP() << "wrote " << kept << "; page " << page.width << "x" << page.height << " hash 0x"
                 << std::hex << pixelHash(page);
  }

  const DecodedPng want = decodePng(readAll(kept));
  ASSERT_EQ(want.width, static_cast<unsigned>(c.crop_width));
  ASSERT_EQ(want.height, static_cast<unsigned>(c.crop_height));
  int inked = 0;
  for (int y = 0; y < c.crop_height; ++y) {
    for (int x = 0; x < c.crop_width; ++x) {
      inked += want.ink(x, y);
      ASSERT_EQ(page.ink(c.crop_x + x, c.crop_y + y), want.ink(x, y))
          << "pixel " << c.crop_x + x << "," << c.crop_y + y;
    }
  }
  // For the 120 by 90 region more than 1350 pixels must be ink.
  EXPECT_GT(inked, c.crop_width * c.crop_height / 8);  // the region shows dots, not paper
  EXPECT_EQ(page.width, c.width);
  EXPECT_EQ(page.height, c.height);
  // This covers the pixels outside the kept region too.
  EXPECT_EQ(pixelHash(page), c.hash) << std::hex << "0x" << pixelHash(page);
}

INSTANTIATE_TEST_SUITE_P(Pages, Golden,
                         ::testing::Values(GoldenCase{"TwoPassFont", patternedTwoPassFont(), "fx",
                                                      6120, 819, 0x5595bfcfe9d89007, 170, 170, 120,
                                                      90},
                                           GoldenCase{"LqTextAndImage", lqPage(), "lq1500", 6120,
                                                      638, 0x07707bb23865a129, 170, 170, 160, 60}),
                         CaseName());

}  // namespace
}  // namespace printview
