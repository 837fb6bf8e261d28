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
// The most dots a line holds before it prints (4 MB): a line overprinted without end.
constexpr std::size_t kMaxHeldDots = std::size_t{1} << 18;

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
  printLine();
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
  // This only sets a flag; the present command goes on until it returns. Code that draws after a
  // call that may fail has to test stopped_ itself.
  stopped_ = true;
}

void Printer::warn(std::string text) {
  // Unlike errors, warnings past the limit leave no count behind.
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
      // The answer is true even if the parameter is missing, because the command was recognised.
      // With a unit of 10 (1/216 inch), n = 36 sets 360 units, a sixth of an inch.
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
  held_.push_back({x, y});
  // A line overprinted without end prints when the printer's buffer would be full.
  if (held_.size() >= kMaxHeldDots) printLine();
}

void Printer::printLine() {
  for (const Dot& d : held_) sink_.dot(d.x, d.y);
  held_.clear();
  held_characters_.clear();
  line_start_x_ = x_;
}

void Printer::cancelLine() {
  held_.clear();
  held_characters_.clear();
  x_ = line_start_x_;
  restHead();
}

void Printer::deleteCharacter() {
  if (held_characters_.empty()) return;
  const auto [first, before] = held_characters_.back();
  held_characters_.pop_back();
  held_.resize(first);
  x_ = before;
  restHead();
}

bool Printer::reverseFeed(std::int64_t units) {
  // Sheets are drawn one at a time: the one holding the lowest dot so far may still be drawn
  // on, the ones above it are done; and the paper was loaded at the first line.
  const std::int64_t lowest = std::max(y_, lowest_dot_);
  const int page = reading_.forms.pageOf(lowest);
  if (y_ - units < std::max<std::int64_t>(0, reading_.forms.pageTop(page))) return false;
  printLine();
  y_ -= units;
  if (units > 0) moved_ = true;
  return true;
}

void Printer::feed(std::int64_t units) {
  if (units != 0) printLine();
  y_ += units;
  if (units > 0) moved_ = true;
  if (reading_.forms.pageOf(y_) >= kMaxPages) {
    fail("the paper runs past " + std::to_string(kMaxPages) + " pages");
  }
}

std::int64_t Printer::intoForm() const {
  return ((y_ - top_of_form_) % form_length_ + form_length_) % form_length_;
}

void Printer::formFeed() {
  const std::int64_t into_form = intoForm();
  feed(form_length_ - into_form);
}

