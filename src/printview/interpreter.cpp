#include "printview/interpreter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "printview/builtin_font.h"
#include "printview/printer_codes.h"

namespace printview {

const char* familyName(Family family) {
  switch (family) {
    case Family::kFx:
      return "fx";
    case Family::kProprinter:
      return "proprinter";
    case Family::kLq1500:
      return "lq1500";
  }
  return "?";
}

int pageCount(const Paper& paper) {
  int last = 0;
  for (const Dot& d : paper.dots) last = std::max(last, pageOf(d.y));
  return last + 1;
}

namespace {

using namespace codes;
using Bytes = std::span<const std::uint8_t>;

// Horizontal pitches, in paper units.
constexpr std::int64_t k60th = kUnitsPerInch / 60;
constexpr std::int64_t k120th = kUnitsPerInch / 120;
constexpr std::int64_t k180th = kUnitsPerInch / 180;
constexpr std::int64_t k240th = kUnitsPerInch / 240;
constexpr std::int64_t k360th = kUnitsPerInch / 360;
constexpr std::int64_t k216th = kUnitsPerInch / 216;
constexpr std::int64_t k72nd = kUnitsPerInch / 72;
constexpr std::int64_t kSixthInch = kUnitsPerInch / 6;
// A 9-pin character cell: 12 dot columns at 1/120 inch, 10 characters per inch.
constexpr int kNinePinCellColumns = 12;
constexpr int kNinePinDataColumns = 11;
constexpr std::int64_t kTextCell = kUnitsPerInch / 10;
// The built-in font's dots: columns 1/60 inch apart; 9-pin rows on every pin, LQ rows three
// pins apart with every font dot filled in as 3 by 3 pins.
constexpr std::int64_t kGlyphColumnStep = k60th;
constexpr std::int64_t kLqGlyphStep = 3 * kLqPinPitch;
constexpr int kTabColumns = 8;

// LQ-1500 widest define command: left space + width + right space.
constexpr int kLqDraftLimit = 12;
constexpr int kLqLetterLimit = 36;
constexpr int kLqProportionalLimit = 42;
constexpr int kLqMaxWidth = 37;

std::string commandName(std::uint8_t c) {
  char buf[24];
  if (c > 32 && c < 127) {
    std::snprintf(buf, sizeof buf, "ESC %c", static_cast<char>(c));
  } else {
    std::snprintf(buf, sizeof buf, "ESC 0x%02X", static_cast<unsigned>(c));
  }
  return buf;
}

// Controls that act even when codes 0-31 are made printable.
bool isControl(std::uint8_t c) {
  return (c >= 7 && c <= 15) || (c >= 17 && c <= 20) || c == 24 || c == kEsc;
}

struct NinePinCell {
  bool defined = false;
  bool top = true;  // false: the pattern moves down one pin
  int first = 0;    // proportional columns
  int last = kNinePinDataColumns - 1;
  std::array<std::uint8_t, kNinePinDataColumns> columns{};
};

struct LqCell {
  bool defined = false;
  int left = 0;
  int width = 0;
  int right = 0;
  std::vector<std::uint8_t> columns;  // 3 bytes a column, top band first
};

// How to step over a command that printview does not act on.
enum class SkipKind {
  kFixed,        // a fixed number of parameter bytes
  kUntilNul,     // tab stops: bytes up to and including a 0
  kOneThenNul,   // ESC b n tabs... 0
  kMarginC,      // ESC C n, or ESC C 0 n
  kCountedData,  // n1 n2, then n1 + 256 n2 bytes
  kImage9,       // ESC ^ m n1 n2, two bytes a column
};
struct Skip {
  SkipKind kind = SkipKind::kFixed;
  std::size_t count = 0;
};

std::optional<Skip> epsonSkip(std::uint8_t c) {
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

std::optional<Skip> proprinterSkip(std::uint8_t c) {
  switch (c) {
    case '4':
    case '6':
    case '7':
    case ':':
    case '<':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'O':
    case 'R':
    case 'T':
    case 14:
    case 15:
      return Skip{SkipKind::kFixed, 0};
    case '-':
    case '5':
    case '_':
    case 'N':
    case 'S':
    case 'U':
    case 'W':
    case 'P':
    case 'Q':
    case '^':
      return Skip{SkipKind::kFixed, 1};
    case 'X':
      return Skip{SkipKind::kFixed, 2};
    case 'B':
    case 'D':
      return Skip{SkipKind::kUntilNul, 0};
    case 'C':
      return Skip{SkipKind::kMarginC, 0};
    case '\\':
      return Skip{SkipKind::kCountedData, 0};
    default:
      return std::nullopt;
  }
}

class Interpreter {
 public:
  Interpreter(Bytes bytes, Family family, DotSink& sink, const ReadOptions& options)
      : in_(bytes), family_(family), sink_(sink), options_(options) {
    paper_.family = family;
    paper_.dotDiameter = lq() ? kLqPinPitch : kNinePinPitch;
  }

  Reading run() {
    while (pos_ < in_.size() && !stopped_) step();
    return std::move(paper_);
  }

 private:
  bool lq() const { return family_ == Family::kLq1500; }
  bool fx() const { return family_ == Family::kFx; }
  bool pro() const { return family_ == Family::kProprinter; }

  std::uint8_t at(std::size_t i) const { return in_[i]; }
  int word(std::size_t i) const { return at(i) + 256 * at(i + 1); }

  void fail(std::string text) {
    complain(std::move(text));
    stopped_ = true;
  }
  void complain(std::string text) {
    if (paper_.errors.size() < kMaxProblemsKept) {
      paper_.errors.push_back({commandStart_, std::move(text)});
    } else {
      ++paper_.errorsNotKept;
    }
  }

  // True when n bytes from offset from are in the input; otherwise the command is truncated.
  bool have(std::size_t from, std::size_t n, const std::string& what) {
    if (from <= in_.size() && in_.size() - from >= n) return true;
    fail("truncated " + what + ": the input ends " + std::to_string(in_.size() - commandStart_) +
         " bytes into it");
    return false;
  }

  void dot(std::int64_t x, std::int64_t y) {
    if (x < 0 || x >= kLineLength) return;  // past the right end of the line: not printed
    sink_.dot(x, y);
  }

  void feed(std::int64_t units) {
    y_ += units;
    if (pageOf(y_) >= kMaxPages) {
      fail("the paper runs past " + std::to_string(kMaxPages) + " pages");
    }
  }

  void formFeed() {
    // The next page's first line is as far below its top edge as the first page's.
    feed((pageOf(y_) + 1) * kPageLength - y_);
  }

  void step() {
    commandStart_ = pos_;
    const std::uint8_t c = at(pos_++);
    if (c == kEsc) {
      escape();
      return;
    }
    if (isControl(c)) {
      control(c);
      return;
    }
    if (printable(c)) printCharacter(c);
  }

  bool printable(std::uint8_t c) const {
    if (c >= 32 && c < kDelete) return true;
    if (c == kDelete) return false;
    if (c >= 160) return true;
    if (c >= 128) return highPrintable_;
    return c != 0 && lowPrintable_;
  }

  void control(std::uint8_t c) {
    switch (c) {
      case kCarriageReturn:
        x_ = 0;
        break;
      case kLineFeed:
      case kVerticalTab:
        // The Epson printers also return to the left margin; the Proprinter leaves that to CR.
        if (!pro()) x_ = 0;
        feed(lineSpacing_);
        break;
      case kFormFeed:
        if (!pro()) x_ = 0;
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

  // ---- characters

  void wrapFor(std::int64_t advance) {
    if (x_ + advance > kLineLength && x_ > 0) {
      x_ = 0;
      feed(lineSpacing_);
    }
  }

  void printCharacter(std::uint8_t code) {
    if (lq()) {
      printLq(code);
    } else {
      printNinePin(code);
    }
  }

  void ninePinColumn(std::int64_t x, std::uint8_t bits, int firstPin, std::int64_t pitch) {
    for (int b = 7; b >= 0; --b) {
      if ((bits >> b) & 1) dot(x, y_ + (7 - b + firstPin) * pitch);
    }
  }

  void printNinePin(std::uint8_t code) {
    const NinePinCell& cell = nine_[code];
    if (downloadActive_ && cell.defined) {
      int first = 0;
      int last = kNinePinDataColumns - 1;
      std::int64_t advance = kNinePinCellColumns * k120th;
      if (proportional_) {
        first = cell.first;
        last = std::min(cell.last, kNinePinDataColumns - 1);
        advance = std::max(0, last - first + 1) * k120th;
      }
      wrapFor(advance);
      if (stopped_) return;
      for (int col = first; col <= last; ++col) {
        ninePinColumn(x_ + (col - first) * k120th, cell.columns[static_cast<std::size_t>(col)],
                      cell.top ? 0 : 1, kNinePinPitch);
      }
      x_ += advance;
      return;
    }
    wrapFor(kTextCell);
    if (stopped_) return;
    const Glyph& g = builtinGlyph(code);
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int col = 0; col < kGlyphColumns; ++col) {
        if ((g[static_cast<std::size_t>(r)] >> (kGlyphColumns - 1 - col)) & 1) {
          dot(x_ + col * kGlyphColumnStep, y_ + r * kNinePinPitch);
        }
      }
    }
    x_ += kTextCell;
  }

  bool lqLetter() const { return letterQuality_ || proportional_; }
  std::int64_t lqColumnPitch() const { return lqLetter() ? k360th : k120th; }

  void lqColumn(std::int64_t x, const std::uint8_t* triplet) {
    for (int band = 0; band < 3; ++band) {
      for (int b = 7; b >= 0; --b) {
        if ((triplet[band] >> b) & 1) dot(x, y_ + (band * 8 + 7 - b) * kLqPinPitch);
      }
    }
  }

  void printLq(std::uint8_t code) {
    const LqCell& cell = lqSets_[lqLetter() ? 1 : 0][code];
    if (downloadActive_ && cell.defined) {
      const std::int64_t pitch = lqColumnPitch();
      const std::int64_t advance = (cell.left + cell.width + cell.right) * pitch;
      wrapFor(advance);
      if (stopped_) return;
      for (int j = 0; j < cell.width; ++j) {
        lqColumn(x_ + (cell.left + j) * pitch, &cell.columns[static_cast<std::size_t>(3 * j)]);
      }
      x_ += advance;
      return;
    }
    wrapFor(kTextCell);
    if (stopped_) return;
    const Glyph& g = builtinGlyph(code);
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int col = 0; col < kGlyphColumns; ++col) {
        if (!((g[static_cast<std::size_t>(r)] >> (kGlyphColumns - 1 - col)) & 1)) continue;
        for (int dy = 0; dy < 3; ++dy) {
          for (int dx = 0; dx < 3; ++dx) {
            dot(x_ + col * kGlyphColumnStep + dx * kLqPinPitch,
                y_ + r * kLqGlyphStep + dy * kLqPinPitch);
          }
        }
      }
    }
    x_ += kTextCell;
  }

