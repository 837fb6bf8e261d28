#include "printview/render.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace printview {
namespace {

// A dot's centre is placed to within a 24th of a pixel; at 720 dots per inch every position
// the printers use is a whole pixel plus 0, 1/3 or 2/3 and is placed exactly.
constexpr std::int64_t kMaxPhases = 24;

int pixels(std::int64_t units, int dpi) {
  return static_cast<int>(units * dpi / kUnitsPerInch);
}

PageImage blankImage(int width, int height, int dpi) {
  PageImage image;
  image.width = width;
  image.height = height;
  image.dpi = dpi;
  image.stride = static_cast<std::size_t>((width + 7) / 8);
  image.bits.assign(image.stride * static_cast<std::size_t>(height), 0xFF);
  return image;
}

struct Sink {
  std::vector<std::uint8_t> out;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out.insert(sink->out.end(), data, data + length);
}

void flushSink(png_structp) {}

}  // namespace

PageRasteriser::PageRasteriser(std::int64_t dotDiameter, int dpi, PageDone done, PageWanted wanted)
    : dpi_(dpi),
      done_(std::move(done)),
      wanted_(std::move(wanted)),
      radius_(static_cast<double>(dotDiameter) / 2.0 * dpi / static_cast<double>(kUnitsPerInch)) {
  const std::int64_t exact =
      kUnitsPerInch / std::gcd(kUnitsPerInch, static_cast<std::int64_t>(dpi));
  phases_ = std::min(exact, kMaxPhases);
  shapes_.resize(static_cast<std::size_t>(phases_ * phases_));
  // The page's bits are made when first needed: counting pages alone takes no picture.
  page_ = blankImage(pixels(kPaperWidth, dpi), 0, dpi);
  page_.height = pixels(kPageLength, dpi);
  // The next page's top as far down as a dot of the current line can reach.
  bandUnits_ = kMaxPinReach;
  band_ = blankImage(page_.width,
                     pixels(kMaxPinReach, dpi) + static_cast<int>(std::ceil(radius_)) + 2, dpi);
  currentWanted_ = !wanted_ || wanted_(0);
  nextWanted_ = !wanted_ || wanted_(1);
}

PageRasteriser::~PageRasteriser() = default;

// The pixels a dot covers, as one span a pixel row around the pixel that holds its centre; a
// pixel is ink when its own centre is inside the dot. Each span is also kept as a 4-byte AND
// mask for each bit the centre pixel can take in its byte, so a dot is stamped a word a row.
PageRasteriser::Shape& PageRasteriser::shapeFor(std::int64_t subX, std::int64_t subY) {
  Shape& shape = shapes_[static_cast<std::size_t>(subY * phases_ + subX)];
  if (shape.ready) return shape;
  shape.ready = true;
  const double cx = static_cast<double>(subX) / static_cast<double>(phases_);
  const double cy = static_cast<double>(subY) / static_cast<double>(phases_);
  const double r = radius_;
  for (int py = static_cast<int>(std::floor(cy - r)); py <= static_cast<int>(std::ceil(cy + r));
       ++py) {
    const double dy = py + 0.5 - cy;
    if (std::fabs(dy) > r) continue;
    const double half = std::sqrt(r * r - dy * dy);
    const int left = static_cast<int>(std::ceil(cx - half - 0.5));
    const int right = static_cast<int>(std::floor(cx + half - 0.5));
    if (left <= right) shape.spans.push_back({py, left, right});
  }
  // At low resolutions a dot may cover no pixel centre: it still inks the pixel it is in.
  if (shape.spans.empty()) shape.spans.push_back({0, 0, 0});
  shape.firstByte = 1 << 20;
  shape.lastByte = -(1 << 20);
  for (const Span& span : shape.spans) {
    shape.top = std::min(shape.top, span.dy);
    shape.bottom = std::max(shape.bottom, span.dy);
  }
  for (int bit = 0; bit < 8; ++bit) {
    for (const Span& span : shape.spans) {
      const int from = bit + span.left;
      const int to = bit + span.right;
      // Floor division: a dot reaches into the bytes left of its centre's.
      const int byte = from >= 0 ? from / 8 : -((7 - from) / 8);
      std::array<std::uint8_t, 4> mask{0xFF, 0xFF, 0xFF, 0xFF};
      bool fits = true;
      for (int px = from; px <= to; ++px) {
        const int at = px - 8 * byte;
        if (at >= 32) {
          fits = false;
          break;
        }
        mask[static_cast<std::size_t>(at / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (at % 8)));
      }
      if (!fits) {  // wider than a window: never at 1440 dpi or less, but kept correct
        shape.rows[static_cast<std::size_t>(bit)].clear();
        break;
      }
      std::uint32_t keep = 0;
      std::memcpy(&keep, mask.data(), sizeof keep);
      shape.rows[static_cast<std::size_t>(bit)].push_back({span.dy, byte, keep});
      shape.firstByte = std::min(shape.firstByte, byte);
      shape.lastByte = std::max(shape.lastByte, byte + 3);
    }
  }
  return shape;
}

