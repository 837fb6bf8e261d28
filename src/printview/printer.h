#pragma once
// What every printer family shares: reading the stream's bytes, the print head and the paper
// under it, the control codes, bit images, the printer's own characters and the way unknown
// commands are stepped over. Each family (fx.cpp, proprinter.cpp, lq1500.cpp) adds its
// commands on top; the two Epson families share theirs through escp.h.
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "printhead/print_head.h"
#include "printview/input.h"
#include "printview/interpreter.h"
#include "printview/paper.h"
#include "printview/rom_font.h"
#include "textio/forms.h"

namespace printview {

using Bytes = std::span<const std::uint8_t>;

// The print head's numbers are printview's paper units.

// Pitches, in paper units.
inline constexpr std::int64_t k60th = kUnitsPerInch / 60;
inline constexpr std::int64_t k72nd = kUnitsPerInch / 72;
inline constexpr std::int64_t k120th = kUnitsPerInch / 120;
inline constexpr std::int64_t k180th = kUnitsPerInch / 180;
inline constexpr std::int64_t k216th = kUnitsPerInch / 216;
inline constexpr std::int64_t k240th = kUnitsPerInch / 240;
inline constexpr std::int64_t k360th = kUnitsPerInch / 360;
inline constexpr std::int64_t kSixthInch = kUnitsPerInch / 6;
// Text is 10 characters an inch; a 9-pin character cell is 12 dot columns at 1/120 inch.
inline constexpr std::int64_t kTextCell = kUnitsPerInch / 10;
inline constexpr int kNinePinCellColumns = 12;
inline constexpr int kNinePinDataColumns = normal::codec::kColumns;
// A cell's advance at 12 characters an inch (elite), condensed (132 columns in 7.7 inches,
// 17.14 an inch) and condensed elite (20 an inch).
inline constexpr std::int64_t kEliteCell = kUnitsPerInch / 12;
inline constexpr std::int64_t kCondensedCell = kUnitsPerInch * 7 / 120;
inline constexpr std::int64_t kCondensedEliteCell = kUnitsPerInch / 20;
// The narrowest print line margins may leave: one double-width character at 10 an inch.
inline constexpr std::int64_t kMinPrintWidth = 2 * kTextCell;
inline constexpr int kTabColumns = 8;

// "ESC A" or "ESC 0x03": a command as messages name it.
std::string commandName(std::uint8_t c);

// How to step over a command that printview does not act on.
enum class SkipKind {
  kFixed,        // a fixed number of parameter bytes
  kUntilNul,     // tab stops: bytes up to and including a 0
  kOneThenNul,   // ESC b n tabs... 0
  kCountedData,  // n1 n2, then n1 + 256 n2 bytes
  kImage9,       // ESC ^ m n1 n2, two bytes a column
};
struct Skip {
  SkipKind kind = SkipKind::kFixed;
  std::size_t count = 0;
};

// How to step over each command a family knows but does not draw, by its byte after ESC.
class SkipTable {
 public:
  // Every command in `commands` takes the parameters `skip` describes.
  constexpr void add(std::string_view commands, Skip skip) {
    for (const char c : commands) skips_[static_cast<std::uint8_t>(c)] = skip;
  }
  constexpr std::optional<Skip> operator[](std::uint8_t c) const { return skips_[c]; }