  // ---- ESC commands

  void escape() {
    if (!have(pos_, 1, "ESC")) return;
    const std::uint8_t c = at(pos_++);
    if (common(c)) return;
    const bool handled = pro() ? proprinterCommand(c) : epsonCommand(c);
    if (handled) return;
    const std::optional<Skip> skip = pro() ? proprinterSkip(c) : epsonSkip(c);
    if (skip) {
      skipOver(c, *skip);
      return;
    }
    if (reported_.insert(c).second) {
      paper_.warnings.push_back({commandStart_, "unknown command " + commandName(c) + ", skipped"});
    }
  }

  // Commands the three families share.
  bool common(std::uint8_t c) {
    switch (c) {
      case kImage60:
        bitImage(c, k60th, 1);
        return true;
      case kImage120:
      case kImage120Fast:
        bitImage(c, k120th, 1);
        return true;
      case kImage240:
        bitImage(c, k240th, 1);
        return true;
      case kSpacing216:
        if (!have(pos_, 1, commandName(c))) return true;
        lineSpacing_ = at(pos_++) * (lq() ? k180th : k216th);
        return true;
      case kSpacingEighth:
        lineSpacing_ = kUnitsPerInch / 8;
        return true;
      case kSpacing7of72:
        lineSpacing_ = 7 * k72nd;
        return true;
      case kSpacingSixth:
        lineSpacing_ = pro() ? proprinterPending_ : kSixthInch;
        return true;
      case kSpacing72:
        if (!have(pos_, 1, commandName(c))) return true;
        if (pro()) {
          proprinterPending_ = at(pos_++) * k72nd;
        } else {
          lineSpacing_ = at(pos_++) * (lq() ? k60th : k72nd);
        }
        return true;
      case kFeedNow:
        if (!have(pos_, 1, commandName(c))) return true;
        feed(at(pos_++) * (lq() ? k180th : k216th));
        return true;
      default:
        return false;
    }
  }

