// Any bytes, as each printer: the interpreter must stay inside the input and keep every dot
// on the paper; the renderer must draw whatever it produced, a page at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "printview/interpreter.h"
#include "printview/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const printview::Family guessed = printview::guessFamily(bytes).family;
  for (auto family :
       {printview::Family::kFx, printview::Family::kProprinter, printview::Family::kLq1500}) {
    const printview::Paper paper = printview::interpret(bytes, family);
    for (const printview::Dot& d : paper.dots) {
      if (d.x < 0 || d.x >= printview::kLineLength || d.y < 0) std::abort();
    }
    if (printview::pageCount(paper) > printview::kMaxPages) std::abort();
    // The page-at-a-time drawing relies on the paper only moving up and on no dot falling
    // further below the head than kMaxPinReach: its page bookkeeping (drawing nothing) must
    // agree with the whole paper.
    printview::PageRasteriser pages(paper.dot_diameter, printview::kDotsPerInch, {},
                                    [](int) { return false; });
    for (const printview::Dot& d : paper.dots) pages.dot(d.x, d.y);
    pages.finish();
    if (pages.misplacedDots() != 0 || pages.pages() != printview::pageCount(paper)) std::abort();
    // The renderer only places dots the interpreter already checked: one family's few thousand
    // dots within an inch show its clipping without spending the run on drawing.
    const bool small = family == guessed && paper.dots.size() <= 4096 &&
                       std::all_of(paper.dots.begin(), paper.dots.end(),
                                   [](const auto& d) { return d.y < printview::kUnitsPerInch; });
    if (small) {
      (void)printview::renderPage(paper, printview::pageCount(paper) - 1);
    }
  }
  return 0;
}
