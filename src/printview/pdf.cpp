/*
 * Writes a PDF from front to back through a sink and never goes back over it. put counts the bytes
 * sent, newObject records that count as the object's offset, and finish turns the offsets into the
 * cross-reference table. Objects 1 to 3 have reserved numbers but are written last, because the
 * page tree must list the pages. Call addPage once for each page, then finish.
 */
#include "printview/pdf.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace printview {
namespace {

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kInfo = 3;

// Points with no more digits than they need: 612, 396.5, 12.125.
std::string points(double value) {
  std::array<char, 32> text{};
  // Three decimals guarantee a point in the text, so stripping zeros cannot eat into the whole
  // digits: 600.000 becomes "600." and then "600".
  std::snprintf(text.data(), text.size(), "%.3f", value);
  std::string s(text.data());
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string reference(int object) {
  return std::to_string(object) + " 0 R";
}

}  // namespace

PdfDocument::PdfDocument(Sink sink, int compression)
    : sink_(std::move(sink)), compression_(std::clamp(compression, 0, 9)) {
  // The binary comment line tells transfer programs that the file is not text.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // With three slots taken, the first newObject returns 4.
  offsets_.assign(3, 0);  // the catalog, the page tree and the information come at the end
}

void PdfDocument::put(std::string_view bytes) {
  sink_(bytes);
  written_ += bytes.size();
}

int PdfDocument::newObject() {
  offsets_.push_back(written_);
  const int object = static_cast<int>(offsets_.size());
  put(std::to_string(object) + " 0 obj\n");
  return object;
}

void PdfDocument::addPage(const PageImage& image) {
  if (finished_) throw std::runtime_error("cannot add a page: the PDF file is finished");
  const std::size_t bytes = image.stride * static_cast<std::size_t>(image.height);
  // The picture goes as it is: paper is 1, ink 0, which an image mask paints.
  const int picture = newObject();
  // The compressed size is unknown until the data has gone out, so the stream refers to the object
  // after it. No other object may be started in between: the first page gets picture 4, length 5,
  // contents 6 and page 7.
  const int length = picture + 1;
  put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
      std::to_string(image.height) +
      " /ImageMask true /BitsPerComponent 1 /Interpolate false /Filter /FlateDecode /Length " +
      reference(length) + " >>\nstream\n");
  z_stream z{};
  if (deflateInit(&z, compression_) != Z_OK) throw std::runtime_error("zlib could not start");
  std::array<unsigned char, 1 << 16> out{};
  std::size_t compressed = 0;
  z.next_in = const_cast<Bytef*>(image.bits.data());
  z.avail_in = static_cast<uInt>(bytes);
  int status = Z_OK;
  try {
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      // All the input is given at once, so Z_FINISH is right from the first call; each pass yields
      // at most 64 KiB until Z_STREAM_END.
      status = deflate(&z, Z_FINISH);
      if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib failed to compress a page");
      const std::size_t n = out.size() - z.avail_out;
      put(std::string_view(reinterpret_cast<const char*>(out.data()), n));
      compressed += n;
    } while (status != Z_STREAM_END);
  } catch (...) {
    // The sink may throw from put, and zlib's state must be freed then too.
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
  put("\nendstream\nendobj\n");
  newObject();
  put(std::to_string(compressed) + "\nendobj\n");

  // PDF measures in points, 72 to the inch: 1700 pixels at 200 dpi become 612 points.
  const double scale = 72.0 / image.dpi;
  const std::string width = points(image.width * scale);
  const std::string height = points(image.height * scale);
  // An image fills a unit square in PDF, so the matrix stretches it to the page size.
  const std::string drawing = "q " + width + " 0 0 " + height + " 0 0 cm /Page Do Q\n";
  const int contents = newObject();
  put("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing +
      "endstream\nendobj\n");
  page_objects_.push_back(newObject());
  put("<< /Type /Page /Parent " + reference(kPageTree) + " /MediaBox [ 0 0 " + width + " " +
      height + " ] /Resources << /XObject << /Page " + reference(picture) + " >> >> /Contents " +
      reference(contents) + " >>\nendobj\n");
}

void PdfDocument::finish() {
  if (finished_) return;
  // Set before writing, so a second call after the sink has thrown writes nothing more.
  finished_ = true;
  offsets_[kPageTree - 1] = written_;
  std::string kids;
  for (const int page : page_objects_) kids += (kids.empty() ? "" : " ") + reference(page);
  put(std::to_string(kPageTree) + " 0 obj\n<< /Type /Pages /Kids [ " + kids + " ] /Count " +
      std::to_string(page_objects_.size()) + " >>\nendobj\n");
  offsets_[kCatalog - 1] = written_;
  put(std::to_string(kCatalog) + " 0 obj\n<< /Type /Catalog /Pages " + reference(kPageTree) +
      " >>\nendobj\n");
  offsets_[kInfo - 1] = written_;
  put(std::to_string(kInfo) + " 0 obj\n<< /Creator (printview) >>\nendobj\n");
  const std::size_t table = written_;
  std::string xref = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets_) {
    std::array<char, 24> line{};
    // The format wants entries of exactly 20 bytes, hence the space before the newline.
    std::snprintf(line.data(), line.size(), "%010zu 00000 n \n", offset);
    xref += line.data();
  }
  put(xref);
  put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + reference(kCatalog) +
      " /Info " + reference(kInfo) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
}

}  // namespace printview