  bool epsonCommand(std::uint8_t c) {
    switch (c) {
      case kDefineCharacters:
        if (lq()) {
          defineLq();
        } else {
          defineFx();
        }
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
        for (auto& cell : nine_) cell.defined = false;
        for (auto& set : lqSets_) {
          for (auto& cell : set) cell.defined = false;
        }
        return true;
      case kHighCodesOn:
        highPrintable_ = true;
        return true;
      case kHighCodesOff:
        highPrintable_ = false;
        return true;
      case kLowCodes:
        if (!have(pos_, 1, commandName(c))) return true;
        lowPrintable_ = (at(pos_++) & 1) != 0;  // 1 or "1"
        return true;
      case kImageMode:
        imageMode();
        return true;
      case kProportional:
        if (!have(pos_, 1, commandName(c))) return true;
        proportional_ = (at(pos_++) & 1) != 0;
        return true;
      case kQuality:
        if (!have(pos_, 1, commandName(c))) return true;
        if (lq()) letterQuality_ = (at(pos_) & 1) != 0;
        ++pos_;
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
        x_ = std::max<std::int64_t>(0, x_ + steps * (lq() && lqLetter() ? k180th : k120th));
        return true;
      }
      case kReset:
        lineSpacing_ = kSixthInch;
        downloadActive_ = false;
        highPrintable_ = lowPrintable_ = proportional_ = letterQuality_ = false;
        return true;
      default:
        return false;
    }
  }

