#include "printview/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "formats/png_writer.h"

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

}  // namespace

PageRasteriser::PageRasteriser(std::int64_t dot_diameter, int dpi, PageDone done, PageWanted wanted,
                               std::int64_t paper_width)
    : dpi_(dpi),
      done_(std::move(done)),
      wanted_(std::move(wanted)),
      radius_(static_cast<double>(dot_diameter) / 2.0 * dpi / static_cast<double>(kUnitsPerInch)) {
  const std::int64_t exact =
      kUnitsPerInch / std::gcd(kUnitsPerInch, static_cast<std::int64_t>(dpi));
  phases_ = std::min(exact, kMaxPhases);
  shapes_.resize(static_cast<std::size_t>(phases_ * phases_));
  // The page's bits are made when first needed: counting pages alone takes no picture.
  page_ = blankImage(pixels(paper_width, dpi), 0, dpi);
  page_.height = pixels(kPageLength, dpi);
  // The next page's top as far down as a dot of the current line can reach.
  band_units_ = kMaxPinReach;
  band_ = blankImage(page_.width,
                     pixels(kMaxPinReach, dpi) + static_cast<int>(std::ceil(radius_)) + 2, dpi);
  current_wanted_ = !wanted_ || wanted_(0);
  next_wanted_ = !wanted_ || wanted_(1);
}

PageRasteriser::~PageRasteriser() = default;

// The pixels a dot covers, as one span a pixel row around the pixel that holds its centre; a
// pixel is ink when its own centre is inside the dot. Each span is also kept as a 4-byte AND
// mask for each bit the centre pixel can take in its byte, so a dot is stamped a word a row.
PageRasteriser::Shape& PageRasteriser::shapeFor(std::int64_t sub_x, std::int64_t sub_y) {
  Shape& shape = shapes_[static_cast<std::size_t>(sub_y * phases_ + sub_x)];
  if (shape.ready) return shape;
  shape.ready = true;
  const double cx = static_cast<double>(sub_x) / static_cast<double>(phases_);
  const double cy = static_cast<double>(sub_y) / static_cast<double>(phases_);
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
  shape.first_byte = 1 << 20;
  shape.last_byte = -(1 << 20);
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
      shape.first_byte = std::min(shape.first_byte, byte);
      shape.last_byte = std::max(shape.last_byte, byte + 3);
    }
  }
  return shape;
}

