#pragma once
// Pages to one PDF file: each page at its true size, its 1-bit picture embedded as it is.
#include <cstdint>
#include <memory>
#include <vector>

#include "printview/render.h"

namespace printview {

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Throws std::runtime_error when cairo fails.
  void addPage(const PageImage& image);
  // The finished file; no more pages after this. Throws std::runtime_error when cairo fails.
  std::vector<std::uint8_t> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace printview
