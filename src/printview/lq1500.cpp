// The Epson LQ-1500: 24 pins 1/180 inch apart, downloadable characters with their own left
// space, width and right space, defined separately for draft and for letter quality.
//
//   ESC & 0 n m (l w r d...)...  define codes n to m: left space, width, right space and 3
//                                bytes a column (draft: 1/120 inch columns, at most 12 in
//                                all; letter quality 1/360 inch, 36; proportional 42)
//   ESC x n                      n odd: letter quality
//   ESC p n                      n odd: proportional (letter quality spacing)
//   ESC % n 0                    n odd: print the download set
//   ESC : 0 0 0                  copy the ROM characters into the download set
//   ESC 6 / ESC 7, ESC I n       codes 128-159 / 0-31 printable
//   ESC K / L / Y / Z n1 n2 ...  8-dot bit image (dots 1/60 inch apart) at 60, 120, 120, 240
//   ESC * m n1 n2 ...            bit image: modes 0-6 of 8 dots, 32, 33, 38, 39, 40 of 24
//   ESC 3 n, ESC J n             line spacing n/180 inch; feed n/180 inch now
//   ESC A n                      line spacing n/60 inch
//   ESC 0 / ESC 1 / ESC 2        line spacing 1/8, 7/72, 1/6 inch
//   ESC $ n1 n2, ESC \ n1 n2     head to (n1 + 256 n2)/60 inch; move by 1/180 inch steps in
//                                letter quality, 1/120 in draft
//   ESC C n, ESC C 0 n           form length n lines (1-127), n inches (1-22); top of form here
//   ESC @                        reset
//
// In all three modes a pin cannot fire in two neighbouring columns of a download character:
// the printer leaves out a dot whose pin fired in the column before, and printview draws that
// unless told to draw the stream as designed. Left and right space are blank columns; where
// two characters abut without them the rule runs on across the seam. The images at double
// speed, quadruple and hex density (ESC Y, ESC Z, ESC * 2, 3 and 40) follow the same rule.
//
// The commands it shares with the FX are read in escp.cpp.
#include <array>
#include <string>
#include <vector>

#include "printview/escp.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

struct LqCell {
  bool defined = false;
  int left = 0;
  int width = 0;
  int right = 0;
  std::vector<std::uint8_t> columns;  // 3 bytes a column, top band first
};

// The 24-dot image modes of ESC * and their column pitches; at 360 columns an inch a pin
// cannot fire in two neighbouring columns.
struct WideMode {
  std::uint8_t mode;
  std::int64_t pitch;
  bool drops_adjacent;
};
constexpr std::array<WideMode, 5> kWideModes = {{{32, k60th, false},
                                                 {33, k120th, false},
                                                 {38, kUnitsPerInch / 90, false},
                                                 {39, k180th, false},
                                                 {40, k360th, true}}};

class LqPrinter : public EscpPrinter {
 public:
  LqPrinter(ByteSource& source, DotSink& sink, const ReadOptions& options)
      : EscpPrinter(source, Family::kLq1500, sink, options, {k180th, k60th}) {}

 private:
  bool letter() const { return letter_quality_ || proportional_; }
  printhead::HeadMode headMode() const {
    return proportional_
               ? printhead::HeadMode::kLqProportional
               : (letter_quality_ ? printhead::HeadMode::kLqLetter : printhead::HeadMode::kLqDraft);
  }

  bool command(std::uint8_t c) override {
    switch (c) {
      case kDefineCharacters:
        define();
        return true;
      case kQuality:
        if (const auto n = parameter(c)) letter_quality_ = (*n & 1) != 0;
        return true;
      case kReset:
        letter_quality_ = false;
        break;  // and the rest as every Epson printer resets it
      default:
        break;
    }
    return EscpPrinter::command(c);
  }

  // The 8-dot images print with every third pin, 1/60 inch apart, at the FX's densities and
  // with its rule.
  void eightPinImage(std::uint8_t c, std::uint8_t mode) override {
    const printhead::HeadGeometry head = printhead::eightPinImageGeometry(mode);
    if (!head.drops_adjacent) {
      bitImage(commandName(c), head.column_units, 1, k60th);
      return;
    }
    const bool star = c == kImageMode;
    const Fast kind = mode == 2 ? (star ? kFastStar2 : kFastY) : (star ? kFastStar3 : kFastZ);
    bitImage(commandName(c), head, 1, k60th, dropped_[kind]);
  }