 private:
  std::array<std::optional<Skip>, 256> skips_{};
};

// The column pitches of the 8-dot image modes ESC * 0-6.
inline constexpr std::array<std::int64_t, 7> kEightPinModePitch = [] {
  std::array<std::int64_t, 7> pitch{};
  for (std::size_t m = 0; m < pitch.size(); ++m) {
    pitch[m] = printhead::eightPinImageGeometry(static_cast<int>(m)).column_units;
  }
  return pitch;
}();
// ESC K, L, Y and Z are the modes 0 to 3 under names of their own; any other command has none.
std::optional<std::uint8_t> imageCommandMode(std::uint8_t c);

// A column byte (bit 7 on pin first_pin) as a pin mask (bit p: pin p, the top pin 0).
constexpr std::uint32_t pinsOfByte(std::uint8_t bits, int first_pin) {
  std::uint32_t pins = 0;
  for (int b = 0; b < 8; ++b) {
    if ((bits >> b) & 1) pins |= 1u << (7 - b + first_pin);
  }
  return pins;
}

// The print mode switches as the commands left them; each family says how they combine.
struct ModeSwitches {
  bool elite = false;
  bool condensed = false;
  bool emphasized = false;
  bool double_strike = false;
  bool italic = false;
  bool underline = false;
  bool overscore = false;
  bool double_width = false;  // ESC W
  bool wide_line = false;     // SO: double width to the end of the line
  bool proportional = false;
  bool double_height = false;
  enum class Script : std::uint8_t { kNone, kSuper, kSub } script = Script::kNone;
  std::int64_t extra_space = 0;  // intercharacter space, paper units at single width
};

// How the next character prints, the switches resolved by the family's precedence.
struct PrintStyle {
  rom::Face face = rom::Face::kNinePin;
  // The advance of a full cell at this pitch, double width included.
  std::int64_t cell = 0;
  bool proportional = false;
  bool emphasized = false;
  bool double_strike = false;
  bool italic = false;
  bool underline = false;
  bool overscore = false;
  bool double_width = false;
  bool double_height = false;
  ModeSwitches::Script script = ModeSwitches::Script::kNone;
  std::int64_t extra_space = 0;  // after each character, double width included
  // A pin cannot fire in two neighbouring columns at the speed the head runs.
  bool adjacent_rule = true;
};

// A character as dot columns at its face's 10-per-inch pitch, before the modes place them.
inline constexpr int kMaxCharacterColumns = 48;  // the LQ-1500's widest proportional download
struct CharacterColumns {
  std::array<std::uint32_t, kMaxCharacterColumns> columns{};  // pin masks, bit p: pin p
  int count = 0;                                              // columns with a design
  int cell_columns = 0;                                       // columns of the face's full cell
  int advance_columns = 0;                                    // columns the character advances by
  // A ROM script shape: its rows and their pitch, as the font gives them; 0 for a download
  // character, whose own rows print half a pin apart.
  int script_rows = 0;
  std::int64_t script_row_units = 0;
};

// A downloaded character of the 9-pin printers: 11 columns of 8 dots.
struct NinePinCell {
  bool defined = false;
  bool top = true;  // false: the pattern moves down one pin
  int first = 0;    // proportional columns
  int last = kNinePinDataColumns - 1;
  std::array<std::uint8_t, kNinePinDataColumns> columns{};
};

// The dots a head mode left out for one command or one character: how many and on which
// printed lines, said as one sentence.
class DropNote {
 public:
  DropNote(std::string what, std::string mode) : what_(std::move(what)), mode_(std::move(mode)) {}
  void add(int dots, int line);
  std::uint64_t dots() const { return dots_; }
  std::string sentence() const;

 private:
  static constexpr std::size_t kMaxRanges = 12;
  std::string what_;
  std::string mode_;
  std::uint64_t dots_ = 0;
  std::vector<std::pair<int, int>> lines_;  // ranges, first to last
  bool more_lines_ = false;
};

class Printer {
 public:
  Printer(ByteSource& source, Family family, DotSink& sink, const ReadOptions& options,
          const SkipTable& skips);
  virtual ~Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  Reading run();

 protected:
  // The family's own ESC commands: false when c is none of them.
  virtual bool command(std::uint8_t c) = 0;
  virtual void printCharacter(std::uint8_t code) = 0;
  // Whether a line feed or form feed also returns the head to the left margin.
  virtual bool feedReturns() const { return true; }
  // Sentences for the notes once the stream has been read.
  virtual void addNotes(std::vector<std::string>&) const {}