void PageRasteriser::stamp(PageImage& image, std::int64_t units_across, std::int64_t units_down) {
  const std::int64_t nx = units_across * dpi_;
  const std::int64_t ny = units_down * dpi_;
  const int ax = static_cast<int>(nx / kUnitsPerInch);
  const int ay = static_cast<int>(ny / kUnitsPerInch);
  const Shape& shape = shapeFor(nx % kUnitsPerInch * phases_ / kUnitsPerInch,
                                ny % kUnitsPerInch * phases_ / kUnitsPerInch);
  const auto& rows = shape.rows[static_cast<std::size_t>(ax & 7)];
  const int centre_byte = ax >> 3;
  if (!rows.empty() && ay + shape.top >= 0 && ay + shape.bottom < image.height &&
      centre_byte + shape.first_byte >= 0 &&
      centre_byte + shape.last_byte < static_cast<int>(image.stride)) {
    std::uint8_t* base =
        image.bits.data() +
        static_cast<std::ptrdiff_t>(ay) * static_cast<std::ptrdiff_t>(image.stride) + centre_byte;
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
  // Most dots fall on the page being drawn, far enough above its end that the head is on it.
  const std::int64_t on_current = y - page_top_;
  if (on_current >= 0 && on_current < page_length_ - band_units_) {
    drawOnCurrent(x + kLeftMargin, on_current);
    return;
  }
  const int page = forms_.pageOf(y);
  if (page >= kMaxPages) return;
  if (page < current_) {
    ++misplaced_;
    return;
  }
  // The head's top pin is at most band_units_ above this dot and no later dot comes above it:
  // the pages before the one that pin is on are finished, and this dot may fall on the page
  // after that one, however many pages the paper moved since the last dot.
  const int head_page = forms_.pageOf(std::max<std::int64_t>(0, y - band_units_));
  while (current_ < head_page) nextPage();
  const std::int64_t down = y - forms_.pageTop(page);
  if (page == current_) {
    drawOnCurrent(x + kLeftMargin, down);
    return;
  }
  band_lowest_ = std::max(band_lowest_, down);
  if (next_wanted_) {
    stamp(band_, x + kLeftMargin, down);
    band_drawn_ = true;
  }
}

void PageRasteriser::cutForms(int page, std::int64_t end, std::int64_t length) {
  forms_.cut(page, end, length);
  fitPage();
}

void PageRasteriser::setForms(const FormLayout& forms) {
  forms_ = forms;
  fitPage();
}

void PageRasteriser::fitPage() {
  page_top_ = forms_.pageTop(current_);
  page_length_ = forms_.pageLength(current_);
  page_.height = pixels(page_length_, dpi_);
  // The rows kept are those above the cut, which is below every dot.
  if (!page_.bits.empty()) {
    page_.bits.resize(page_.stride * static_cast<std::size_t>(page_.height), std::uint8_t{0xFF});
  }
}

void PageRasteriser::drawOnCurrent(std::int64_t across, std::int64_t down) {
  lowest_ = std::max(lowest_, down);
  if (current_wanted_) {
    ensurePage();
    stamp(page_, across, down);
    page_drawn_ = true;
  }
}

void PageRasteriser::ensurePage() {
  if (page_.bits.empty()) {
    page_.bits.assign(page_.stride * static_cast<std::size_t>(page_.height), 0xFF);
  }
}

void PageRasteriser::nextPage() {
  if (current_wanted_ && done_) {
    ensurePage();
    done_(current_, page_, false);
  }
  // Only drawn pictures are cleared: runs of blank or unwanted pages cost nothing.
  if (page_drawn_) std::fill(page_.bits.begin(), page_.bits.end(), std::uint8_t{0xFF});
  ++current_;
  fitPage();
  page_drawn_ = band_drawn_;
  if (band_drawn_) {
    ensurePage();
    std::copy(band_.bits.begin(), band_.bits.end(), page_.bits.begin());
    std::fill(band_.bits.begin(), band_.bits.end(), std::uint8_t{0xFF});
    band_drawn_ = false;
  }
  lowest_ = band_lowest_;
  band_lowest_ = -1;
  current_wanted_ = next_wanted_;
  next_wanted_ = !wanted_ || wanted_(current_ + 1);
}

void PageRasteriser::finish() {
  if (finished_) return;
  finished_ = true;
  if (band_lowest_ >= 0) nextPage();
  const int full = page_.height;
  int cropped = dpi_ / 2;
  if (lowest_ >= 0) {
    const double lowest =
        static_cast<double>(lowest_ * dpi_) / static_cast<double>(kUnitsPerInch) + radius_;
    cropped = static_cast<int>(std::ceil(lowest)) + dpi_ / 4;
  }
  if (current_wanted_ && done_) {
    ensurePage();
    page_.height = std::min(full, cropped);
    done_(current_, page_, true);
  }
  page_.height = full;
}

std::vector<PageImage> renderPages(const Paper& paper, int dpi) {
  std::vector<PageImage> pages;
  PageRasteriser rasteriser(paper.dot_diameter, dpi, [&](int, const PageImage& image, bool) {
    PageImage copy = image;
    copy.bits.resize(copy.stride * static_cast<std::size_t>(copy.height));
    pages.push_back(std::move(copy));
  });
  rasteriser.setForms(paper.forms);
  for (const Dot& d : paper.dots) rasteriser.dot(d.x, d.y);
  rasteriser.finish();
  return pages;
}

PageImage renderPage(const Paper& paper, int page, int dpi) {
  PageImage result;
  PageRasteriser rasteriser(
      paper.dot_diameter, dpi,
      [&](int, const PageImage& image, bool) {
        result = image;
        result.bits.resize(result.stride * static_cast<std::size_t>(result.height));
      },
      [page](int p) { return p == page; });
  rasteriser.setForms(paper.forms);
  for (const Dot& d : paper.dots) rasteriser.dot(d.x, d.y);
  rasteriser.finish();
  return result;
}

std::vector<std::uint8_t> encodePng(const PageImage& image, int compression) {
  formats::PngOptions options;
  options.compression = std::clamp(compression, 0, 9);
  options.unfiltered = true;
  // The pHYs chunk counts pixels per metre.
  options.pixels_per_metre = static_cast<unsigned>(std::lround(image.dpi / 0.0254));
  const formats::PngPicture picture{image.width, image.height, 1, image.bits.data(), image.stride};
  std::string out;
  if (!formats::appendPng(picture, options, out)) {
    throw std::runtime_error("libpng failed to encode the page");
  }
  return {out.begin(), out.end()};
}

}  // namespace printview
