#pragma once
// Paper to pictures: each page as a 1-bit image, drawn while the stream is read, and its PNG
// encoding.
//
// At the default 720 dots per inch every column pitch is a whole number of pixels (1/120 inch
// = 6 pixels, 1/240 = 3, 1/360 = 2), as are the 1/72 and 1/180 inch pin pitches (10 and 4
// pixels); a 1/216 inch step is 3 1/3 pixels, so each dot is drawn around its exact centre and
// pixels are filled by their own centres.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "printview/paper.h"

namespace printview {

inline constexpr int kDotsPerInch = 720;
inline constexpr int kMinDotsPerInch = 72;
inline constexpr int kMaxDotsPerInch = 1440;
inline constexpr int kDefaultCompression = 1;
// The PNG pHYs chunk counts pixels per metre: 720 / 0.0254, rounded.
inline constexpr unsigned kPixelsPerMetre =
    28346;  // zlib's fastest: pages of sparse dots stay small

struct PageImage {
  int width = 0;
  int height = 0;
  int dpi = kDotsPerInch;
  std::size_t stride = 0;          // bytes a row
  std::vector<std::uint8_t> bits;  // 1 bit a pixel, leftmost in bit 7; 0 = ink, 1 = paper

  bool ink(int x, int y) const {
    return !((bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] >>
              (7 - x % 8)) &
             1);
  }
};

// Draws dots onto pages as they arrive and hands each page on once it is complete: when a dot
// shows the head has left it, or at finish(). Pages are the forms the printer sets (11 inches
// unless it sets another length) and the paper's width, except the last, which ends a quarter
// inch below its lowest dot; blank pages between printed ones are drawn, blank paper
// after the last dot is not. Memory: one page and a band of the next one, however long the
// stream.
//
// Dots must arrive with the print head's top pin never above an earlier one (paper only moves
// up), each at most kMaxPinReach below it.
class PageRasteriser : public DotSink {
 public:
  // page counts from 0; last is true for the final page only, once it is known to be final.
  using PageDone = std::function<void(int page, const PageImage& image, bool last)>;
  // Pages for which wanted(page) is false are only counted, not drawn.
  using PageWanted = std::function<bool(int page)>;

  PageRasteriser(std::int64_t dot_diameter, int dpi, PageDone done, PageWanted wanted = {},
                 std::int64_t paper_width = kPaperWidth);
  ~PageRasteriser() override;
  PageRasteriser(const PageRasteriser&) = delete;
  PageRasteriser& operator=(const PageRasteriser&) = delete;

  void dot(std::int64_t x, std::int64_t y) override;
  void cutForms(int page, std::int64_t end, std::int64_t length) override;
  // The pages of a stream already read, before its first dot.
  void setForms(const FormLayout& forms);
  // Hands on the remaining pages; the last is cropped. Call once, after the last dot.
  void finish();
  // Pages of the paper, blank ones between printed ones included: known after finish().
  int pages() const { return current_ + 1; }
  // Dots that came above the page being drawn (a broken promise of the stream's reader).
  std::size_t misplacedDots() const { return misplaced_; }

 private:
  struct Span {
    int dy, left, right;  // pixels relative to the one holding the centre
  };
  // One row of a dot as a 4-byte window of the page row, for one phase and bit offset.
  struct Row {
    int dy;
    int byte;            // window start relative to the centre pixel's byte
    std::uint32_t keep;  // AND mask: 0 bits are ink, in the row's byte order
  };
  struct Shape {
    bool ready = false;
    std::vector<Span> spans;
    std::array<std::vector<Row>, 8> rows;  // by the centre pixel's bit in its byte
    int top = 0, bottom = 0, first_byte = 0, last_byte = 0;
  };
  Shape& shapeFor(std::int64_t sub_x, std::int64_t sub_y);
  void stamp(PageImage& image, std::int64_t units, std::int64_t units_down);
  void drawOnCurrent(std::int64_t units_across, std::int64_t units_down);
  void nextPage();
  void ensurePage();
  // The current page's picture as long as its form.
  void fitPage();

  int dpi_;
  PageDone done_;
  PageWanted wanted_;
  double radius_;
  std::int64_t phases_;
  std::vector<Shape> shapes_;
  PageImage page_;  // the page being drawn, full height
  PageImage band_;  // the top of the page after it
  int current_ = 0;
  FormLayout forms_;
  std::int64_t page_top_ = -kTopMargin;  // the current page's top edge in print positions
  std::int64_t page_length_ = kPageLength;
  bool current_wanted_ = true;
  bool next_wanted_ = true;
  std::int64_t lowest_ = -1;       // lowest dot centre on the current page, units below its top
  std::int64_t band_lowest_ = -1;  // the same for the next page
  std::int64_t band_units_;
  std::size_t misplaced_ = 0;
  bool page_drawn_ = false;
  bool band_drawn_ = false;
  bool finished_ = false;
};

// Every page of a whole paper, in order (for tests and small tools).
std::vector<PageImage> renderPages(const Paper& paper, int dpi = kDotsPerInch);
// One page (from 0) of a whole paper.
PageImage renderPage(const Paper& paper, int page, int dpi = kDotsPerInch);

// A 1-bit greyscale PNG carrying the resolution, compressed at zlib level `compression`
// (0-9). Throws std::runtime_error when libpng fails.
std::vector<std::uint8_t> encodePng(const PageImage& image, int compression = kDefaultCompression);

}  // namespace printview
