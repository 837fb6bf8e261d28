#include "printview/printer.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "printhead/fx_codes.h"
#include "printview/printer_codes.h"
#include "textio/forms.h"

namespace printview {

using namespace codes;

namespace {

constexpr std::int64_t kMinFormLength = kUnitsPerInch / 2;

const char* modeName(printhead::HeadMode mode) {
  switch (mode) {
    case printhead::HeadMode::kLqLetter:
      return "letter quality";
    case printhead::HeadMode::kLqProportional:
      return "proportional";
    default:
      return "draft";
  }
}

}  // namespace

void DropNote::add(int dots, int line) {
  dots_ += static_cast<std::uint64_t>(dots);
  if (!lines_.empty() && line <= lines_.back().second + 1) {
    lines_.back().second = std::max(lines_.back().second, line);
  } else if (lines_.size() < kMaxRanges) {
    lines_.push_back({line, line});
  } else {
    more_lines_ = true;
  }
}

std::string DropNote::sentence() const {
  std::string s =
      what_ + ": " +
      textio::countText(static_cast<long long>(dots_), "adjacent dot", "adjacent dots") +
      " not printed (" + mode_ + ") on printed line";
  s += lines_.size() == 1 && lines_[0].first == lines_[0].second ? " " : "s ";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) s += ", ";
    s += std::to_string(lines_[i].first);
    if (lines_[i].second != lines_[i].first) {
      s += '-';
      s += std::to_string(lines_[i].second);
    }
  }
  if (more_lines_) s += " and more";
  return s + "; --as-designed draws them";
}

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
  resetLayout();
  reading_.family = family;
  reading_.dot_diameter = family == Family::kLq1500 ? kLqPinPitch : kNinePinPitch;
}

Reading Printer::run() {
  while (!stopped_ && !in_.endsAt(pos_)) step();
  addNotes(reading_.notes);
  for (const auto& [key, note] : character_drops_) reading_.notes.push_back(note.sentence());
  return std::move(reading_);
}

