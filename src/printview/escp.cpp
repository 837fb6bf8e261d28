// The commands the FX and the LQ-1500 read alike; each family's summary at the top of fx.cpp
// and lq1500.cpp lists them with its own units.
#include "printview/escp.h"

#include <algorithm>
#include <string>

#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

// ESC C's limits: forms of 1 to 127 lines or 1 to 22 inches.
constexpr int kMaxFormLines = 127;
constexpr int kMaxFormInches = 22;

constexpr SkipTable kEscpSkips = [] {
  SkipTable t;
  // MSB and paper-out switches, italics, bold, double strike, pitches, cancel skip over
  // perforation and script, one line left to right, ESC SO and ESC SI.
  t.add("#4589<=>EFGHMOPTg\x0E\x0F", {SkipKind::kFixed, 0});
  // Master select, underline, channel, skip over perforation, margins, international set,
  // script, direction, double width, justification, immediate print, reverse feed, typeface,
  // character style, colour, half speed, character table, double height, ESC EM.
  t.add("!-/NQRSUWaijklmqrstw\x19", {SkipKind::kFixed, 1});
  // Tab or skip by columns and lines, an image mode reassigned.
  t.add("ef?", {SkipKind::kFixed, 2});
  t.add("BD", {SkipKind::kUntilNul, 0});   // vertical and horizontal tab stops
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
      x_ = word(pos_) * k60th;
      pos_ += 2;
      return true;
    case kRelativePosition: {
      if (!have(pos_, 2, commandName(c))) return true;
      const auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(word(pos_)));
      pos_ += 2;
      x_ = std::max<std::int64_t>(0, x_ + steps * relativeStep());
      return true;
    }
    case kReset:
      line_spacing_ = kSixthInch;
      download_active_ = high_printable_ = low_printable_ = proportional_ = false;
      return true;
    default:
      return false;
  }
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
