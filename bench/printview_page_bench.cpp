// How long writing a page takes against zlib level 1 alone on the same bitmap, for a sparse
// page and a dense one. Prints the seconds of each and their ratio, the fastest of several
// runs, and fails over the bound.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <vector>

#include "printview/interpreter.h"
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

// Sparse: the first page of the two-pass font stream that bench/printview_bench.sh renders
// (bands of character rows with blank paper between); dense: random dots everywhere.
printview::PageImage page(bool dense) {
  if (dense) {
    printview::PageImage image;
    image.width = 6120;
    image.height = 7920;
    image.stride = (image.width + 7) / 8;
    image.bits.resize(image.stride * static_cast<std::size_t>(image.height));
    std::mt19937 random(1);
    for (auto& byte : image.bits) byte = static_cast<std::uint8_t>(random());
    return image;
  }
  const std::vector<std::uint8_t> columns(1536, 0xFF);
  std::vector<std::uint8_t> one;
  auto add = [&](std::initializer_list<int> bytes) {
    for (const int b : bytes) one.push_back(static_cast<std::uint8_t>(b));
  };
  for (int band = 0; band < 4; ++band) {
    add({27, 'Z', 0, 6});
    one.insert(one.end(), columns.begin(), columns.end());
    add({27, '3', 0, '\r', 27, '3', 1, '\n', 0, 0, 0, 27, 'Z', 0, 6});
    one.insert(one.end(), columns.begin(), columns.end());
    add({'\r', '\n', 27, '3', 0x24, '\r', '\n'});
  }
  add({'\r', '\n'});
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 20; ++i) stream.insert(stream.end(), one.begin(), one.end());
  return printview::renderPage(printview::interpret(stream, printview::Family::kFx), 0);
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
