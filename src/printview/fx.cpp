// The Epson FX: 9 pins 1/72 inch apart, downloadable characters of 11 columns, bit images at
// four densities.
//
//   ESC & 0 n m a d1..d11 ...   define codes n to m: per code an attribute and 11 columns
//   ESC % n 0                   n odd: print the download set
//   ESC : 0 0 0                 copy the ROM characters into the download set
//   ESC 6 / ESC 7               codes 128-159 printable / control codes
//   ESC I n                     n odd: codes 0-31 printable
//   ESC p n                     n odd: proportional characters
//   ESC K / L / Y / Z n1 n2 ... bit image at 60, 120, 120 (fast), 240 columns an inch
//   ESC * m n1 n2 ...           bit image in mode m (0-6)
//   ESC 3 n, ESC A n, ESC J n   line spacing n/216, n/72 inch; feed n/216 inch now
//   ESC 0 / ESC 1 / ESC 2       line spacing 1/8, 7/72, 1/6 inch
//   ESC $ n1 n2, ESC \ n1 n2    head to (n1 + 256 n2)/60 inch; move by that many 1/120 inch
//   ESC @                       reset
//
// The fast and quadruple-density images (ESC Y, ESC Z, ESC * 2, ESC * 3) cannot fire a pin in
// two neighbouring columns: the printer leaves out a dot that follows a printed dot of the same
// pin, and printview draws that unless told to draw the stream as designed.
#include <array>
#include <bit>

#include "printview/printer.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

std::optional<Skip> fxSkip(std::uint8_t c) {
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

// The dots the fast images leave out, for one command: how many and on which printed lines.
struct Dropped {
  Dropped(const char* c, const char* m) : command(c), mode(m) {}

  const char* command;
  const char* mode;
  std::uint64_t dots = 0;
  std::vector<std::pair<int, int>> lines;  // ranges, first to last
  bool moreLines = false;

  static constexpr std::size_t kMaxRanges = 12;

  void add(int count, int line) {
    dots += static_cast<std::uint64_t>(count);
    if (!lines.empty() && line <= lines.back().second + 1) {
      lines.back().second = std::max(lines.back().second, line);
    } else if (lines.size() < kMaxRanges) {
      lines.push_back({line, line});
    } else {
      moreLines = true;
    }
  }

  std::string sentence() const {
    std::string s = std::string(command) + ": " + std::to_string(dots) +
                    " adjacent dots not printed (" + mode + ") on printed line";
    s += lines.size() == 1 && lines[0].first == lines[0].second ? " " : "s ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) s += ", ";
      s += std::to_string(lines[i].first);
      if (lines[i].second != lines[i].first) {
        s += '-';
        s += std::to_string(lines[i].second);
      }
    }
    if (moreLines) s += " and more";
    return s + "; --as-designed draws them";
  }
};

class FxPrinter : public Printer {
 public:
  FxPrinter(Bytes bytes, DotSink& sink, const ReadOptions& options)
      : Printer(bytes, Family::kFx, sink, options) {}

 private:
  enum Fast { kFastY, kFastZ, kFastStar2, kFastStar3, kFastKinds };

