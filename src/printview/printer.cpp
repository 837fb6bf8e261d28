#include "printview/printer.h"

#include <algorithm>
#include <cstdio>

#include "printview/builtin_font.h"
#include "printview/printer_codes.h"

namespace printview {

using namespace codes;

namespace {

constexpr int kTabColumns = 8;
// The printer's own characters: font columns 1/60 inch apart, rows a pin apart (9-pin) or
// `block` LQ pins apart.
constexpr std::int64_t kGlyphColumnStep = k60th;

// Controls that act even when codes 0-31 are made printable.
bool isControl(std::uint8_t c) {
  return (c >= 7 && c <= 15) || (c >= 17 && c <= 20) || c == 24 || c == kEsc;
}

}  // namespace

std::string commandName(std::uint8_t c) {
  char buf[24];
  if (c > 32 && c < 127) {
    std::snprintf(buf, sizeof buf, "ESC %c", static_cast<char>(c));
  } else {
    std::snprintf(buf, sizeof buf, "ESC 0x%02X", static_cast<unsigned>(c));
  }
  return buf;
}

std::optional<std::uint8_t> imageCommandMode(std::uint8_t c) {
  switch (c) {
    case kImage60:
      return 0;
    case kImage120:
      return 1;
    case kImage120Fast:
      return 2;
    case kImage240:
      return 3;
    default:
      return std::nullopt;
  }
}

Printer::Printer(ByteSource& source, Family family, DotSink& sink, const ReadOptions& options,
                 const SkipTable& skips)
    : family_(family), options_(options), in_(source), sink_(sink), skips_(skips) {
  reading_.family = family;
  reading_.dot_diameter = family == Family::kLq1500 ? kLqPinPitch : kNinePinPitch;
}

Reading Printer::run() {
  while (!stopped_ && !in_.endsAt(pos_)) step();
  addNotes(reading_.notes);
  return std::move(reading_);
}

bool Printer::have(std::size_t from, std::size_t n, const std::string& what) {
  if (in_.ensure(from, n)) return true;
  fail("truncated " + what + ": the input ends " + std::to_string(in_.end() - command_start_) +
       " bytes into it");
  return false;
}

std::optional<std::uint8_t> Printer::parameter(std::uint8_t c) {
  if (!have(pos_, 1, commandName(c))) return std::nullopt;
  return at(pos_++);
}

void Printer::complain(std::string text) {
  if (reading_.errors.size() < kMaxProblemsKept) {
    reading_.errors.push_back({command_start_, std::move(text)});
  } else {
    ++reading_.errors_not_kept;
  }
}

void Printer::fail(std::string text) {
  complain(std::move(text));
  stopped_ = true;
}

void Printer::warnUnknown(std::uint8_t c) {
  if (reported_.test(c)) return;
  reported_.set(c);
  reading_.warnings.push_back({command_start_, "unknown command " + commandName(c) + ", skipped"});
}

bool Printer::lineSpacingCommand(std::uint8_t c, std::int64_t unit) {
  switch (c) {
    case kSpacingEighth:
      line_spacing_ = kUnitsPerInch / 8;
      return true;
    case kSpacing7of72:
      line_spacing_ = 7 * k72nd;
      return true;
    case kSpacing216:
      if (const auto n = parameter(c)) line_spacing_ = *n * unit;
      return true;
    case kFeedNow:
      if (const auto n = parameter(c)) feed(*n * unit);
      return true;
    default:
      return false;
  }
}

void Printer::dot(std::int64_t x, std::int64_t y) {
  if (x < 0 || x >= kLineLength) return;  // past the right end of the line: not printed
  if (moved_) {
    ++line_;
    moved_ = false;
  }
  sink_.dot(x, y);
}

void Printer::feed(std::int64_t units) {
  y_ += units;
  if (units > 0) moved_ = true;
  if (pageOf(y_) >= kMaxPages) {
    fail("the paper runs past " + std::to_string(kMaxPages) + " pages");
  }
}

void Printer::formFeed() {
  // The next page's first line is as far below its top edge as the first page's.
  feed((pageOf(y_) + 1) * kPageLength - y_);
}

void Printer::wrapFor(std::int64_t advance) {
  if (x_ + advance > kLineLength && x_ > 0) {
    x_ = 0;
    feed(line_spacing_);
  }
}

void Printer::step() {
  command_start_ = pos_;
  in_.release(pos_);
  const std::uint8_t c = at(pos_++);
  if (c == kEsc) {
    escape();
  } else if (isControl(c)) {
    control(c);
  } else if (printable(c)) {
    printCharacter(c);
  }
}

bool Printer::printable(std::uint8_t c) const {
  if (c >= 32 && c < kDelete) return true;
  if (c == kDelete) return false;
  if (c >= 160) return true;
  if (c >= 128) return high_printable_;
  return c != 0 && low_printable_;
}

void Printer::control(std::uint8_t c) {
  switch (c) {
    case kCarriageReturn:
      x_ = 0;
      break;
    case kLineFeed:
    case kVerticalTab:
      if (feedReturns()) x_ = 0;
      feed(line_spacing_);
      break;
    case kFormFeed:
      if (feedReturns()) x_ = 0;
      formFeed();
      break;
    case kBackspace:
      x_ = std::max<std::int64_t>(0, x_ - kTextCell);
      break;
    case kTab: {
      const std::int64_t stop = kTabColumns * kTextCell;
      x_ = (x_ / stop + 1) * stop;
      break;
    }
    default:
      break;  // bell, pitch and select codes change nothing on the paper here
  }
}

void Printer::escape() {
  if (!have(pos_, 1, "ESC")) return;
  const std::uint8_t c = at(pos_++);
  if (command(c)) return;
  if (const std::optional<Skip> skip = skips_[c]) {
    skipOver(c, *skip);
  } else {
    warnUnknown(c);
  }
}

void Printer::skipOver(std::uint8_t c, const Skip& skip) {
  const std::string name = commandName(c);
  switch (skip.kind) {
    case SkipKind::kFixed:
      if (have(pos_, skip.count, name)) pos_ += skip.count;
      return;
    case SkipKind::kOneThenNul:
      if (!have(pos_, 1, name)) return;
      ++pos_;
      [[fallthrough]];
    case SkipKind::kUntilNul:
      while (in_.ensure(pos_, 1) && at(pos_) != 0) in_.release(++pos_);
      if (have(pos_, 1, name)) ++pos_;
      return;
    case SkipKind::kMarginC:
      if (!have(pos_, 1, name)) return;
      if (at(pos_) == 0) {
        if (have(pos_, 2, name)) pos_ += 2;
      } else {
        ++pos_;
      }
      return;
    case SkipKind::kCountedData: {
      if (!have(pos_, 2, name)) return;
      const auto n = static_cast<std::size_t>(word(pos_));
      if (have(pos_ + 2, n, name)) pos_ += 2 + n;
      return;
    }
    case SkipKind::kImage9: {
      if (!have(pos_, 3, name)) return;
      const auto n = static_cast<std::size_t>(word(pos_ + 1)) * 2;
      if (have(pos_ + 3, n, name)) pos_ += 3 + n;
      return;
    }
  }
}

void Printer::eightPinColumn(std::int64_t x, std::uint8_t bits, int first_pin, std::int64_t pitch) {
  for (int b = 7; b >= 0; --b) {
    if ((bits >> b) & 1) dot(x, y_ + (7 - b + first_pin) * pitch);
  }
}

void Printer::twentyFourPinColumn(std::int64_t x, const std::uint8_t* triplet) {
  for (int band = 0; band < 3; ++band) {
    for (int b = 7; b >= 0; --b) {
      if ((triplet[band] >> b) & 1) dot(x, y_ + (band * 8 + 7 - b) * kLqPinPitch);
    }
  }
}

void Printer::printNinePinCell(const NinePinCell& cell, bool proportional) {
  int first = 0;
  int last = kNinePinDataColumns - 1;
  std::int64_t advance = kNinePinCellColumns * k120th;
  if (proportional) {
    first = cell.first;
    last = std::min(cell.last, kNinePinDataColumns - 1);
    advance = std::max(0, last - first + 1) * k120th;
  }
  wrapFor(advance);
  if (stopped_) return;
  for (int col = first; col <= last; ++col) {
    eightPinColumn(x_ + (col - first) * k120th, cell.columns[static_cast<std::size_t>(col)],
                   cell.top ? 0 : 1, kNinePinPitch);
  }
  x_ += advance;
}

void Printer::printOwnCharacter(std::uint8_t code, int block) {
  wrapFor(kTextCell);
  if (stopped_) return;
  const Glyph& g = builtinGlyph(code);
  const std::int64_t row_step = block == 1 ? kNinePinPitch : block * kLqPinPitch;
  const std::int64_t pin = block == 1 ? 0 : kLqPinPitch;
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int col = 0; col < kGlyphColumns; ++col) {
      if (!((g[static_cast<std::size_t>(r)] >> (kGlyphColumns - 1 - col)) & 1)) continue;
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
          dot(x_ + col * kGlyphColumnStep + dx * pin, y_ + r * row_step + dy * pin);
        }
      }
    }
  }
  x_ += kTextCell;
}

}  // namespace printview
