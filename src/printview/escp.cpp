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

constexpr SkipTable kEscpSkips = [] {
  SkipTable t;
  // MSB and paper-out switches, cancel skip over perforation, one line left to right,
  // 15 characters an inch.
  t.add("#89<=>Og", {SkipKind::kFixed, 0});
  // Skip over perforation, direction, justification, immediate print, reverse feed,
  // typeface, character style, colour, half speed, double height, ESC EM.
  t.add("NUaijkmqrsw\x19", {SkipKind::kFixed, 1});
  // Tab or skip by columns and lines, an image mode reassigned.
  t.add("ef?", {SkipKind::kFixed, 2});
  t.add("^", {SkipKind::kImage9, 0});  // 9-dot image
  return t;
}();

}  // namespace

EscpPrinter::EscpPrinter(ByteSource& source, Family family, DotSink& sink,
                         const ReadOptions& options, LineUnits units)
    : Printer(source, family, sink, options, kEscpSkips), units_(units) {}

// The print modes. Where two cannot be printed together the printer keeps both switches
// and prints by its priority list: elite wins over emphasized, emphasized over condensed,
// and elite with condensed is condensed elite; proportional overrides every pitch.
PrintStyle EscpPrinter::style(rom::Face face) const {
  const ModeSwitches& m = modes_;
  PrintStyle s;
  s.face = face;
  s.proportional = m.proportional;
  s.emphasized = m.emphasized;
  if (m.proportional) {
    s.cell = kTextCell;
  } else if (m.elite) {
    s.cell = m.condensed ? kCondensedEliteCell : kEliteCell;
    s.emphasized = false;
  } else if (m.condensed && !m.emphasized) {
    s.cell = kCondensedCell;
  } else {
    s.cell = kTextCell;
  }
  s.double_strike = m.double_strike;
  s.italic = m.italic;
  s.underline = m.underline;
  s.script = m.script;
  s.double_width = m.double_width || m.wide_line;
  s.extra_space = m.extra_space;
  if (s.double_width) {
    s.cell *= 2;
    s.extra_space *= 2;
  }
  // Emphasized slows the head to half speed, where a pin fires in every column; double width
  // spreads a character's columns so that none neighbours another.
  s.adjacent_rule = !s.emphasized;
  return s;
}

void EscpPrinter::masterSelect(std::uint8_t n) {
  // Every mode the command names is set or cleared; the script, the height and the space
  // between characters stay.
  modes_.elite = (n & 1) != 0;
  modes_.proportional = (n & 2) != 0;
  modes_.condensed = (n & 4) != 0;
  modes_.emphasized = (n & 8) != 0;
  modes_.double_strike = (n & 16) != 0;
  modes_.double_width = (n & 32) != 0;
  modes_.italic = (n & 64) != 0;
  modes_.underline = (n & 128) != 0;
}

bool EscpPrinter::modeCommand(std::uint8_t c) {
  if (sharedModeCommand(c)) return true;
  const auto on = [&] { return switchParameter(c); };
  switch (c) {
    case kMasterSelect:
      if (const auto n = parameter(c)) masterSelect(*n);
      return true;
    case kEliteOn:
    case kEliteOff:
      modes_.elite = c == kEliteOn;
      return true;
    case kItalicOn:
    case kItalicOff:
      modes_.italic = c == kItalicOn;
      return true;
    case kProportional:
      if (const auto v = on()) modes_.proportional = *v;
      return true;
    case kCharacterSpace:
      if (const auto n = parameter(c)) modes_.extra_space = *n * characterSpaceUnit();
      return true;
    case kCountry:
      if (const auto n = parameter(c)) country_ = *n;
      return true;
    case kCodeTable:
      if (const auto v = on()) graphics_ = *v;
      return true;
    default:
      return false;
  }
}

bool EscpPrinter::command(std::uint8_t c) {
  if (modeCommand(c)) return true;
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
    case kVerticalTabs:
      setChannel(0, lineStops(c));
      return true;
    case kChannelTabs: {
      const auto channel = parameter(c);
      if (!channel) return true;
      std::vector<std::int64_t> stops = lineStops(c);
      if (*channel >= kChannels) {
        warn(commandName(c) + " " + std::to_string(*channel) +
             ": the channels are 0 to 7, ignored");
        return true;
      }
      setChannel(*channel, std::move(stops));
      return true;
    }
    case kSelectChannel:
      if (const auto channel = parameter(c)) {
        if (*channel >= kChannels) {
          warn(commandName(c) + " " + std::to_string(*channel) +
               ": the channels are 0 to 7, ignored");
        } else {
          channel_ = *channel;
          setVerticalTabs(channels_[channel_]);
        }
      }
      return true;
    case kReset:
      line_spacing_ = kSixthInch;
      download_active_ = high_printable_ = low_printable_ = graphics_ = false;
      modes_ = {};
      country_ = 0;
      channels_ = {};
      channel_ = 0;
      resetLayout();
      resetForm();
      return true;
    default:
      return false;
  }
}

// Lines at the present spacing below the top of form, as ESC B and ESC b give them.
std::vector<std::int64_t> EscpPrinter::lineStops(std::uint8_t c) {
  std::vector<std::int64_t> stops;
  for (const int n : stopList(c, kMaxVerticalTabs)) stops.push_back(n * line_spacing_);
  return stops;
}

// A vertical tab moves to the selected channel's stops.
void EscpPrinter::setChannel(std::size_t channel, std::vector<std::int64_t> stops) {
  channels_[channel] = std::move(stops);
  if (channel == channel_) setVerticalTabs(channels_[channel]);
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