  bool proprinterCommand(std::uint8_t c) {
    switch (c) {
      case kDownload:
        defineProprinter();
        return true;
      case kLowCodes:  // print mode: 0, 2 the printer's own set; 4, 6 the download set
        if (!have(pos_, 1, commandName(c))) return true;
        downloadActive_ = (at(pos_++) & 4) != 0;
        return true;
      default:
        return false;
    }
  }

  void skipOver(std::uint8_t c, const Skip& skip) {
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
        while (pos_ < in_.size() && at(pos_) != 0) ++pos_;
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

  // n1 n2 then n1 + 256 n2 columns of bytesPerColumn bytes. A short image prints the columns
  // that arrived.
  void bitImage(std::uint8_t c, std::int64_t pitch, int bytesPerColumn) {
    const std::string name = commandName(c);
    if (!have(pos_, 2, name)) return;
    const auto columns = static_cast<std::size_t>(word(pos_));
    pos_ += 2;
    const std::size_t per = static_cast<std::size_t>(bytesPerColumn);
    const std::size_t available = std::min(columns, (in_.size() - pos_) / per);
    for (std::size_t i = 0; i < available; ++i) {
      const std::int64_t x = x_ + static_cast<std::int64_t>(i) * pitch;
      if (per == 3) {
        lqColumn(x, &in_[pos_]);
      } else {
        ninePinColumn(x, at(pos_), 0, lq() ? k60th : kNinePinPitch);
      }
      pos_ += per;
    }
    x_ = std::min(kLineLength, x_ + static_cast<std::int64_t>(available) * pitch);
    if (available < columns) {
      fail("truncated " + name + ": " + std::to_string(columns) + " columns announced, " +
           std::to_string(available) + " in the input");
    }
  }

  void imageMode() {
    if (!have(pos_, 1, commandName(kImageMode))) return;
    const std::uint8_t m = at(pos_++);
    static constexpr std::array<std::int64_t, 7> kEightPin = {
        k60th, k120th, k120th, k240th, kUnitsPerInch / 80, k72nd, kUnitsPerInch / 90};
    if (m < kEightPin.size()) {
      bitImage(kImageMode, kEightPin[m], 1);
      return;
    }
    if (lq()) {
      switch (m) {
        case 32:
          bitImage(kImageMode, k60th, 3);
          return;
        case 33:
          bitImage(kImageMode, k120th, 3);
          return;
        case 38:
          bitImage(kImageMode, kUnitsPerInch / 90, 3);
          return;
        case 39:
          bitImage(kImageMode, k180th, 3);
          return;
        case 40:
          bitImage(kImageMode, k360th, 3);
          return;
        default:
          break;
      }
    }
    fail("ESC * with unknown mode " + std::to_string(m) + ": its data length is unknown");
  }

  // FX: ESC & 0 n m, then for each code an attribute byte and 11 column bytes.
  void defineFx() {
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
      NinePinCell& cell = nine_[static_cast<std::size_t>(code)];
      const std::uint8_t attribute = at(pos_++);
      cell.defined = true;
      cell.top = (attribute & 0x80) != 0;
      cell.first = (attribute >> 4) & 0x07;
      cell.last = attribute & 0x0F;
      for (auto& col : cell.columns) col = at(pos_++);
    }
  }

