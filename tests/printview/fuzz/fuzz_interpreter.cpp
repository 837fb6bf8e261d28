// Any bytes, as one printer: the interpreter must stay inside the input and keep every dot on
// the paper, and the page bookkeeping must place every dot it made. No picture is drawn or
// encoded and no dot is kept: the interpreter is what meets hostile input, and the more inputs
// a second, the more of it is reached.
//
// The first byte's two low bits pick the printer: 0 the FX, 1 the Proprinter, 2 the LQ-1500,
// 3 the one the stream is guessed to be for. The byte stays part of the stream: codes 0 to 3
// print nothing on any of them, and a stream that begins with ESC (27) is read as guessed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "printview/interpreter.h"
#include "printview/render.h"

namespace {

// The page bookkeeping draws nothing, but it is set up for a resolution: at 240 dots an inch
// every pitch but 1/216 inch is a whole number of pixels, so it needs few dot shapes, and its
// band is small.
constexpr int kCountingDpi = 240;

constexpr std::array<printview::Family, 3> kFamilies{
    printview::Family::kFx, printview::Family::kProprinter, printview::Family::kLq1500};

// Checks each dot as it is printed and hands it to the page bookkeeping, which draws nothing.
class CheckedDots : public printview::DotSink {
 public:
  explicit CheckedDots(printview::Family family)
      : pages_(family == printview::Family::kLq1500 ? printview::kLqPinPitch
                                                    : printview::kNinePinPitch,
               kCountingDpi, printview::PageRasteriser::PageDone{}, [](int) { return false; }) {}
  // The checks are no code under test: left out of the coverage (and its comparison tracing),
  // they cost little on the way of every dot.
  __attribute__((no_sanitize("coverage"))) void dot(std::int64_t x, std::int64_t y) override {
    if (x < 0 || x >= printview::kLineLength || y < 0) std::abort();
    lowest_ = std::max(lowest_, y);
    pages_.dot(x, y);
  }
  void cutForms(int page, std::int64_t end, std::int64_t length) override {
    forms_.cut(page, end, length);
    pages_.cutForms(page, end, length);
  }
  // The page-at-a-time drawing relies on the paper only moving up and on no dot falling
  // further below the head than kMaxPinReach: its pages must be the paper's.
  void finish() {
    const int last_page = forms_.pageOf(lowest_);
    if (last_page + 1 > printview::kMaxPages) std::abort();
    pages_.finish();
    if (pages_.misplacedDots() != 0 || pages_.pages() != last_page + 1) std::abort();
  }

 private:
  printview::PageRasteriser pages_;
  printview::FormLayout forms_;
  std::int64_t lowest_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  // The guess reads every stream that comes without --printer, so it reads every input here.
  const printview::Family guessed = printview::guessFamily(bytes).family;
  const unsigned pick = data[0] & 3u;
  const printview::Family family = pick < kFamilies.size() ? kFamilies[pick] : guessed;
  CheckedDots dots(family);
  (void)printview::interpret(bytes, family, dots);
  dots.finish();
  return 0;
}