void Printer::topOfFormHere() {
  printLine();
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
  const std::int64_t into_form = intoForm();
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

std::uint8_t Printer::actsAs(std::uint8_t c) const {
  // A high ESC starts no command: in a document it is a code page's character far more often
  // than a command meant for the printer.
  const bool control_half = (c >= 128 && c < 160 && c != 128 + kEsc) || c == 255;
  return control_half && !printable(c) ? static_cast<std::uint8_t>(c - 128) : c;
}

void Printer::step() {
  command_start_ = pos_;
  in_.release(pos_);
  const std::uint8_t c = actsAs(at(pos_++));
  if (c == kEsc) {
    escape();
  } else if (printhead::isFxControl(c)) {
    control(c);
  } else if (printable(c)) {
    printCharacter(c);
  } else if (c == kDelete && deletes()) {
    deleteCharacter();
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
  if (modeControl(c)) return;
  switch (c) {
    case kCarriageReturn:
      x_ = left_;
      modes_.wide_line = false;
      printLine();
      break;
    case kCancel:
      cancelLine();
      break;
    case kLineFeed:
      if (feedReturns()) x_ = left_;
      feed(line_spacing_);
      modes_.wide_line = false;
      break;
    case kVerticalTab:
      verticalTab();
      modes_.wide_line = false;
      break;
    case kFormFeed:
      if (feedReturns()) x_ = left_;
      formFeed();
      modes_.wide_line = false;
      break;
    case kBackspace:
      // Back by a character of the present pitch.
      x_ = std::max(left_, x_ - backspaceStep());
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
  // The family's commands come before the skip table. For a command in neither, only ESC and its
  // byte are consumed, so any parameters it has are read as ordinary codes.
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
      // The first byte is passed over untested because it may be 0 itself: in 0, 8, 16, 0 the
      // second 0 ends the list.
      if (!have(pos_, 1, name)) return;
      ++pos_;
      [[fallthrough]];
    case SkipKind::kUntilNul:
      while (in_.ensure(pos_, 1) && at(pos_) != 0) in_.release(++pos_);
      // The loop stops at a 0 or at the end of the input; this check tells the two apart and
      // reports the latter.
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
      // Counts of 10 and 1 mean 266 columns, so 532 data bytes follow the three parameter bytes.
      const auto n = static_cast<std::size_t>(word(pos_ + 1)) * 2;
      if (have(pos_ + 3, n, name)) pos_ += 3 + n;
      return;
    }
  }
}

void Printer::pinColumn(std::int64_t x, std::uint32_t pins, std::int64_t pitch) {
  // Each pass clears the lowest set bit, so the loop runs once per dot, from the top down: mask 5
  // fires pins 0 and 2.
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

namespace {

// Italic slants a design that has no italic shape of its own: a quarter of the height above
// the bottom pin, in the face's columns.
int slantColumns(int pin, const rom::FaceGeometry& geo) {
  const std::int64_t rise = (geo.pins - 1 - pin) * geo.pin_units;
  return static_cast<int>((rise / 4 + geo.column_units / 2) / geo.column_units);
}

// Room for a character's columns slanted, and double width's twice as many.
constexpr std::size_t kRoom = 2 * (kMaxCharacterColumns + 16);
using ColumnBuffer = std::array<std::uint32_t, kRoom>;

// The character's columns, slanted when asked: how many there are.
std::size_t designColumns(const CharacterColumns& character, bool slant,
                          const rom::FaceGeometry& geo, ColumnBuffer& designed) {
  const auto given = static_cast<std::size_t>(std::clamp(character.count, 0, kMaxCharacterColumns));
  std::size_t count = given;
  for (std::size_t i = 0; i < given; ++i) {
    const std::uint32_t pins = character.columns[i];
    if (!slant) {
      designed[i] = pins;
      continue;
    }
    for (std::uint32_t rest = pins; rest != 0; rest &= rest - 1) {
      const int pin = std::countr_zero(rest);
      const std::size_t to = i + static_cast<std::size_t>(slantColumns(pin, geo));
      if (to >= kRoom / 2) continue;
      designed[to] |= 1u << pin;
      count = std::max(count, to + 1);
    }
  }
  return count;
}

// Double width spreads the columns twice as far apart; a pin that fires two or three columns
// apart with nothing between (a horizontal stroke) also fires halfway, so the stroke keeps its
// density and a vertical one its single dot.
std::size_t spreadColumns(ColumnBuffer& columns, std::size_t count) {
  ColumnBuffer spread{};
  for (std::size_t i = 0; i < count; ++i) {
    spread[2 * i] |= columns[i];
    if (i + 2 < count) spread[2 * i + 2] |= columns[i] & columns[i + 2] & ~columns[i + 1];
    if (i + 3 < count) {
      spread[2 * i + 3] |= columns[i] & columns[i + 3] & ~(columns[i + 1] | columns[i + 2]);
    }
  }
  columns = spread;
  return 2 * count;
}

}  // namespace

std::int64_t Printer::advanceOf(int columns, int cell_columns, const PrintStyle& style) {
  return columns * style.cell / cell_columns + style.extra_space;
}

int Printer::printStyled(const CharacterColumns& character, const PrintStyle& style, bool slant) {
  const rom::FaceGeometry& geo = rom::geometry(style.face);
  const std::int64_t advance = advanceOf(character.advance_columns, character.cell_columns, style);
  wrapFor(advance);
  if (stopped_) return 0;
  if (held_characters_.size() >= kMaxHeldDots) printLine();
  held_characters_.emplace_back(held_.size(), x_);
  ColumnBuffer designed{};
  ColumnBuffer printed{};
  std::size_t count = designColumns(character, slant, geo, designed);
  int cell_columns = character.cell_columns;
  if (style.double_width) {
    count = spreadColumns(designed, count);
    cell_columns *= 2;
  }
  const auto design = std::span(designed).first(count);
  const auto out = std::span(printed).first(count);
  int dropped = 0;
  const printhead::HeadGeometry head{static_cast<int>(style.cell / cell_columns),
                                     static_cast<int>(geo.pin_units), 1, 0, style.adjacent_rule};
  if (style.cell % cell_columns == 0) {
    dropped = followHead(head, x_, design, out);
  } else {
    // A pitch that is no whole number of units (condensed) has no neighbour to go on from:
    // its blank last column rests the pins anyway.
    restHead();
    if (style.adjacent_rule && !options_.as_designed) {
      dropped = printhead::printColumns(head, design, out);
    } else {
      std::copy(design.begin(), design.end(), out.begin());
    }
  }
  // Emphasized prints each dot again a step to the right, the head at half speed.
  const std::int64_t twin = style.face == rom::Face::kLqLetter ? k360th : k120th;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t x = x_ + static_cast<std::int64_t>(i) * style.cell / cell_columns;
    placeColumn(x, out[i], style, geo, character);
    if (style.emphasized) placeColumn(x + twin, out[i], style, geo, character);
  }
  if (style.underline || style.overscore) {
    const std::int64_t y = y_ + (style.underline ? (geo.pins - 1) * geo.pin_units : 0);
    // A line of dots 2 columns apart, which the head prints at any speed.
    for (std::int64_t x = x_; x < x_ + advance; x += 2 * geo.column_units) strike(x, y, style);
  }
  x_ += advance;
  return dropped;
}

void Printer::strike(std::int64_t x, std::int64_t y, const PrintStyle& style) {
  dot(x, y);
  if (style.double_strike) dot(x, y + k216th);
}

void Printer::placeColumn(std::int64_t x, std::uint32_t pins, const PrintStyle& style,
                          const rom::FaceGeometry& geo, const CharacterColumns& character) {
  for (; pins != 0; pins &= pins - 1) {
    const int pin = std::countr_zero(pins);
    if (style.script != ModeSwitches::Script::kNone) {
      // A ROM script shape's rows at its own pitch (half a pin on the nine-pin face, in two
      // passes), a superscript from the top pin down, a subscript up to the bottom one. A
      // download character's rows go half a pin apart, a subscript from the middle pin.
      const bool shape = character.script_rows > 0;
      const std::int64_t row = shape ? character.script_row_units : geo.pin_units / 2;
      const std::int64_t sub_top =
          shape ? (geo.pins - 1) * geo.pin_units - (character.script_rows - 1) * row
                : (geo.pins / 2) * geo.pin_units;
      const std::int64_t top = style.script == ModeSwitches::Script::kSub ? sub_top : 0;
      strike(x, y_ + top + pin * row, style);
    } else if (style.double_height) {
      // Twice as tall, standing on the line's bottom pin and reaching into the line above; on
      // a form's first line only its bottom half prints.
      const std::int64_t y = y_ + (2 * pin - geo.pins) * geo.pin_units;
      const std::int64_t form_top = std::max<std::int64_t>(0, y_ - intoForm());
      if (y >= form_top) strike(x, y, style);
      if (y + geo.pin_units >= form_top) strike(x, y + geo.pin_units, style);
    } else {
      strike(x, y_ + pin * geo.pin_units, style);
    }
  }
}

void Printer::printRom(char32_t character, bool italic, const PrintStyle& style) {
  const rom::Glyph& glyph = rom::glyph(
      style.face, character, {italic || style.italic, style.script != ModeSwitches::Script::kNone});
  const rom::FaceGeometry& geo = rom::geometry(style.face);
  CharacterColumns c;
  c.cell_columns = geo.cell_columns;
  // Proportional characters print their own columns, from their first.
  const int first = style.proportional ? glyph.proportional_left : 0;
  const int columns = style.proportional ? glyph.proportional : glyph.width;
  c.count = std::clamp(columns, 1, rom::kMaxColumns - first);
  std::copy_n(glyph.columns.begin() + first, c.count, c.columns.begin());
  c.advance_columns = columns;
  c.script_rows = geo.script_rows;
  c.script_row_units = geo.script_row_units;
  printStyled(c, style, false);
}

void Printer::printNinePinCell(const NinePinCell& cell, std::uint8_t code, printhead::HeadMode mode,
                               bool rule, const PrintStyle& style) {
  int first = 0;
  int last = kNinePinDataColumns - 1;
  CharacterColumns c;
  c.cell_columns = kNinePinCellColumns;
  c.advance_columns = kNinePinCellColumns;
  if (style.proportional) {
    first = cell.first;
    last = std::min(cell.last, kNinePinDataColumns - 1);
    c.advance_columns = std::max(0, last - first + 1);
  }
  c.count = std::max(0, last - first + 1);
  const int shift = cell.top ? 0 : 1;
  for (int i = 0; i < c.count; ++i) {
    c.columns[static_cast<std::size_t>(i)] =
        pinsOfByte(cell.columns[static_cast<std::size_t>(first + i)], shift);
  }
  PrintStyle s = style;
  s.adjacent_rule = style.adjacent_rule && rule;
  countCharacterDrops(mode, code, printStyled(c, s, style.italic));
}

bool Printer::modeControl(std::uint8_t c) {
  using namespace codes;
  switch (c) {
    case kShiftOut:
      modes_.wide_line = true;
      return true;
    case kDeviceControl4:
      modes_.wide_line = false;
      return true;
    case kShiftIn:
      modes_.condensed = true;
      return true;
    case kDeviceControl2:
      modes_.condensed = false;
      return true;
    default:
      return false;
  }
}

std::optional<bool> Printer::switchParameter(std::uint8_t c) {
  if (const auto n = parameter(c)) return (*n & 1) != 0;
  return std::nullopt;
}

bool Printer::sharedModeCommand(std::uint8_t c) {
  using namespace codes;
  switch (c) {
    case kShiftOut:
    case kShiftIn:
      return modeControl(c);
    case kDoubleWidth:
      if (const auto v = switchParameter(c)) {
        modes_.double_width = *v;
        if (!*v) modes_.wide_line = false;
      }
      return true;
    case kEmphasizedOn:
    case kEmphasizedOff:
      modes_.emphasized = c == kEmphasizedOn;
      return true;
    case kDoubleStrikeOn:
    case kDoubleStrikeOff:
      modes_.double_strike = c == kDoubleStrikeOn;
      return true;
    case kUnderline:
      if (const auto v = switchParameter(c)) modes_.underline = *v;
      return true;
    case kScript:
      if (const auto v = switchParameter(c)) {
        modes_.script = *v ? ModeSwitches::Script::kSub : ModeSwitches::Script::kSuper;
      }
      return true;
    case kScriptOff:
      modes_.script = ModeSwitches::Script::kNone;
      return true;
    default:
      return false;
  }
}

}  // namespace printview