  // Proprinter: ESC = n1 n2, then n1 + 256 n2 bytes: 20, then per character its code, an
  // attribute (128 top pins, 0 shifted down), 0 and 11 column bytes. A count of 0 clears.
  void defineProprinter() {
    const std::string name = commandName(kDownload);
    if (!have(pos_, 2, name)) return;
    const auto count = static_cast<std::size_t>(word(pos_));
    pos_ += 2;
    if (!have(pos_, count, name)) return;
    const std::size_t end = pos_ + count;
    if (count == 0) {
      for (auto& cell : nine_) cell.defined = false;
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
      NinePinCell& cell = nine_[at(p)];
      cell.defined = true;
      cell.top = (at(p + 1) & 0x80) != 0;
      for (std::size_t i = 0; i < cell.columns.size(); ++i) cell.columns[i] = at(p + 3 + i);
    }
    if (p != end) {
      complain("malformed " + name + ": " + std::to_string(end - p) +
               " bytes left over after the last 14-byte character");
    }
    pos_ = end;
  }

  // LQ-1500: ESC & 0 n m, then per code the left space, width and right space and 3 bytes a
  // column. The definition belongs to the mode it was sent in: draft columns are 1/120 inch
  // apart, letter-quality and proportional ones 1/360 inch.
  void defineLq() {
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
    const int limit =
        proportional_ ? kLqProportionalLimit : (letterQuality_ ? kLqLetterLimit : kLqDraftLimit);
    for (int code = first; code <= last; ++code) {
      if (!have(pos_, 3, name)) return;
      const int left = at(pos_);
      const int width = at(pos_ + 1);
      const int right = at(pos_ + 2);
      const auto data = static_cast<std::size_t>(3 * width);
      if (!have(pos_ + 3, data, name)) return;
      if (width > kLqMaxWidth || left + width + right > limit) {
        complain("malformed " + name + " for code " + std::to_string(code) + ": spacing " +
                 std::to_string(left) + "+" + std::to_string(width) + "+" + std::to_string(right) +
                 " exceeds " + std::to_string(limit) + ", ignored");
        pos_ += 3 + data;
        continue;
      }
      LqCell& cell = lqSets_[lqLetter() ? 1 : 0][static_cast<std::size_t>(code)];
      cell.defined = true;
      cell.left = left;
      cell.width = width;
      cell.right = right;
      const auto begin = in_.begin() + static_cast<std::ptrdiff_t>(pos_ + 3);
      cell.columns.assign(begin, begin + static_cast<std::ptrdiff_t>(data));
      pos_ += 3 + data;
    }
  }

  Bytes in_;
  Family family_;
  DotSink& sink_;
  ReadOptions options_;
  Reading paper_;
  std::size_t pos_ = 0;
  std::size_t commandStart_ = 0;
  bool stopped_ = false;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int64_t lineSpacing_ = kSixthInch;
  std::int64_t proprinterPending_ = kSixthInch;
  bool downloadActive_ = false;
  bool highPrintable_ = false;
  bool lowPrintable_ = false;
  bool proportional_ = false;
  bool letterQuality_ = false;
  std::array<NinePinCell, 256> nine_{};
  std::array<std::array<LqCell, 256>, 2> lqSets_{};
  std::set<std::uint8_t> reported_;
};