void PageRasteriser::stamp(PageImage& image, std::int64_t unitsAcross, std::int64_t unitsDown) {
  const std::int64_t nx = unitsAcross * dpi_;
  const std::int64_t ny = unitsDown * dpi_;
  const int ax = static_cast<int>(nx / kUnitsPerInch);
  const int ay = static_cast<int>(ny / kUnitsPerInch);
  const Shape& shape = shapeFor(nx % kUnitsPerInch * phases_ / kUnitsPerInch,
                                ny % kUnitsPerInch * phases_ / kUnitsPerInch);
  const auto& rows = shape.rows[static_cast<std::size_t>(ax & 7)];
  const int centreByte = ax >> 3;
  if (!rows.empty() && ay + shape.top >= 0 && ay + shape.bottom < image.height &&
      centreByte + shape.firstByte >= 0 &&
      centreByte + shape.lastByte < static_cast<int>(image.stride)) {
    std::uint8_t* base =
        image.bits.data() +
        static_cast<std::ptrdiff_t>(ay) * static_cast<std::ptrdiff_t>(image.stride) + centreByte;
    for (const Row& row : rows) {
      std::uint8_t* at =
          base + static_cast<std::ptrdiff_t>(row.dy) * static_cast<std::ptrdiff_t>(image.stride) +
          row.byte;
      std::uint32_t word = 0;
      std::memcpy(&word, at, sizeof word);
      word &= row.keep;
      std::memcpy(at, &word, sizeof word);
    }
    return;
  }
  // Near an edge of the picture: pixel spans, clipped.
  for (const Span& s : shape.spans) {
    const int py = ay + s.dy;
    if (py < 0 || py >= image.height) continue;
    const int left = std::max(0, ax + s.left);
    const int right = std::min(image.width - 1, ax + s.right);
    std::uint8_t* line = &image.bits[static_cast<std::size_t>(py) * image.stride];
    for (int px = left; px <= right; ++px) {
      line[px / 8] = static_cast<std::uint8_t>(line[px / 8] & ~(0x80 >> (px % 8)));
    }
  }
}

void PageRasteriser::dot(std::int64_t x, std::int64_t y) {
  const int page = pageOf(y);
  if (page >= kMaxPages) return;
  if (page < current_) {
    ++misplaced_;
    return;
  }
  const std::int64_t across = x + kLeftMargin;
  if (page == current_ + 1) {
    const std::int64_t down = y - (static_cast<std::int64_t>(page) * kPageLength - kTopMargin);
    if (down <= bandUnits_) {
      bandLowest_ = std::max(bandLowest_, down);
      if (nextWanted_) {
        stamp(band_, across, down);
        bandDrawn_ = true;
      }
      return;
    }
  }
  while (current_ < page) nextPage();
  const std::int64_t down = y - (static_cast<std::int64_t>(page) * kPageLength - kTopMargin);
  lowest_ = std::max(lowest_, down);
  if (currentWanted_) {
    ensurePage();
    stamp(page_, across, down);
    pageDrawn_ = true;
  }
}

void PageRasteriser::ensurePage() {
  if (page_.bits.empty()) {
    page_.bits.assign(page_.stride * static_cast<std::size_t>(page_.height), 0xFF);
  }
}

void PageRasteriser::nextPage() {
  if (currentWanted_ && done_) {
    ensurePage();
    done_(current_, page_, false);
  }
  // Only drawn pictures are cleared: runs of blank or unwanted pages cost nothing.
  if (pageDrawn_) std::fill(page_.bits.begin(), page_.bits.end(), std::uint8_t{0xFF});
  pageDrawn_ = bandDrawn_;
  if (bandDrawn_) {
    ensurePage();
    std::copy(band_.bits.begin(), band_.bits.end(), page_.bits.begin());
    std::fill(band_.bits.begin(), band_.bits.end(), std::uint8_t{0xFF});
    bandDrawn_ = false;
  }
  lowest_ = bandLowest_;
  bandLowest_ = -1;
  ++current_;
  currentWanted_ = nextWanted_;
  nextWanted_ = !wanted_ || wanted_(current_ + 1);
}

void PageRasteriser::finish() {
  if (finished_) return;
  finished_ = true;
  if (bandLowest_ >= 0) nextPage();
  const int full = page_.height;
  int cropped = dpi_ / 2;
  if (lowest_ >= 0) {
    const double lowest =
        static_cast<double>(lowest_ * dpi_) / static_cast<double>(kUnitsPerInch) + radius_;
    cropped = static_cast<int>(std::ceil(lowest)) + dpi_ / 4;
  }
  if (currentWanted_ && done_) {
    ensurePage();
    page_.height = std::min(full, cropped);
    done_(current_, page_, true);
  }
  page_.height = full;
}

std::vector<PageImage> renderPages(const Paper& paper, int dpi) {
  std::vector<PageImage> pages;
  PageRasteriser rasteriser(paper.dotDiameter, dpi, [&](int, const PageImage& image, bool) {
    PageImage copy = image;
    copy.bits.resize(copy.stride * static_cast<std::size_t>(copy.height));
    pages.push_back(std::move(copy));
  });
  for (const Dot& d : paper.dots) rasteriser.dot(d.x, d.y);
  rasteriser.finish();
  return pages;
}

PageImage renderPage(const Paper& paper, int page, int dpi) {
  PageImage result;
  PageRasteriser rasteriser(
      paper.dotDiameter, dpi,
      [&](int, const PageImage& image, bool) {
        result = image;
        result.bits.resize(result.stride * static_cast<std::size_t>(result.height));
      },
      [page](int p) { return p == page; });
  for (const Dot& d : paper.dots) rasteriser.dot(d.x, d.y);
  rasteriser.finish();
  return result;
}

std::vector<std::uint8_t> encodePng(const PageImage& image, int compression) {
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
  // The pHYs chunk counts pixels per metre.
  const auto perMetre = static_cast<png_uint_32>(std::lround(image.dpi / 0.0254));
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  // Row filters buy nothing on a 1-bit page of sparse dots.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, std::clamp(compression, 0, 9));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, &image.bits[static_cast<std::size_t>(y) * image.stride]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.out);
}

}  // namespace printview
