// Any bytes, as each printer: the interpreter must stay inside the input and keep every dot
// on the paper, and, for the printer the stream is taken for, the page bookkeeping must place
// every dot it made. No picture is drawn or encoded and no dot is kept: the interpreter is what
// meets hostile input, and the more inputs a second, the more of it is reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "printview/interpreter.h"
#include "printview/render.h"

namespace {

// The page bookkeeping draws nothing, but it is set up for a resolution: at 240 dots an inch
// every pitch but 1/216 inch is a whole number of pixels, so it needs few dot shapes, and its
// band is small.
constexpr int kCountingDpi = 240;

// Checks each dot as it is printed and, when asked to, hands it to the page bookkeeping,
// which draws nothing.
class CheckedDots : public printview::DotSink {
 public:
  CheckedDots(printview::Family family, bool count_pages) {
    if (!count_pages) return;
    pages_.emplace(
        family == printview::Family::kLq1500 ? printview::kLqPinPitch : printview::kNinePinPitch,
        kCountingDpi, printview::PageRasteriser::PageDone{}, [](int) { return false; });
  }
  void dot(std::int64_t x, std::int64_t y) override {
    if (x < 0 || x >= printview::kLineLength || y < 0) std::abort();
    last_page_ = std::max(last_page_, printview::pageOf(y));
    if (pages_) pages_->dot(x, y);
  }
  // The page-at-a-time drawing relies on the paper only moving up and on no dot falling
  // further below the head than kMaxPinReach: its pages must be the paper's.
  void finish() {
    if (last_page_ + 1 > printview::kMaxPages) std::abort();
    if (!pages_) return;
    pages_->finish();
    if (pages_->misplacedDots() != 0 || pages_->pages() != last_page_ + 1) std::abort();
  }

 private:
  std::optional<printview::PageRasteriser> pages_;
  int last_page_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const printview::Family guessed = printview::guessFamily(bytes).family;
  for (auto family :
       {printview::Family::kFx, printview::Family::kProprinter, printview::Family::kLq1500}) {
    CheckedDots dots(family, family == guessed);
    (void)printview::interpret(bytes, family, dots);
    dots.finish();
  }
  return 0;
}
