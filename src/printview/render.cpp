#include "printview/render.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace printview {
namespace {

constexpr int kPageWidthPixels = static_cast<int>(kPaperWidth / kUnitsPerPixel);
constexpr int kPageHeightPixels = static_cast<int>(kPageLength / kUnitsPerPixel);
constexpr int kBottomMarginPixels = kDotsPerInch / 4;
constexpr int kBlankPageHeightPixels = kDotsPerInch / 2;

// The pixels a dot covers, as row spans around the pixel that holds its centre. A centre sits
// at a whole pixel plus 0, 1/3 or 2/3 of one on each axis (paper units are a third of a pixel),
// so nine shapes serve every dot. A pixel is ink when its own centre is inside the dot.
class DotStamp {
 public:
  struct Span {
    int dy, left, right;
  };

  explicit DotStamp(double radius) {
    for (int fy = 0; fy < kUnitsPerPixel; ++fy) {
      for (int fx = 0; fx < kUnitsPerPixel; ++fx) {
        const double cx = static_cast<double>(fx) / kUnitsPerPixel;
        const double cy = static_cast<double>(fy) / kUnitsPerPixel;
        auto& spans = shapes_[static_cast<std::size_t>(fy * kUnitsPerPixel + fx)];
        for (int py = static_cast<int>(std::floor(cy - radius));
             py <= static_cast<int>(std::ceil(cy + radius)); ++py) {
          const double dy = py + 0.5 - cy;
          if (std::fabs(dy) > radius) continue;
          const double half = std::sqrt(radius * radius - dy * dy);
          const int left = static_cast<int>(std::ceil(cx - half - 0.5));
          const int right = static_cast<int>(std::floor(cx + half - 0.5));
          if (left <= right) spans.push_back({py, left, right});
        }
      }
    }
  }

  // Inks the dot whose centre is (x, y) in paper units from the image's top-left corner.
  void stamp(PageImage& image, std::int64_t x, std::int64_t y) const {
    const int ax = static_cast<int>(x / kUnitsPerPixel);
    const int ay = static_cast<int>(y / kUnitsPerPixel);
    const auto& spans = shapes_[static_cast<std::size_t>((y % kUnitsPerPixel) * kUnitsPerPixel +
                                                         x % kUnitsPerPixel)];
    for (const Span& s : spans) {
      const int py = ay + s.dy;
      if (py < 0 || py >= image.height) continue;
      const int left = std::max(0, ax + s.left);
      const int right = std::min(image.width - 1, ax + s.right);
      std::uint8_t* row = &image.bits[static_cast<std::size_t>(py) * image.stride];
      for (int px = left; px <= right; ++px) {
        row[px / 8] = static_cast<std::uint8_t>(row[px / 8] & ~(0x80 >> (px % 8)));
      }
    }
  }

 private:
  std::array<std::vector<Span>, kUnitsPerPixel * kUnitsPerPixel> shapes_;
};

struct Sink {
  std::vector<std::uint8_t> out;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out.insert(sink->out.end(), data, data + length);
}

void flushSink(png_structp) {}

}  // namespace

PageImage renderPage(const Paper& paper, int page) {
  const bool last = page == pageCount(paper) - 1;
  const double radius = static_cast<double>(paper.dotDiameter) / 2.0 / kUnitsPerPixel;
  const std::int64_t pageTop = static_cast<std::int64_t>(page) * kPageLength - kTopMargin;

  PageImage image;
  image.width = kPageWidthPixels;
  image.height = kPageHeightPixels;
  if (last) {
    double lowest = -1;
    for (const Dot& d : paper.dots) {
      if (pageOf(d.y) == page) {
        lowest = std::max(lowest, static_cast<double>(d.y - pageTop) / kUnitsPerPixel + radius);
      }
    }
    const int used = lowest < 0 ? kBlankPageHeightPixels
                                : static_cast<int>(std::ceil(lowest)) + kBottomMarginPixels;
    image.height = std::min(kPageHeightPixels, used);
  }
  image.stride = static_cast<std::size_t>((image.width + 7) / 8);
  image.bits.assign(image.stride * static_cast<std::size_t>(image.height), 0xFF);

  const DotStamp dot(radius);
  for (const Dot& d : paper.dots) {
    if (pageOf(d.y) == page) dot.stamp(image, d.x + kLeftMargin, d.y - pageTop);
  }
  return image;
}

std::vector<std::uint8_t> encodePng(const PageImage& image) {
  Sink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed to encode the page");
  }
  png_set_write_fn(png, &sink, writeToSink, flushSink);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, kPixelsPerMetre, kPixelsPerMetre, PNG_RESOLUTION_METER);
  // Row filters buy nothing on a 1-bit page of sparse dots.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, &image.bits[static_cast<std::size_t>(y) * image.stride]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.out);
}

void writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot create " + temp + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int savedErrno = errno;
  if (std::fclose(f) != 0 || !written) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + temp + ": " + std::strerror(savedErrno));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    std::remove(temp.c_str());
    throw std::runtime_error("cannot rename " + temp + " to " + path + ": " + std::strerror(e));
  }
}

}  // namespace printview
