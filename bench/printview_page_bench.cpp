// How long writing a page takes against zlib level 1 alone on the same bitmap: a sparse page
// (the two-pass font's bands) and a dense one (random dots everywhere). Prints the seconds of
// each and their ratio, the fastest of several runs.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "printview/render.h"

namespace {

double seconds(const auto& work) {
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

printview::PageImage page(bool dense) {
  printview::PageImage image;
  image.width = 6120;
  image.height = 7920;
  image.stride = (image.width + 7) / 8;
  image.bits.assign(image.stride * static_cast<std::size_t>(image.height), 0xFF);
  std::mt19937 random(1);
  for (int y = 0; y < image.height; ++y) {
    // Sparse: a row of characters every inch and a half; dense: dots on every row.
    if (!dense && (y % 1080) >= 40) continue;
    for (std::size_t x = 0; x < image.stride; ++x) {
      image.bits[static_cast<std::size_t>(y) * image.stride + x] =
          dense ? static_cast<std::uint8_t>(random()) : std::uint8_t{0x3C};
    }
  }
  return image;
}

}  // namespace

int main() {
  bool over = false;
  for (const bool dense : {false, true}) {
    const printview::PageImage image = page(dense);
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(image.bits.size())));
    const double floor = seconds([&] {
      uLongf length = static_cast<uLongf>(out.size());
      compress2(out.data(), &length, image.bits.data(), static_cast<uLong>(image.bits.size()), 1);
    });
    const double png = seconds([&] { printview::encodePng(image, 1); });
    const double ratio = png / floor;
    std::printf("%-6s page: zlib level 1 %.4f s, PNG %.4f s, ratio %.2f (bound 1.5)\n",
                dense ? "dense" : "sparse", floor, png, ratio);
    over = over || ratio > 1.5;
  }
  return over ? 1 : 0;
}
