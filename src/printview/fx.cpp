// The Epson FX: 9 pins 1/72 inch apart, downloadable characters of 11 columns, bit images at
// four densities.
//
//   ESC & 0 n m a d1..d11 ...   define codes n to m: per code an attribute and 11 columns
//   ESC % n 0                   n odd: print the download set
//   ESC : 0 0 0                 copy the ROM characters into the download set
//   ESC 6 / ESC 7               codes 128-159 and 255 printable / control codes
//   ESC I n                     n odd: codes 0-31 and 128-159 printable but for the controls
//   ESC p n                     n odd: proportional characters
//   ESC K / L / Y / Z n1 n2 ... bit image at 60, 120, 120 (fast), 240 columns an inch
//   ESC * m n1 n2 ...           bit image in mode m (0-6)
//   ESC 3 n, ESC A n, ESC J n   line spacing n/216, n/72 inch; feed n/216 inch now
//   ESC 0 / ESC 1 / ESC 2       line spacing 1/8, 7/72, 1/6 inch
//   ESC $ n1 n2, ESC \ n1 n2    head to (n1 + 256 n2)/60 inch; move by that many 1/120 inch
//   ESC C n, ESC C 0 n          form length n lines (1-127), n inches (1-22); top of form here
//   FF                          paper to the next top of form
//   ESC @                       reset
//
// The fast and quadruple-density images (ESC Y, ESC Z, ESC * 2, ESC * 3) and the download
// characters (printed in draft) cannot fire a pin in two neighbouring columns: the printer
// leaves out a dot that follows a printed dot of the same pin, and printview draws that unless
// told to draw the stream as designed. A character's blank twelfth column lets the pins rest,
// so the rule runs across the seam only between proportional characters, which abut, and from
// a fast image into a character (or back) that follows it at the same pitch.
//
// The commands it shares with the LQ-1500 are read in escp.cpp.
#include <array>
#include <string>

#include "printhead/fx_codes.h"
#include "printview/escp.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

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

  // The editors' sample lines send the codes by the same table.
  bool printable(std::uint8_t c) const override {
    return printhead::fxPrintsAsCharacter(c, {low_printable_, high_printable_});
  }

  void printCharacter(std::uint8_t code) override {
    const NinePinCell& cell = cells_[code];
    if (download_active_ && cell.defined) {
      constexpr printhead::HeadMode kMode = printhead::HeadMode::kFxDownload;
      printNinePinCell(cell, proportional_, code, kMode, printhead::headGeometry(kMode));
    } else {
      const rom::EpsonCharacter e = rom::epsonCharacter(code, country_, false);
      printOwnCharacter(rom::Face::kNinePin, e.character, {e.italic, false});
    }
  }

  void addNotes(std::vector<std::string>& notes) const override {
    for (const DropNote& d : dropped_) {
      if (d.dots() > 0) notes.push_back(d.sentence());
    }
  }

  void eightPinImage(std::uint8_t c, std::uint8_t mode) override {
    const std::string name = commandName(c);
    const printhead::HeadGeometry head = printhead::eightPinImageGeometry(mode);
    if (head.drops_adjacent) {
      // ESC * 2 and 3 are counted apart from ESC Y and Z.
      const bool star = c == kImageMode;
      fastImage(name, head,
                mode == 2 ? (star ? kFastStar2 : kFastY) : (star ? kFastStar3 : kFastZ));
      return;
    }
    bitImage(name, head.column_units, 1, head.pin_units);
  }

  void forgetDefinitions() override {
    for (auto& cell : cells_) cell.defined = false;
  }

  void fastImage(const std::string& name, const printhead::HeadGeometry& head, Fast kind) {
    bitImage(name, head, 1, head.pin_units, dropped_[kind]);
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

  std::array<NinePinCell, 256> cells_{};
  std::array<DropNote, kFastKinds> dropped_{{{"ESC Y", "double-speed double density"},
                                             {"ESC Z", "quadruple density"},
                                             {"ESC * 2", "double-speed double density"},
                                             {"ESC * 3", "quadruple density"}}};
};

}  // namespace

Reading readFx(ByteSource& source, DotSink& sink, const ReadOptions& options) {
  return FxPrinter(source, sink, options).run();
}

}  // namespace printview