  // ---- the input
  // Bytes that have() has said are there.
  std::uint8_t at(std::size_t i) const { return in_.at(i); }
  int word(std::size_t i) const { return at(i) + 256 * at(i + 1); }
  const std::uint8_t* data(std::size_t i) const { return in_.data(i); }
  bool stopped() const { return stopped_; }
  // True when n bytes from offset from are in the input; otherwise the command is truncated.
  bool have(std::size_t from, std::size_t n, const std::string& what);
  // One parameter byte of command c, or nothing when the input ends.
  std::optional<std::uint8_t> parameter(std::uint8_t c);
  void skipOver(std::uint8_t c, const Skip& skip);

  // ---- problems
  void complain(std::string text);   // an error; reading goes on
  void warn(std::string text);       // a warning; reading goes on
  void fail(std::string text);       // an error that ends the reading
  void warnUnknown(std::uint8_t c);  // once per command byte

  // ESC 0, ESC 1, ESC 3 n and ESC J n, alike in every family but for the unit of n: the
  // spacing 1/8 or 7/72 inch, the spacing n units, a feed of n units now. False for any other
  // command.
  bool lineSpacingCommand(std::uint8_t c, std::int64_t unit);

  // ---- the head and the paper
  // A dot of the line being printed: held until the line prints, so that CAN and DEL can take
  // it back.
  void dot(std::int64_t x, std::int64_t y);
  // The held line goes onto the paper: the paper moves, the carriage returns.
  void printLine();
  // CAN: the held line is not printed, and the head goes back to where the line began.
  void cancelLine();
  // DEL: the last character of the held line is not printed, and its space is free again; a
  // bit image after it is not taken back.
  void deleteCharacter();
  // Reverse feed by `units`, if it stays on the sheet being drawn: false otherwise.
  bool reverseFeed(std::int64_t units);
  void feed(std::int64_t units);
  // To the next top of form.
  void formFeed();
  // How far the head is below the top of the form it is on.
  std::int64_t intoForm() const;
  // ESC C n (n lines at the present spacing, 1 to max_lines) or ESC C 0 n (n inches, 1 to
  // max_inches): the form length, with its top of form at the present line.
  void formLength(std::uint8_t c, int max_lines, int max_inches);
  // The top of form at the present line: the sheet it is on ends a quarter inch above the next
  // top of form.
  void topOfFormHere();
  // Forms of 11 inches again, the first one starting at the present line.
  void resetForm() {
    form_length_ = kPageLength;
    topOfFormHere();
  }
  // Before a character or cell `advance` wide: past the right margin the line goes on at the
  // left margin of the next one.
  void wrapFor(std::int64_t advance);

  // ---- margins and tabs (print positions from the head's left stop)
  // The margins the printer was switched on with: the whole print line, tabs every 8 columns.
  void resetLayout();
  // Margins leaving at least kMinPrintWidth between them within the print line; false, and
  // nothing changed, otherwise. The head never stands left of the left margin.
  bool setMargins(std::int64_t left, std::int64_t right);
  std::int64_t leftMargin() const { return left_; }
  std::int64_t rightMargin() const { return right_; }
  // A tab command's column or line numbers: the bytes up to its 0, those that do not rise
  // above the one before left out, at most `most` of them.
  std::vector<int> stopList(std::uint8_t c, std::size_t most);
  // Stops at these print positions (ascending), or every 8 columns from the left margin.
  void setTabs(std::vector<std::int64_t> stops) { htabs_ = std::move(stops); }
  void defaultTabs();
  // Vertical stops, as distances below the top of form (ascending).
  void setVerticalTabs(std::vector<std::int64_t> stops) { vtabs_ = std::move(stops); }
  // The head to a position on the line, or nothing when that is past the right margin.
  void moveTo(std::int64_t x);
  std::int64_t lineLength() const { return options_.line_length; }
  // Printed lines count from 1: the first dot after the paper moved starts the next one.
  int printedLine() const { return line_; }

  // The dots of a pin mask (bit p: pin p), pins `pitch` apart.
  void pinColumn(std::int64_t x, std::uint32_t pins, std::int64_t pitch);

