#pragma once
// Pages to one PDF file, each written as soon as it is finished: its true size, its 1-bit
// picture as an image mask compressed at the level asked for. Memory holds no page.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "printview/render.h"

namespace printview {

class PdfDocument {
 public:
  // Where the file's bytes go, in order; it may throw to stop the writing.
  using Sink = std::function<void(std::string_view bytes)>;

  PdfDocument(Sink sink, int compression = kDefaultCompression);

  // Throws std::runtime_error when zlib fails.
  void addPage(const PageImage& image);
  // The page tree, the cross-reference table and the trailer; no more pages after this.
  void finish();
  int pages() const { return static_cast<int>(page_objects_.size()); }

 private:
  int newObject();  // its number; its offset is where the file has got to
  void put(std::string_view bytes);

  Sink sink_;
  int compression_;
  std::size_t written_ = 0;
  std::vector<std::size_t> offsets_;  // of object n at n - 1
  std::vector<int> page_objects_;
  bool finished_ = false;
};

}  // namespace printview
