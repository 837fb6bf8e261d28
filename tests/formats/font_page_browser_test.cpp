// The specimen page in a real browser: headless Chromium draws it to a PNG, and the font's
// glyphs are where the page puts them, at the sizes it names.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/truetype.h"
#include "outline_font_helpers.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> browser() {
  const fs::path debian = "/usr/lib/chromium/chromium-headless-shell";
  if (::access(debian.c_str(), X_OK) == 0) return debian;
  return outline_tests::tool("chromium-headless-shell");
}

struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool dark(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] < 128;
  }
};

Grey readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Grey g;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return g;
  image.format = PNG_FORMAT_GRAY;
  g.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  g.width = static_cast<int>(image.width);
  g.height = static_cast<int>(image.height);
  return g;
}

struct Blob {
  int left, top, right, bottom;  // inclusive
  int pixels;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The picture's dark regions, each of its pixels joined to its four neighbours.
std::vector<Blob> blobs(const Grey& g) {
  std::vector<bool> seen(g.pixels.size());
  std::vector<Blob> out;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const auto at = static_cast<std::size_t>(y * g.width + x);
      if (seen[at] || !g.dark(x, y)) continue;
      Blob b{x, y, x, y, 0};
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[at] = true;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        ++b.pixels;
        b.left = std::min(b.left, px);
        b.right = std::max(b.right, px);
        b.top = std::min(b.top, py);
        b.bottom = std::max(b.bottom, py);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
          const auto n = static_cast<std::size_t>(ny * g.width + nx);
          if (seen[n] || !g.dark(nx, ny)) continue;
          seen[n] = true;
          todo.emplace_back(nx, ny);
        }
      }
      out.push_back(b);
    }
  }
  return out;
}

// A font of one character, H, a solid block half an em wide and three quarters high standing
// on the baseline: no other font draws it so, so a block of that size on the page is this
// font's.
formats::Source blockFont() {
  formats::Source s;
  s.set.ascent = 6;
  s.set.descent = 2;
  s.set.names.family = "Blockhead";
  s.set.glyphs = {fixtures::glyph('H', {"####", "####", "####", "####", "####", "####"}, 0, 0, 5)};
  return s;
}

TEST(SpecimenPage, ABrowserDrawsTheFontsGlyphsAtTheSizesThePageNames) {
  const auto chromium = browser();
  if (!chromium) GTEST_SKIP() << "chromium-headless-shell missing";
  fixtures::TempDir dir;
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::Source font = blockFont();
  formats::Target target;
  target.format = formats::Format::kWoff2;
  const formats::Written w = formats::writeFont(font, target, page);
  fixtures::writeFile(dir.file("block.woff2"), w.bytes);
  const std::string html = formats::specimenFor(font, target, page, w, "block.woff2");
  fixtures::writeFile(dir.file("page.html"), html);

  fs::create_directory(dir.file("home"));
  const std::string shot = dir.file("shot.png");
  const int status = outline_tests::run(
      *chromium,
      {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
       "--force-device-scale-factor=1", "--user-data-dir=" + dir.file("home/profile"),
       "--window-size=1200,1400", "--screenshot=" + shot, "file://" + dir.file("page.html")},
      dir.file("chromium.log"), dir.file("home"), 90);
  ASSERT_EQ(status, 0) << fixtures::readFile(dir.file("chromium.log"));
  const Grey picture = readPng(shot);
  ASSERT_GT(picture.width, 0) << "no picture at " << shot;

  // The native size of 8 pixels and its multiples: the block is half and three quarters of it.
  const std::vector<Blob> found = blobs(picture);
  for (int size : {16, 32, 64}) {
    SCOPED_TRACE(std::to_string(size) + "px");
    const bool drawn = std::any_of(found.begin(), found.end(), [&](const Blob& b) {
      return std::abs(b.width() - size / 2) <= 1 && std::abs(b.height() - size * 3 / 4) <= 1 &&
             b.pixels >= b.width() * b.height() * 9 / 10;
    });
    EXPECT_TRUE(drawn) << "no solid block of " << size / 2 << " by " << size * 3 / 4 << " in "
                       << shot << " (" << found.size() << " dark regions)";
  }
}

}  // namespace