  // ---- the pins that cannot fire twice running
  // Columns at x, x + pitch, ... as the head prints them in `head`: pin masks in, pin masks
  // out. Where the head drops adjacent dots (and the stream is not drawn as designed) the rule
  // goes on from the column printed just before when that is the neighbour on this line.
  // Gives the dots left out within the line.
  int followHead(const printhead::HeadGeometry& head, std::int64_t x,
                 std::span<const std::uint32_t> designed, std::span<std::uint32_t> printed);
  // The head prints something the rule does not bind: the next column starts afresh.
  void restHead() { trail_.valid = false; }
  // Counts the dots a download character left out, for its note.
  void countCharacterDrops(printhead::HeadMode mode, std::uint8_t code, int dots);
  // ---- characters in the print modes
  // A character's columns placed on the paper in `style`: its pitch, the slant of italic
  // where the design has none of its own, the script rows, double height, the emphasized
  // twin, the double-strike pass, underline and overscore, and the head's adjacent-dot rule
  // where the pitch binds it. Gives the dots the rule left out.
  int printStyled(const CharacterColumns& character, const PrintStyle& style, bool slant);
  // A column's pins as dots in `style`: script rows, double height, the double-strike pass.
  void placeColumn(std::int64_t x, std::uint32_t pins, const PrintStyle& style,
                   const rom::FaceGeometry& geo, const CharacterColumns& character);
  void strike(std::int64_t x, std::int64_t y, const PrintStyle& style);
  // A ROM character in `style`.
  void printRom(char32_t character, bool italic, const PrintStyle& style);
  // A downloaded 9-pin character in `style`; `head` says whether its rule binds.
  void printNinePinCell(const NinePinCell& cell, std::uint8_t code, printhead::HeadMode mode,
                        bool rule, const PrintStyle& style);
  // The advance of `columns` columns of a character in `style`.
  static std::int64_t advanceOf(int columns, int cell_columns, const PrintStyle& style);
  // A bit image goes into the held line: DEL does not reach past it.
  void imageInLine() { held_characters_.clear(); }
  // How far a backspace moves the head: a cell at the present pitch.
  virtual std::int64_t backspaceStep() const { return kTextCell; }
  // Whether DEL takes back a character (else it is ignored).
  virtual bool deletes() const { return true; }
  // The control codes that switch modes (SO, DC4, SI, DC2), as the three printers share them;
  // a family changes what differs. False for any other code.
  virtual bool modeControl(std::uint8_t c);
  // The mode commands the three printers read alike: ESC W, SO and SI after ESC, E/F, G/H, -,
  // S/T. False for any other command.
  bool sharedModeCommand(std::uint8_t c);
  // A switch's parameter: its lowest bit, so 1 and "1" alike; nothing when the input ends.
  std::optional<bool> switchParameter(std::uint8_t c);

  // n1 n2 then n1 + 256 n2 columns of bytes_per_column bytes (1 or 3) at `pitch`, on pins
  // `pin_pitch` apart. A short image prints the columns that arrived. Each column passes as a
  // pin mask through `filter` (which may drop dots) when given.
  template <class Filter>
  void bitImage(const std::string& name, std::int64_t pitch, int bytes_per_column,
                std::int64_t pin_pitch, Filter filter);
  void bitImage(const std::string& name, std::int64_t pitch, int bytes_per_column,
                std::int64_t pin_pitch) {
    restHead();
    bitImage(name, pitch, bytes_per_column, pin_pitch,
             [](std::int64_t, std::uint32_t pins) { return pins; });
  }
  // The same printed by `head`, whose rule may leave out dots; those are counted in `dropped`.
  void bitImage(const std::string& name, const printhead::HeadGeometry& head, int bytes_per_column,
                std::int64_t pin_pitch, DropNote& dropped) {
    bitImage(name, head.column_units, bytes_per_column, pin_pitch,
             [&](std::int64_t x, std::uint32_t designed) {
               std::uint32_t printed = 0;
               const int left_out = followHead(head, x, {&designed, 1}, {&printed, 1});
               // The first dot of a line starts it, so the line is the one just printed on.
               if (left_out > 0) dropped.add(left_out, printedLine());
               return printed;
             });
  }

