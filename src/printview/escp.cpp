// The commands the FX and the LQ-1500 read alike; each family's summary at the top of fx.cpp
// and lq1500.cpp lists them with its own units.
#include "printview/escp.h"

#include <algorithm>
#include <string>
#include <vector>

#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

// ESC C's limits: forms of 1 to 127 lines or 1 to 22 inches.
constexpr int kMaxFormLines = 127;
constexpr int kMaxFormInches = 22;
// ESC D takes up to 32 tab stops, ESC B 16.
constexpr std::size_t kMaxTabs = 32;
constexpr std::size_t kMaxVerticalTabs = 16;

constexpr std::uint8_t kInternationalSet = 'R';  // ESC R n

constexpr SkipTable kEscpSkips = [] {
  SkipTable t;
  // MSB and paper-out switches, italics, bold, double strike, pitches, cancel skip over
  // perforation and script, one line left to right, ESC SO and ESC SI.
  t.add("#4589<=>EFGHMOPTg\x0E\x0F", {SkipKind::kFixed, 0});
  // Master select, underline, channel, skip over perforation, international set,
  // script, direction, double width, justification, immediate print, reverse feed, typeface,
  // character style, colour, half speed, character table, double height, ESC EM.
  t.add("!-/NRSUWaijkmqrstw\x19", {SkipKind::kFixed, 1});
  // Tab or skip by columns and lines, an image mode reassigned.
  t.add("ef?", {SkipKind::kFixed, 2});
  t.add("b", {SkipKind::kOneThenNul, 0});  // a channel's vertical tab stops
  t.add("^", {SkipKind::kImage9, 0});      // 9-dot image
  return t;
}();

}  // namespace

EscpPrinter::EscpPrinter(ByteSource& source, Family family, DotSink& sink,
                         const ReadOptions& options, LineUnits units)
    : Printer(source, family, sink, options, kEscpSkips), units_(units) {}

bool EscpPrinter::command(std::uint8_t c) {
  if (const std::optional<std::uint8_t> mode = imageCommandMode(c)) {
    eightPinImage(c, *mode);
    return true;
  }
  if (lineSpacingCommand(c, units_.fine)) return true;
  switch (c) {
    case kImageMode:
      imageMode();
      return true;
    case kFormLength:
      formLength(c, kMaxFormLines, kMaxFormInches);
      return true;
    case kSpacingSixth:
      line_spacing_ = kSixthInch;
      return true;
    case kSpacing72:
      if (const auto n = parameter(c)) line_spacing_ = *n * units_.coarse;
      return true;
    case kInternationalSet:
      if (const auto n = parameter(c)) country_ = *n;
      return true;
    case kSelectSet:
      if (!have(pos_, 2, commandName(c))) return true;
      download_active_ = (at(pos_) & 1) != 0;
      pos_ += 2;
      return true;
    case kCopyRom:
      if (!have(pos_, 3, commandName(c))) return true;
      pos_ += 3;
      // The download set now holds the ROM shapes, which is what an undefined code shows.
      forgetDefinitions();
      return true;
    case kHighCodesOn:
      high_printable_ = true;
      return true;
    case kHighCodesOff:
      high_printable_ = false;
      return true;
    case kLowCodes:
      if (const auto n = parameter(c)) low_printable_ = (*n & 1) != 0;  // 1 or "1"
      return true;
    case kProportional:
      if (const auto n = parameter(c)) proportional_ = (*n & 1) != 0;
      return true;
    case kAbsolutePosition:
      if (!have(pos_, 2, commandName(c))) return true;
      // Counted from the left margin; past the right one the head stays.
      moveTo(leftMargin() + word(pos_) * k60th);
      pos_ += 2;
      return true;
    case kRelativePosition: {
      if (!have(pos_, 2, commandName(c))) return true;
      const auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(word(pos_)));
      pos_ += 2;
      moveTo(x_ + steps * relativeStep());
      return true;
    }
    case kSetLeftMargin:
    case kSetRightMargin:
      margin(c);
      return true;
    case kHorizontalTabs: {
      // Columns counted from the left margin.
      std::vector<std::int64_t> stops;
      for (const int n : stopList(c, kMaxTabs)) stops.push_back(leftMargin() + n * kTextCell);
      setTabs(std::move(stops));
      return true;
    }
    case kVerticalTabs: {
      // Lines at the present spacing below the top of form.
      std::vector<std::int64_t> stops;
      for (const int n : stopList(c, kMaxVerticalTabs)) stops.push_back(n * line_spacing_);
      setVerticalTabs(std::move(stops));
      return true;
    }
    case kReset:
      line_spacing_ = kSixthInch;
      download_active_ = high_printable_ = low_printable_ = proportional_ = false;
      resetLayout();
      resetForm();
      return true;
    default:
      return false;
  }
}

// ESC l n: the first column to print in; ESC Q n: the last column. Either puts the tabs
// back at every 8 columns from the left margin.
void EscpPrinter::margin(std::uint8_t c) {
  const auto n = parameter(c);
  if (!n) return;
  const std::int64_t at = *n * kTextCell;
  const bool left = c == kSetLeftMargin;
  if (!setMargins(left ? at : leftMargin(), left ? rightMargin() : at)) {
    warn(commandName(c) + " " + std::to_string(*n) +
         ": the margins would leave less than two columns between them or pass the " +
         std::to_string(lineLength() / kTextCell) + "-column line, ignored");
    return;
  }
  defaultTabs();
}

void EscpPrinter::imageMode() {
  const auto m = parameter(kImageMode);
  if (!m) return;
  if (*m < kEightPinModePitch.size()) {
    eightPinImage(kImageMode, *m);
  } else if (!otherImage(*m)) {
    fail("ESC * with unknown mode " + std::to_string(*m) + ": its data length is unknown");
  }
}

std::optional<EscpPrinter::CodeRange> EscpPrinter::defineRange() {
  const std::string name = commandName(kDefineCharacters);
  if (!have(pos_, 3, name)) return std::nullopt;
  const std::uint8_t zero = at(pos_);
  const int first = at(pos_ + 1);
  const int last = at(pos_ + 2);
  pos_ += 3;
  if (zero != 0 || first > last) {
    fail("malformed " + name + ": expected 0, first code, last code; got " + std::to_string(zero) +
         " " + std::to_string(first) + " " + std::to_string(last));
    return std::nullopt;
  }
  return CodeRange{first, last};
}

}  // namespace printview
