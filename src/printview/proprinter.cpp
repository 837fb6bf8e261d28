// The IBM Proprinter: 9 pins 1/72 inch apart, downloadable characters of 11 columns that print
// with the top eight pins or, for descenders, the bottom eight.
//
//   ESC = n1 n2 20 (c a 0 d1..d11)...  download: per character its code, an attribute (bit 7
//                                      or bit 0 set: the bottom eight pins, else the top
//                                      eight) and 11 columns; n1 n2 = 0 clears the download set
//   ESC I n                            print mode: n & 4 the download set, n & 2 letter
//                                      quality
//   ESC K / L / Y / Z n1 n2 ...        bit image at 60, 120, 120, 240 columns an inch
//   ESC 3 n, ESC J n                   line spacing n/216 inch; feed n/216 inch now
//   ESC A n, then ESC 2                line spacing n/72 inch, taking effect at ESC 2
//   ESC 0 / ESC 1                      line spacing 1/8, 7/72 inch
//   ESC C n, ESC C 0 n                 form length n lines, n inches (1-255); top of form at
//                                      the present line
//   ESC 4                              top of form at the present line
//   ESC X n1 n2                        margins: print from column n1 to column n2 (0: as
//                                      they are)
//   ESC D n1 ... 0, ESC B n1 ... 0     tab stops at columns, vertical ones at lines (from 1)
//   ESC 6 / ESC 7                      character set 2 (codes 128-159 print) / set 1 (they
//                                      are the controls again)
//   ESC \ n1 n2 ..., ESC ^ n           n1 + 256 n2 codes, or one, printed as characters
//   SI, ESC :, DC2                     17.1 or 20 characters an inch, 12, 10
//   ESC W n, SO / DC4                  n odd: double width; double width for the line
//   ESC E / F, ESC G / H               emphasized (not in condensed), double strike
//   ESC - n, ESC _ n                   n odd: underline, overscore
//   ESC S n, ESC T                     superscript (n even) or subscript; script off
//   CAN                                take back the line not yet printed
//
// In draft a pin cannot fire in two neighbouring columns of a download character: the
// printers of this family leave out horizontally adjacent dots, so a dot whose pin fired in
// the column before is not printed; in letter quality every dot prints. Each character is
// followed by a blank column, so the rule starts afresh with every character. The fast and
// quadruple-density images (ESC Y, ESC Z) leave out adjacent dots of a pin alike; ESC K and
// ESC L print every dot.
//
// A line feed leaves the head where it is: returning it is the carriage return's job.
#include <algorithm>
#include <string>
#include <vector>

#include "printview/printer.h"
#include "printview/printer_codes.h"
#include "textio/forms.h"

namespace printview {
namespace {

using namespace codes;

constexpr int kMaxFormLines = 255;
constexpr int kMaxFormInches = 255;
constexpr std::size_t kMaxTabs = 28;
constexpr std::size_t kMaxVerticalTabs = 64;

constexpr SkipTable kProprinterSkips = [] {
  SkipTable t;
  // One line left to right, cancel skip over perforation, clear tabs.
  t.add("<OR", {SkipKind::kFixed, 0});
  // Automatic line feed, skip over perforation, direction, proportional, deselect.
  t.add("5NUPQ", {SkipKind::kFixed, 1});
  return t;
}();

class ProprinterPrinter : public Printer {
 public:
  ProprinterPrinter(ByteSource& source, DotSink& sink, const ReadOptions& options)
      : Printer(source, Family::kProprinter, sink, options, kProprinterSkips) {
    high_printable_ = true;  // character set 2 until ESC 7
  }

 private:
  bool command(std::uint8_t c) override {
    if (const std::optional<std::uint8_t> mode = imageCommandMode(c)) {
      image(c, *mode);
      return true;
    }
    if (lineSpacingCommand(c, k216th)) return true;
    if (modeCommand(c)) return true;
    switch (c) {
      case kDownload:
        download();
        return true;
      case kLowCodes:  // print mode: 0, 2 the printer's own set; 4, 6 the download set
        if (const auto n = parameter(c)) {
          download_active_ = (*n & 4) != 0;
          letter_quality_ = (*n & 2) != 0;
        }
        return true;
      case kSpacing72:
        if (const auto n = parameter(c)) pending_ = *n * k72nd;
        return true;
      case kSpacingSixth:
        line_spacing_ = pending_;
        return true;
      case kFormLength:
        formLength(c, kMaxFormLines, kMaxFormInches);
        return true;
      case kTopOfForm:
        topOfFormHere();
        return true;
      case kMargins:
        margins();
        return true;
      case kHorizontalTabs: {
        std::vector<std::int64_t> stops;
        for (const int n : stopList(c, kMaxTabs)) stops.push_back((n - 1) * kTextCell);
        setTabs(std::move(stops));
        return true;
      }
      case kVerticalTabs: {
        std::vector<std::int64_t> stops;
        for (const int n : stopList(c, kMaxVerticalTabs)) stops.push_back((n - 1) * line_spacing_);
        setVerticalTabs(std::move(stops));
        return true;
      }
      default:
        return false;
    }
  }

  bool feedReturns() const override { return false; }
  // DEL is no command of this family: CAN alone takes the line back.
  bool deletes() const override { return false; }

  bool modeControl(std::uint8_t c) override {
    // DC2 is 10 characters an inch here: it ends elite too.
    if (c == kDeviceControl2) modes_.elite = false;
    return Printer::modeControl(c);
  }