  Family family_;
  ReadOptions options_;
  std::size_t pos_ = 0;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  // The lowest dot printed so far: a pin below the head can reach a sheet the head has not.
  std::int64_t lowest_dot_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t line_spacing_ = kSixthInch;
  bool download_active_ = false;
  bool high_printable_ = false;  // ESC 6: codes 128-159
  bool low_printable_ = false;   // ESC I 1: codes 0-31 that are no controls
  ModeSwitches modes_;

  // Whether code c, which is no control acted on, prints as a character.
  virtual bool printable(std::uint8_t c) const;
  // The code a byte acts as: the upper half's codes that print nothing repeat the controls.
  std::uint8_t actsAs(std::uint8_t c) const;

 private:
  void step();
  void control(std::uint8_t c);
  void horizontalTab();
  void verticalTab();
  void escape();

  InputWindow in_;
  DotSink& sink_;
  // The line not yet printed, its characters (first dot, the head before it) and where the
  // head stood when it began.
  std::vector<Dot> held_;
  std::vector<std::pair<std::size_t, std::int64_t>> held_characters_;
  std::int64_t line_start_x_ = 0;
  const SkipTable& skips_;
  Reading reading_;
  std::size_t command_start_ = 0;
  bool stopped_ = false;
  int line_ = 0;
  bool moved_ = true;
  std::bitset<256> reported_;
  std::int64_t form_length_ = kPageLength;
  std::int64_t top_of_form_ = 0;
  std::int64_t left_ = 0;
  std::int64_t right_ = kLineLength;
  std::vector<std::int64_t> htabs_;
  std::vector<std::int64_t> vtabs_;
  // The column the head printed last under the adjacent-dot rule.
  struct Trail {
    bool valid = false;
    std::int64_t x = 0, y = 0, pitch = 0;
    std::uint32_t pins = 0;
  };
  Trail trail_;
  // By head mode and code.
  std::map<std::pair<int, int>, DropNote> character_drops_;
};

template <class Filter>
void Printer::bitImage(const std::string& name, std::int64_t pitch, int bytes_per_column,
                       std::int64_t pin_pitch, Filter filter) {
  if (!have(pos_, 2, name)) return;
  const auto columns = static_cast<std::size_t>(word(pos_));
  pos_ += 2;
  const auto per = static_cast<std::size_t>(bytes_per_column);
  // Column by column as they arrive: an image is not held whole.
  std::size_t available = 0;
  imageInLine();
  for (; available < columns && in_.ensure(pos_, per); ++available) {
    const std::int64_t x = x_ + static_cast<std::int64_t>(available) * pitch;
    const std::uint8_t* column = in_.data(pos_);
    std::uint32_t pins = pinsOfByte(column[0], 0);
    if (per == 3) pins |= pinsOfByte(column[1], 8) | pinsOfByte(column[2], 16);
    pinColumn(x, filter(x, pins), pin_pitch);
    pos_ += per;
    in_.release(pos_);
  }
  x_ = std::min(lineLength(), x_ + static_cast<std::int64_t>(available) * pitch);
  if (available < columns) {
    fail("truncated " + name + ": " + textio::countText(columns, "column", "columns") +
         " announced, " + std::to_string(available) + " in the input");
  }
}

// Each family's reader.
Reading readFx(ByteSource& source, DotSink& sink, const ReadOptions& options);
Reading readProprinter(ByteSource& source, DotSink& sink, const ReadOptions& options);
Reading readLq1500(ByteSource& source, DotSink& sink, const ReadOptions& options);

// The LQ-1500's define command limits, which the guess also uses: the widest left space +
// width + right space in draft, letter quality and proportional mode, and the widest width,
// as the LQ editor's codec describes its font types.
inline constexpr int kLqDraftLimit = lq::codec::layoutOf(lq::FontType::kDraft).spacing_limit;
inline constexpr int kLqLetterLimit =
    lq::codec::layoutOf(lq::FontType::kLetterQuality).spacing_limit;
inline constexpr int kLqProportionalLimit =
    lq::codec::layoutOf(lq::FontType::kProportional).spacing_limit;
inline constexpr int kLqMaxWidth = lq::codec::kMaxWidth;

}  // namespace printview