  bool otherImage(std::uint8_t mode) override {
    for (const WideMode& wide : kWideModes) {
      if (wide.mode != mode) continue;
      const std::string name = commandName(kImageMode);
      if (wide.drops_adjacent) {
        const printhead::HeadGeometry head{static_cast<int>(wide.pitch), kLqPinPitch, 1, 0, true};
        bitImage(name, head, 3, kLqPinPitch, dropped_[kFastStar40]);
      } else {
        bitImage(name, wide.pitch, 3, kLqPinPitch);
      }
      return true;
    }
    return false;
  }

  void addNotes(std::vector<std::string>& notes) const override {
    for (const DropNote& d : dropped_) {
      if (d.dots() > 0) notes.push_back(d.sentence());
    }
  }

  void forgetDefinitions() override {
    for (auto& set : sets_) {
      for (auto& cell : set) cell.defined = false;
    }
  }

  std::int64_t relativeStep() const override { return letter() ? k180th : k120th; }

  void printCharacter(std::uint8_t code) override {
    const LqCell& cell = sets_[letter() ? 1 : 0][code];
    if (!download_active_ || !cell.defined) {
      const rom::EpsonCharacter e = rom::epsonCharacter(code, country_, false);
      printOwnCharacter(letter() ? rom::Face::kLqLetter : rom::Face::kLqDraft, e.character,
                        {e.italic, false});
      return;
    }
    const printhead::HeadMode mode = headMode();
    const printhead::HeadGeometry head = printhead::headGeometry(mode);
    const std::int64_t pitch = head.column_units;
    const std::int64_t advance = (cell.left + cell.width + cell.right) * pitch;
    wrapFor(advance);
    if (stopped()) return;
    std::array<std::uint32_t, kLqMaxWidth> designed{};
    std::array<std::uint32_t, kLqMaxWidth> printed{};
    const auto width = static_cast<std::size_t>(cell.width);
    for (std::size_t j = 0; j < width; ++j) {
      std::uint32_t pins = 0;
      for (std::size_t band = 0; band < 3; ++band) {
        pins |= pinsOfByte(cell.columns[3 * j + band], static_cast<int>(8 * band));
      }
      designed[j] = pins;
    }
    const std::int64_t first = x_ + cell.left * pitch;
    const int dropped =
        followHead(head, first, std::span(designed).first(width), std::span(printed).first(width));
    for (std::size_t j = 0; j < width; ++j) {
      pinColumn(first + static_cast<std::int64_t>(j) * pitch, printed[j], head.pin_units);
    }
    countCharacterDrops(mode, code, dropped);
    x_ += advance;
  }

  // The definition belongs to the mode it was sent in.
  void define() {
    const std::optional<CodeRange> range = defineRange();
    if (!range) return;
    const std::string name = commandName(kDefineCharacters);
    const int limit =
        proportional_ ? kLqProportionalLimit : (letter_quality_ ? kLqLetterLimit : kLqDraftLimit);
    for (int code = range->first; code <= range->last; ++code) {
      if (!have(pos_, 3, name)) return;
      const int left = at(pos_);
      const int width = at(pos_ + 1);
      const int right = at(pos_ + 2);
      const auto data = static_cast<std::size_t>(3 * width);
      if (!have(pos_ + 3, data, name)) return;
      if (width > kLqMaxWidth || left + width + right > limit) {
        complain("malformed " + name + " for code " + std::to_string(code) + ": spacing " +
                 std::to_string(left) + "+" + std::to_string(width) + "+" + std::to_string(right) +
                 " exceeds " + std::to_string(limit) + ", ignored");
        pos_ += 3 + data;
        continue;
      }
      LqCell& cell = sets_[letter() ? 1 : 0][static_cast<std::size_t>(code)];
      cell.defined = true;
      cell.left = left;
      cell.width = width;
      cell.right = right;
      cell.columns.assign(this->data(pos_ + 3), this->data(pos_ + 3) + data);
      pos_ += 3 + data;
    }
  }

  bool letter_quality_ = false;
  std::array<std::array<LqCell, 256>, 2> sets_{};
  enum Fast { kFastY, kFastZ, kFastStar2, kFastStar3, kFastStar40, kFastKinds };
  std::array<DropNote, kFastKinds> dropped_{{{"ESC Y", "double-speed double density"},
                                             {"ESC Z", "quadruple density"},
                                             {"ESC * 2", "double-speed double density"},
                                             {"ESC * 3", "quadruple density"},
                                             {"ESC * 40", "hex density"}}};
};

}  // namespace

Reading readLq1500(ByteSource& source, DotSink& sink, const ReadOptions& options) {
  return LqPrinter(source, sink, options).run();
}

}  // namespace printview