  bool command(std::uint8_t c) override {
    switch (c) {
      case kImage60:
        last_.valid = false;
        bitImage(commandName(c), k60th, 1, kNinePinPitch);
        return true;
      case kImage120:
        last_.valid = false;
        bitImage(commandName(c), k120th, 1, kNinePinPitch);
        return true;
      case kImage120Fast:
        fastImage(commandName(c), k120th, kFastY);
        return true;
      case kImage240:
        fastImage(commandName(c), k240th, kFastZ);
        return true;
      case kImageMode:
        imageMode();
        return true;
      case kSpacing216:
        if (const auto n = parameter(c)) lineSpacing_ = *n * k216th;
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
        if (const auto n = parameter(c)) lineSpacing_ = *n * k72nd;
        return true;
      case kFeedNow:
        if (const auto n = parameter(c)) feed(*n * k216th);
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
        for (auto& cell : cells_) cell.defined = false;
        return true;
      case kHighCodesOn:
        highPrintable_ = true;
        return true;
      case kHighCodesOff:
        highPrintable_ = false;
        return true;
      case kLowCodes:
        if (const auto n = parameter(c)) lowPrintable_ = (*n & 1) != 0;  // 1 or "1"
        return true;
      case kProportional:
        if (const auto n = parameter(c)) proportional_ = (*n & 1) != 0;
        return true;
      case kQuality:  // the LQ printers' quality switch: nothing on the FX
        parameter(c);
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
        x_ = std::max<std::int64_t>(0, x_ + steps * k120th);
        return true;
      }
      case kReset:
        lineSpacing_ = kSixthInch;
        downloadActive_ = highPrintable_ = lowPrintable_ = proportional_ = false;
        return true;
      default:
        return false;
    }
  }

  std::optional<Skip> skipFor(std::uint8_t c) const override { return fxSkip(c); }

  void printCharacter(std::uint8_t code) override {
    last_.valid = false;
    const NinePinCell& cell = cells_[code];
    if (downloadActive_ && cell.defined) {
      printNinePinCell(cell, proportional_);
    } else {
      printOwnCharacter(code, 1);
    }
  }

  void addNotes(std::vector<std::string>& notes) const override {
    for (const Dropped& d : dropped_) {
      if (d.dots > 0) notes.push_back(d.sentence());
    }
  }

  void imageMode() {
    const auto m = parameter(kImageMode);
    if (!m) return;
    static constexpr std::array<std::int64_t, 7> kPitch = {
        k60th, k120th, k120th, k240th, kUnitsPerInch / 80, k72nd, kUnitsPerInch / 90};
    const std::string name = commandName(kImageMode);
    if (*m == 2) {
      fastImage(name, k120th, kFastStar2);
    } else if (*m == 3) {
      fastImage(name, k240th, kFastStar3);
    } else if (*m < kPitch.size()) {
      last_.valid = false;
      bitImage(name, kPitch[*m], 1, kNinePinPitch);
    } else {
      fail("ESC * with unknown mode " + std::to_string(*m) + ": its data length is unknown");
    }
  }

  void fastImage(const std::string& name, std::int64_t pitch, Fast kind) {
    if (options_.asDesigned) {
      bitImage(name, pitch, 1, kNinePinPitch);
      return;
    }
    Dropped& dropped = dropped_[kind];
    bitImage(name, pitch, 1, kNinePinPitch, [&](std::int64_t x, std::uint8_t bits) {
      const bool follows =
          last_.valid && last_.y == y_ && last_.pitch == pitch && last_.x + pitch == x;
      const auto printed = static_cast<std::uint8_t>(follows ? bits & ~last_.printed : bits);
      if (printed != bits && x < kLineLength) {
        // The first dot of a line starts it, so the line is the one just printed on.
        dropped.add(std::popcount(static_cast<unsigned>(bits & ~printed)), printedLine());
      }
      last_ = {true, x, y_, pitch, printed};
      return printed;
    });
  }

  // ESC & 0 n m, then for each code an attribute byte and 11 column bytes.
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
    for (int code = first; code <= last; ++code) {
      if (!have(pos_, 1 + kNinePinDataColumns, name)) return;
      NinePinCell& cell = cells_[static_cast<std::size_t>(code)];
      const std::uint8_t attribute = at(pos_++);
      cell.defined = true;
      cell.top = (attribute & 0x80) != 0;
      cell.first = (attribute >> 4) & 0x07;
      cell.last = attribute & 0x0F;
      for (auto& col : cell.columns) col = at(pos_++);
    }
  }

  struct LastColumn {
    bool valid = false;
    std::int64_t x = 0, y = 0, pitch = 0;
    std::uint8_t printed = 0;
  };

  bool proportional_ = false;
  std::array<NinePinCell, 256> cells_{};
  LastColumn last_;
  std::array<Dropped, kFastKinds> dropped_{{{"ESC Y", "double-speed double density"},
                                            {"ESC Z", "quadruple density"},
                                            {"ESC * 2", "double-speed double density"},
                                            {"ESC * 3", "quadruple density"}}};
};

}  // namespace

Reading readFx(Bytes bytes, DotSink& sink, const ReadOptions& options) {
  return FxPrinter(bytes, sink, options).run();
}

}  // namespace printview
