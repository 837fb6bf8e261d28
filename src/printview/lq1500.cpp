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
//   ESC @                        reset
#include <array>
#include <vector>

#include "printview/printer.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

std::optional<Skip> lqSkip(std::uint8_t c) {
  switch (c) {
    case '#':
    case '4':
    case '5':
    case '8':
    case '9':
    case '<':
    case '=':
    case '>':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'M':
    case 'O':
    case 'P':
    case 'T':
    case 'g':
    case 14:
    case 15:
      return Skip{SkipKind::kFixed, 0};
    case '!':
    case '-':
    case '/':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'W':
    case 'a':
    case 'i':
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'w':
    case 25:
      return Skip{SkipKind::kFixed, 1};
    case 'e':
    case 'f':
    case '?':
      return Skip{SkipKind::kFixed, 2};
    case 'B':
    case 'D':
      return Skip{SkipKind::kUntilNul, 0};
    case 'b':
      return Skip{SkipKind::kOneThenNul, 0};
    case 'C':
      return Skip{SkipKind::kMarginC, 0};
    case '^':
      return Skip{SkipKind::kImage9, 0};
    default:
      return std::nullopt;
  }
}

struct LqCell {
  bool defined = false;
  int left = 0;
  int width = 0;
  int right = 0;
  std::vector<std::uint8_t> columns;  // 3 bytes a column, top band first
};

// The printer's own characters: each font dot as 3 by 3 pins.
constexpr int kOwnCharacterBlock = 3;

class LqPrinter : public Printer {
 public:
  LqPrinter(Bytes bytes, DotSink& sink, const ReadOptions& options)
      : Printer(bytes, Family::kLq1500, sink, options) {}

 private:
  bool letter() const { return letterQuality_ || proportional_; }

  bool command(std::uint8_t c) override {
    switch (c) {
      case kImage60:
        bitImage(commandName(c), k60th, 1, k60th);
        return true;
      case kImage120:
      case kImage120Fast:
        bitImage(commandName(c), k120th, 1, k60th);
        return true;
      case kImage240:
        bitImage(commandName(c), k240th, 1, k60th);
        return true;
      case kImageMode:
        imageMode();
        return true;
      case kSpacing216:
        if (const auto n = parameter(c)) lineSpacing_ = *n * k180th;
        return true;
      case kSpacingEighth:
        lineSpacing_ = kUnitsPerInch / 8;
        return true;
      case kSpacing7of72:
        lineSpacing_ = 7 * k72nd;
        return true;
      case kSpacingSixth:
        lineSpacing_ = kSixthInch;
        return true;
      case kSpacing72:
        if (const auto n = parameter(c)) lineSpacing_ = *n * k60th;
        return true;
      case kFeedNow:
        if (const auto n = parameter(c)) feed(*n * k180th);
        return true;
      case kDefineCharacters:
        define();
        return true;
      case kSelectSet:
        if (!have(pos_, 2, commandName(c))) return true;
        downloadActive_ = (at(pos_) & 1) != 0;
        pos_ += 2;
        return true;
      case kCopyRom:
        if (!have(pos_, 3, commandName(c))) return true;
        pos_ += 3;
        // The download set now holds the ROM shapes, which is what an undefined code shows.
        for (auto& set : sets_) {
          for (auto& cell : set) cell.defined = false;
        }
        return true;
      case kHighCodesOn:
        highPrintable_ = true;
        return true;
      case kHighCodesOff:
        highPrintable_ = false;
        return true;
      case kLowCodes:
        if (const auto n = parameter(c)) lowPrintable_ = (*n & 1) != 0;
        return true;
      case kProportional:
        if (const auto n = parameter(c)) proportional_ = (*n & 1) != 0;
        return true;
      case kQuality:
        if (const auto n = parameter(c)) letterQuality_ = (*n & 1) != 0;
        return true;
      case kAbsolutePosition:
        if (!have(pos_, 2, commandName(c))) return true;
        x_ = word(pos_) * k60th;
        pos_ += 2;
        return true;
      case kRelativePosition: {
        if (!have(pos_, 2, commandName(c))) return true;
        const auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(word(pos_)));
        pos_ += 2;
        x_ = std::max<std::int64_t>(0, x_ + steps * (letter() ? k180th : k120th));
        return true;
      }
      case kReset:
        lineSpacing_ = kSixthInch;
        downloadActive_ = highPrintable_ = lowPrintable_ = proportional_ = letterQuality_ = false;
        return true;
      default:
        return false;
    }
  }

  std::optional<Skip> skipFor(std::uint8_t c) const override { return lqSkip(c); }

  void printCharacter(std::uint8_t code) override {
    const LqCell& cell = sets_[letter() ? 1 : 0][code];
    if (!downloadActive_ || !cell.defined) {
      printOwnCharacter(code, kOwnCharacterBlock);
      return;
    }
    const std::int64_t pitch = letter() ? k360th : k120th;
    const std::int64_t advance = (cell.left + cell.width + cell.right) * pitch;
    wrapFor(advance);
    if (stopped()) return;
    for (int j = 0; j < cell.width; ++j) {
      twentyFourPinColumn(x_ + (cell.left + j) * pitch,
                          &cell.columns[static_cast<std::size_t>(3 * j)]);
    }
    x_ += advance;
  }

  void imageMode() {
    const auto m = parameter(kImageMode);
    if (!m) return;
    static constexpr std::array<std::int64_t, 7> kEightPin = {
        k60th, k120th, k120th, k240th, kUnitsPerInch / 80, k72nd, kUnitsPerInch / 90};
    const std::string name = commandName(kImageMode);
    if (*m < kEightPin.size()) {
      bitImage(name, kEightPin[*m], 1, k60th);
      return;
    }
    switch (*m) {
      case 32:
        bitImage(name, k60th, 3, kLqPinPitch);
        return;
      case 33:
        bitImage(name, k120th, 3, kLqPinPitch);
        return;
      case 38:
        bitImage(name, kUnitsPerInch / 90, 3, kLqPinPitch);
        return;
      case 39:
        bitImage(name, k180th, 3, kLqPinPitch);
        return;
      case 40:
        bitImage(name, k360th, 3, kLqPinPitch);
        return;
      default:
        fail("ESC * with unknown mode " + std::to_string(*m) + ": its data length is unknown");
    }
  }

  // The definition belongs to the mode it was sent in.
  void define() {
    const std::string name = commandName(kDefineCharacters);
    if (!have(pos_, 3, name)) return;
    const std::uint8_t zero = at(pos_);
    const int first = at(pos_ + 1);
    const int last = at(pos_ + 2);
    pos_ += 3;
    if (zero != 0 || first > last) {
      fail("malformed " + name + ": expected 0, first code, last code; got " +
           std::to_string(zero) + " " + std::to_string(first) + " " + std::to_string(last));
      return;
    }
    const int limit =
        proportional_ ? kLqProportionalLimit : (letterQuality_ ? kLqLetterLimit : kLqDraftLimit);
    for (int code = first; code <= last; ++code) {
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

  bool proportional_ = false;
  bool letterQuality_ = false;
  std::array<std::array<LqCell, 256>, 2> sets_{};
};

}  // namespace

Reading readLq1500(Bytes bytes, DotSink& sink, const ReadOptions& options) {
  return LqPrinter(bytes, sink, options).run();
}

}  // namespace printview