  bool modeCommand(std::uint8_t c) {
    if (sharedModeCommand(c)) return true;
    switch (c) {
      case kProprinterElite:
        modes_.elite = true;
        return true;
      case kOverscore:
        if (const auto v = switchParameter(c)) modes_.overscore = *v;
        return true;
      case kSet2:
      case kSet1:
        // Set 2 prints codes 128-159 as characters; set 1 leaves them to the controls.
        high_printable_ = c == kSet2;
        return true;
      case kPrintAll:
        if (have(pos_, 2, commandName(c))) {
          const auto count = static_cast<std::size_t>(word(pos_));
          pos_ += 2;
          printAsCharacters(c, count);
        }
        return true;
      case kPrintOne:
        printAsCharacters(c, 1);
        return true;
      default:
        return false;
    }
  }

  // The next `count` bytes print as characters, controls and ESC included.
  void printAsCharacters(std::uint8_t c, std::size_t count) {
    for (std::size_t i = 0; i < count && !stopped(); ++i) {
      if (!have(pos_, 1, commandName(c))) return;
      const std::uint8_t code = at(pos_++);
      printCharacter(code);
    }
  }

  // Emphasized prints in pica and elite, not in condensed; condensed after 12 characters an
  // inch is 20 an inch.
  PrintStyle style() const {
    const ModeSwitches& m = modes_;
    PrintStyle s;
    s.face = rom::Face::kNinePin;
    if (m.condensed) {
      s.cell = m.elite ? kCondensedEliteCell : kCondensedCell;
    } else {
      s.cell = m.elite ? kEliteCell : kTextCell;
      s.emphasized = m.emphasized;
    }
    s.double_strike = m.double_strike;
    s.underline = m.underline;
    s.overscore = m.overscore;
    s.script = m.script;
    s.double_width = m.double_width || m.wide_line;
    if (s.double_width) s.cell *= 2;
    s.adjacent_rule = !s.emphasized;
    return s;
  }

  // ESC K and L print every dot; the fast ESC Y and the quadruple-density ESC Z cannot fire a
  // pin in two neighbouring columns, as on the FX.
  void image(std::uint8_t c, std::uint8_t mode) {
    const printhead::HeadGeometry head = printhead::eightPinImageGeometry(mode);
    if (!head.drops_adjacent) {
      bitImage(commandName(c), head.column_units, 1, head.pin_units);
      return;
    }
    bitImage(commandName(c), head, 1, head.pin_units, dropped_[c == kImage240 ? 1 : 0]);
  }

  void addNotes(std::vector<std::string>& notes) const override {
    for (const DropNote& d : dropped_) {
      if (d.dots() > 0) notes.push_back(d.sentence());
    }
  }

  std::int64_t backspaceStep() const override { return style().cell; }

  void printCharacter(std::uint8_t code) override {
    const NinePinCell& cell = cells_[code];
    const PrintStyle s = style();
    if (download_active_ && cell.defined) {
      // Letter quality moves the head slowly enough for every dot to print.
      printNinePinCell(cell, code, printhead::HeadMode::kProprinterDownload,
                       printhead::proprinterDownloadGeometry(letter_quality_).drops_adjacent, s);
    } else {
      printRom(rom::proprinterCharacter(code), false, s);
    }
  }

  // Columns count from 1; column n2 is the last one printed in.
  void margins() {
    const std::string name = commandName(kMargins);
    if (!have(pos_, 2, name)) return;
    const int n1 = at(pos_);
    const int n2 = at(pos_ + 1);
    pos_ += 2;
    const std::int64_t left = n1 == 0 ? leftMargin() : (n1 - 1) * kTextCell;
    // A right margin past the line's end is the line's end.
    const std::int64_t right = n2 == 0 ? rightMargin() : std::min(lineLength(), n2 * kTextCell);
    if (!setMargins(left, right)) {
      warn(name + " " + std::to_string(n1) + " " + std::to_string(n2) +
           ": the margins would leave less than two columns between them, ignored");
    }
  }

  void download() {
    const std::string name = commandName(kDownload);
    if (!have(pos_, 2, name)) return;
    const auto count = static_cast<std::size_t>(word(pos_));
    pos_ += 2;
    if (!have(pos_, count, name)) return;
    const std::size_t end = pos_ + count;
    if (count == 0) {
      for (auto& cell : cells_) cell.defined = false;
      return;
    }
    if (at(pos_) != kProprinterCharacters) {
      complain("unsupported " + name + " data (first byte " + std::to_string(at(pos_)) +
               "), skipped");
      pos_ = end;
      return;
    }
    constexpr std::size_t kRecord = 3 + kNinePinDataColumns;
    std::size_t p = pos_ + 1;
    for (; end - p >= kRecord; p += kRecord) {
      NinePinCell& cell = cells_[at(p)];
      cell.defined = true;
      // IBM's own printers read bit 0, the printers that emulate them bit 7: either marks a
      // descender, and a value with neither prints on the top pins.
      cell.top = (at(p + 1) & 0x81) == 0;
      for (std::size_t i = 0; i < cell.columns.size(); ++i) cell.columns[i] = at(p + 3 + i);
    }
    if (p != end) {
      complain("malformed " + name + ": " +
               textio::countText(static_cast<long long>(end - p), "byte", "bytes") +
               " left over after the last 14-byte character");
    }
    pos_ = end;
  }

  std::int64_t pending_ = kSixthInch;  // ESC A's spacing, until ESC 2
  bool letter_quality_ = false;
  std::array<NinePinCell, 256> cells_{};
  std::array<DropNote, 2> dropped_{
      {{"ESC Y", "double-speed double density"}, {"ESC Z", "quadruple density"}}};
};

}  // namespace

Reading readProprinter(ByteSource& source, DotSink& sink, const ReadOptions& options) {
  return ProprinterPrinter(source, sink, options).run();
}

}  // namespace printview
