#include "printview/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <stdexcept>
#include <string>

namespace printview {
namespace {

// Cairo's 1-bit masks hold ink as 1 with the leftmost pixel in the lowest bit (on this
// little-endian machine); the pages hold paper as 1 with the leftmost pixel in bit 7.
constexpr std::array<std::uint8_t, 256> kToMask = [] {
  std::array<std::uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int b = 0; b < 8; ++b) {
      if ((v >> b) & 1) r |= 1 << (7 - b);
    }
    t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(~r & 0xFF);
  }
  return t;
}();

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cairo could not ") + what + ": " +
                             cairo_status_to_string(status));
  }
}

}  // namespace

struct PdfDocument::State {
  std::vector<std::uint8_t> out;
  cairo_surface_t* surface = nullptr;
  std::vector<unsigned char> mask;
  bool finished = false;

  ~State() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

PdfDocument::PdfDocument() : state_(std::make_unique<State>()) {}
PdfDocument::~PdfDocument() = default;

void PdfDocument::addPage(const PageImage& image) {
  State& s = *state_;
  if (s.finished) throw std::runtime_error("cairo could not add a page: the file is finished");
  const double points = 72.0 / image.dpi;
  const double width = image.width * points;
  const double height = image.height * points;
  if (s.surface == nullptr) {
    s.surface = cairo_pdf_surface_create_for_stream(append, &s.out, width, height);
    check(cairo_surface_status(s.surface), "start the PDF file");
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, "printview");
  } else {
    cairo_pdf_surface_set_size(s.surface, width, height);
  }

  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, image.width);
  s.mask.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* from = &image.bits[static_cast<std::size_t>(y) * image.stride];
    unsigned char* to = &s.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)];
    for (std::size_t i = 0; i < image.stride; ++i) to[i] = kToMask[from[i]];
    // Bits past the right edge stay clear.
    const int spare = static_cast<int>(image.stride) * 8 - image.width;
    if (spare > 0) {
      to[image.stride - 1] = static_cast<unsigned char>(to[image.stride - 1] & (0xFF >> spare));
    }
  }
  cairo_surface_t* mask = cairo_image_surface_create_for_data(s.mask.data(), CAIRO_FORMAT_A1,
                                                              image.width, image.height, stride);
  cairo_t* cr = cairo_create(s.surface);
  cairo_scale(cr, points, points);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_show_page(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_finish(mask);
  cairo_surface_destroy(mask);
  check(status, "draw a page");
}

std::vector<std::uint8_t> PdfDocument::finish() {
  State& s = *state_;
  if (s.surface == nullptr) throw std::runtime_error("cairo could not finish: no page was drawn");
  s.finished = true;
  cairo_surface_finish(s.surface);
  check(cairo_surface_status(s.surface), "finish the PDF file");
  cairo_surface_destroy(s.surface);
  s.surface = nullptr;
  return std::move(s.out);
}

}  // namespace printview
