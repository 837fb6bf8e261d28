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
//
// The commands it shares with the LQ-1500 are read in escp.cpp.
#include <array>
#include <bit>

#include "printview/escp.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

// The dots the fast images leave out, for one command: how many and on which printed lines.
struct Dropped {
  Dropped(const char* c, const char* m) : command(c), mode(m) {}

  const char* command;
  const char* mode;
  std::uint64_t dots = 0;
  std::vector<std::pair<int, int>> lines;  // ranges, first to last
  bool more_lines = false;

  static constexpr std::size_t kMaxRanges = 12;

  void add(int count, int line) {
    dots += static_cast<std::uint64_t>(count);
    if (!lines.empty() && line <= lines.back().second + 1) {
      lines.back().second = std::max(lines.back().second, line);
    } else if (lines.size() < kMaxRanges) {
      lines.push_back({line, line});
    } else {
      more_lines = true;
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
    if (more_lines) s += " and more";
    return s + "; --as-designed draws them";
  }
};

class FxPrinter : public EscpPrinter {
 public:
  FxPrinter(ByteSource& source, DotSink& sink, const ReadOptions& options)
      : EscpPrinter(source, Family::kFx, sink, options, {k216th, k72nd}) {}

 private:
  enum Fast { kFastY, kFastZ, kFastStar2, kFastStar3, kFastKinds };

  bool command(std::uint8_t c) override {
    switch (c) {
      case kDefineCharacters:
        define();
        return true;
      case kQuality:  // the LQ printers' quality switch: nothing on the FX
        parameter(c);
        return true;
      default:
        return EscpPrinter::command(c);
    }
  }

  void printCharacter(std::uint8_t code) override {
    last_.valid = false;
    const NinePinCell& cell = cells_[code];
    if (download_active_ && cell.defined) {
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

  void eightPinImage(std::uint8_t c, std::uint8_t mode) override {
    const std::string name = commandName(c);
    const std::int64_t pitch = kEightPinModePitch[mode];
    if (mode == 2 || mode == 3) {
      // ESC * 2 and 3 are counted apart from ESC Y and Z.
      const bool star = c == kImageMode;
      fastImage(name, pitch,
                mode == 2 ? (star ? kFastStar2 : kFastY) : (star ? kFastStar3 : kFastZ));
      return;
    }
    last_.valid = false;
    bitImage(name, pitch, 1, kNinePinPitch);
  }

  void forgetDefinitions() override {
    for (auto& cell : cells_) cell.defined = false;
  }

  void fastImage(const std::string& name, std::int64_t pitch, Fast kind) {
    if (options_.as_designed) {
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
    const std::optional<CodeRange> range = defineRange();
    if (!range) return;
    const std::string name = commandName(kDefineCharacters);
    for (int code = range->first; code <= range->last; ++code) {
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

  std::array<NinePinCell, 256> cells_{};
  LastColumn last_;
  std::array<Dropped, kFastKinds> dropped_{{{"ESC Y", "double-speed double density"},
                                            {"ESC Z", "quadruple density"},
                                            {"ESC * 2", "double-speed double density"},
                                            {"ESC * 3", "quadruple density"}}};
};

}  // namespace

Reading readFx(ByteSource& source, DotSink& sink, const ReadOptions& options) {
  return FxPrinter(source, sink, options).run();
}

}  // namespace printview