bool Printer::have(std::size_t from, std::size_t n, const std::string& what) {
  if (in_.ensure(from, n)) return true;
  fail("truncated " + what + ": the input ends " +
       textio::countText(static_cast<long long>(in_.end() - command_start_), "byte", "bytes") +
       " into it");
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

void Printer::warn(std::string text) {
  if (reading_.warnings.size() < kMaxProblemsKept) {
    reading_.warnings.push_back({command_start_, std::move(text)});
  }
}

void Printer::warnUnknown(std::uint8_t c) {
  if (reported_.test(c)) return;
  reported_.set(c);
  warn("unknown command " + commandName(c) + ", skipped");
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
  if (x < 0 || x >= lineLength()) return;  // past the right end of the line: not printed
  if (moved_) {
    ++line_;
    moved_ = false;
  }
  lowest_dot_ = std::max(lowest_dot_, y);
  sink_.dot(x, y);
}

void Printer::feed(std::int64_t units) {
  y_ += units;
  if (units > 0) moved_ = true;
  if (reading_.forms.pageOf(y_) >= kMaxPages) {
    fail("the paper runs past " + std::to_string(kMaxPages) + " pages");
  }
}

void Printer::formFeed() {
  const std::int64_t into_form = (y_ - top_of_form_) % form_length_;
  feed(form_length_ - into_form);
}

void Printer::topOfFormHere() {
  top_of_form_ = y_;
  // The cut starts no higher than the sheet the lowest dot is on, and the page it ends runs
  // past that dot, so that no dot already printed changes its page.
  const int page = std::max(reading_.forms.pageOf(y_), reading_.forms.pageOf(lowest_dot_));
  const std::int64_t end = std::max(y_ + form_length_ - kTopMargin, lowest_dot_ + 1);
  reading_.forms.cut(page, end, form_length_);
  sink_.cutForms(page, end, form_length_);
}

void Printer::formLength(std::uint8_t c, int max_lines, int max_inches) {
  const auto n = parameter(c);
  if (!n) return;
  if (*n != 0) {
    const std::int64_t length = *n * line_spacing_;
    // A sheet shorter than half an inch would put its first line's pins past its end.
    if (*n > max_lines || length < kMinFormLength) {
      warn(commandName(c) + " " + std::to_string(*n) + ": a form of " +
           textio::countText(*n, "line", "lines") + " at this spacing cannot be set, ignored");
      return;
    }
    form_length_ = length;
  } else {
    const auto inches = parameter(c);
    if (!inches) return;
    if (*inches == 0 || *inches > max_inches) {
      warn(commandName(c) + " 0 " + std::to_string(*inches) + ": the form length is 1 to " +
           std::to_string(max_inches) + " inches, ignored");
      return;
    }
    form_length_ = *inches * kUnitsPerInch;
  }
  topOfFormHere();
}

void Printer::wrapFor(std::int64_t advance) {
  if (x_ + advance > right_ && x_ > left_) {
    x_ = left_;
    feed(line_spacing_);
  }
}

void Printer::resetLayout() {
  // As at power-on: the head at the first column.
  left_ = 0;
  right_ = lineLength();
  x_ = 0;
  defaultTabs();
  vtabs_.clear();
}

bool Printer::setMargins(std::int64_t left, std::int64_t right) {
  if (left < 0 || right > lineLength() || right - left < kMinPrintWidth) return false;
  // A line not yet begun begins at the new margin.
  if (x_ == left_ || x_ < left) x_ = left;
  left_ = left;
  right_ = right;
  return true;
}

void Printer::defaultTabs() {
  htabs_.clear();
  for (std::int64_t x = left_ + kTabColumns * kTextCell; x < right_; x += kTabColumns * kTextCell) {
    htabs_.push_back(x);
  }
}

std::vector<int> Printer::stopList(std::uint8_t c, std::size_t most) {
  std::vector<int> stops;
  const std::string name = commandName(c);
  while (in_.ensure(pos_, 1) && at(pos_) != 0) {
    const int n = at(pos_);
    if ((stops.empty() || n > stops.back()) && stops.size() < most) stops.push_back(n);
    in_.release(++pos_);
  }
  if (have(pos_, 1, name)) ++pos_;
  return stops;
}

void Printer::moveTo(std::int64_t x) {
  if (x <= right_) x_ = std::max(left_, x);
}

void Printer::horizontalTab() {
  const auto next = std::upper_bound(htabs_.begin(), htabs_.end(), x_);
  // No stop ahead on the line: the head stays.
  if (next != htabs_.end() && *next < right_) x_ = *next;
}

void Printer::verticalTab() {
  const std::int64_t into_form = (y_ - top_of_form_) % form_length_;
  const auto next = std::upper_bound(vtabs_.begin(), vtabs_.end(), into_form);
  if (feedReturns()) x_ = left_;
  if (vtabs_.empty()) {
    feed(line_spacing_);  // with no stops set a vertical tab is a line feed
  } else if (next != vtabs_.end() && *next < form_length_) {
    feed(*next - into_form);
  } else {
    formFeed();  // past the last stop: the next form's first
  }
}

void Printer::step() {
  command_start_ = pos_;
  in_.release(pos_);
  const std::uint8_t c = at(pos_++);
  if (c == kEsc) {
    escape();
  } else if (printhead::isFxControl(c)) {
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
      x_ = left_;
      break;
    case kLineFeed:
      if (feedReturns()) x_ = left_;
      feed(line_spacing_);
      break;
    case kVerticalTab:
      verticalTab();
      break;
    case kFormFeed:
      if (feedReturns()) x_ = left_;
      formFeed();
      break;
    case kBackspace:
      x_ = std::max(left_, x_ - kTextCell);
      break;
    case kTab:
      horizontalTab();
      break;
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

void Printer::pinColumn(std::int64_t x, std::uint32_t pins, std::int64_t pitch) {
  for (; pins != 0; pins &= pins - 1) dot(x, y_ + std::countr_zero(pins) * pitch);
}

int Printer::followHead(const printhead::HeadGeometry& head, std::int64_t x,
                        std::span<const std::uint32_t> designed, std::span<std::uint32_t> printed) {
  if (!head.drops_adjacent || options_.as_designed || designed.empty()) {
    std::copy(designed.begin(), designed.end(), printed.begin());
    restHead();
    return 0;
  }
  const std::int64_t pitch = head.column_units;
  const bool follows =
      trail_.valid && trail_.y == y_ && trail_.pitch == pitch && trail_.x + pitch == x;
  printhead::printColumns(head, designed, printed, follows ? trail_.pins : 0);
  int dropped = 0;
  for (std::size_t i = 0; i < designed.size(); ++i) {
    if (x + static_cast<std::int64_t>(i) * pitch >= lineLength()) break;  // not printed at all
    dropped += std::popcount(designed[i] ^ printed[i]);
  }
  trail_ = {true, x + static_cast<std::int64_t>(designed.size() - 1) * pitch, y_, pitch,
            printed[designed.size() - 1]};
  return dropped;
}

void Printer::countCharacterDrops(printhead::HeadMode mode, std::uint8_t code, int dots) {
  if (dots == 0) return;
  const auto key = std::make_pair(static_cast<int>(mode), static_cast<int>(code));
  auto it = character_drops_.find(key);
  if (it == character_drops_.end()) {
    it = character_drops_
             .emplace(key, DropNote("download character " + std::to_string(code), modeName(mode)))
             .first;
  }
  it->second.add(dots, printedLine());
}

void Printer::printNinePinCell(const NinePinCell& cell, bool proportional, std::uint8_t code,
                               printhead::HeadMode mode, const printhead::HeadGeometry& head) {
  const std::int64_t pitch = head.column_units;
  int first = 0;
  int last = kNinePinDataColumns - 1;
  std::int64_t advance = kNinePinCellColumns * pitch;
  if (proportional) {
    first = cell.first;
    last = std::min(cell.last, kNinePinDataColumns - 1);
    advance = std::max(0, last - first + 1) * pitch;
  }
  wrapFor(advance);
  if (stopped_) return;
  const int count = std::max(0, last - first + 1);
  std::array<std::uint32_t, kNinePinDataColumns> designed{};
  std::array<std::uint32_t, kNinePinDataColumns> printed{};
  const int shift = cell.top ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    designed[static_cast<std::size_t>(i)] =
        pinsOfByte(cell.columns[static_cast<std::size_t>(first + i)], shift);
  }
  const auto n = static_cast<std::size_t>(count);
  const int dropped =
      followHead(head, x_, std::span(designed).first(n), std::span(printed).first(n));
  for (std::size_t i = 0; i < n; ++i) {
    pinColumn(x_ + static_cast<std::int64_t>(i) * pitch, printed[i], head.pin_units);
  }
  countCharacterDrops(mode, code, dropped);
  // The character's blank twelfth column lets every pin rest; proportional characters abut.
  if (!proportional) restHead();
  x_ += advance;
}

void Printer::printOwnCharacter(rom::Face face, char32_t character, rom::Variant variant) {
  wrapFor(kTextCell);
  if (stopped_) return;
  restHead();
  const rom::FaceGeometry& geo = rom::geometry(face);
  const rom::Glyph& g = rom::glyph(face, character, variant);
  for (int col = 0; col < g.width; ++col) {
    const std::uint32_t pins = g.columns[static_cast<std::size_t>(col)];
    if (pins) pinColumn(x_ + col * geo.column_units, pins, geo.pin_units);
  }
  restHead();
  x_ += kTextCell;
}

}  // namespace printview