// Where an LQ reading of ESC & at offset i ends, if its spacing is plausible.
std::optional<std::size_t> lqDefineEnd(Bytes b, std::size_t i) {
  std::size_t p = i + 2;
  if (b.size() - p < 3 || b[p] != 0 || b[p + 1] > b[p + 2]) return std::nullopt;
  const int count = b[p + 2] - b[p + 1] + 1;
  p += 3;
  for (int k = 0; k < count; ++k) {
    if (b.size() - p < 3) return std::nullopt;
    const int width = b[p + 1];
    if (width > kLqMaxWidth || b[p] + width + b[p + 2] > kLqProportionalLimit) return std::nullopt;
    const auto len = static_cast<std::size_t>(3 + 3 * width);
    if (b.size() - p < len) return std::nullopt;
    p += len;
  }
  return p;
}

std::optional<std::size_t> fxDefineEnd(Bytes b, std::size_t i) {
  std::size_t p = i + 2;
  if (b.size() - p < 3 || b[p] != 0 || b[p + 1] > b[p + 2]) return std::nullopt;
  const auto len = static_cast<std::size_t>(3 + 12 * (b[p + 2] - b[p + 1] + 1));
  if (b.size() - p < len) return std::nullopt;
  return p + len;
}

// A command boundary: the end of the stream or a byte that starts a command or a line.
bool landsWell(Bytes b, std::size_t p) {
  return p == b.size() || b[p] == kEsc || b[p] == kCarriageReturn || b[p] == kLineFeed ||
         b[p] == kEndOfFile;
}

// The LQ editor prints its codes right after the define commands.
bool landsWellLq(Bytes b, std::size_t p) {
  return landsWell(b, p) || (b[p] >= 32 && b[p] < kDelete);
}

std::string at(std::size_t offset) {
  return " at offset " + std::to_string(offset);
}

}  // namespace

Guess guessFamily(Bytes bytes) {
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    if (bytes[i] != kEsc) {
      ++i;
      continue;
    }
    const std::uint8_t c = bytes[i + 1];
    const int arg = i + 2 < bytes.size() ? bytes[i + 2] : -1;
    if ((c == kQuality || c == kProportional) &&
        (arg == 0 || arg == 1 || arg == '0' || arg == '1')) {
      return {Family::kLq1500, "an LQ mode command " + commandName(c) + at(i)};
    }
    if (c == kDownload) return {Family::kProprinter, "a download command ESC =" + at(i)};
    if (c == kDefineCharacters) {
      const auto lqEnd = lqDefineEnd(bytes, i);
      const auto fxEnd = fxDefineEnd(bytes, i);
      const bool lqFits = lqEnd && landsWellLq(bytes, *lqEnd);
      const bool fxFits = fxEnd && landsWell(bytes, *fxEnd);
      if (lqFits && !fxFits) {
        return {Family::kLq1500, "3-byte columns in ESC &" + at(i)};
      }
      if (fxEnd) {
        i = *fxEnd;
        continue;
      }
    }
    if ((c == kImage60 || c == kImage120 || c == kImage120Fast || c == kImage240) &&
        bytes.size() - i >= 4) {
      // Column data may hold any byte: step over it.
      const auto n = static_cast<std::size_t>(bytes[i + 2] + 256 * bytes[i + 3]);
      i = std::min(bytes.size(), i + 4 + n);
      continue;
    }
    i += 2;
  }
  return {Family::kFx, "no LQ-1500 or Proprinter command in the stream"};
}

Reading interpret(Bytes bytes, Family family, DotSink& dots, const ReadOptions& options) {
  return Interpreter(bytes, family, dots, options).run();
}

Paper interpret(Bytes bytes, Family family, const ReadOptions& options) {
  struct Keep : DotSink {
    std::vector<Dot>& dots;
    explicit Keep(std::vector<Dot>& d) : dots(d) {}
    void dot(std::int64_t x, std::int64_t y) override { dots.push_back({x, y}); }
  };
  Paper paper;
  Keep keep(paper.dots);
  static_cast<Reading&>(paper) = interpret(bytes, family, keep, options);
  return paper;
}

}  // namespace printview
