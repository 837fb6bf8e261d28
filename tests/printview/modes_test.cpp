// The print modes as the printers' manuals describe them, dot by dot: the pitch each mode
// prints at, where the second dot of emphasized and double-strike goes, the underline, the
// script rows, double width and height, the head's adjacent-dot rule, and which codes print as
// characters. Download characters of a known shape show the placement exactly; ROM characters
// are compared with the shapes of the ROM font they name. Positions are paper units (1/2160
// inch).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "mode_samples.h"
#include "printview/interpreter.h"
#include "printview/rom_font.h"
#include "streams.h"

namespace printview {
namespace {

using namespace test;
using test::PrintTo;

// Each distance is a whole number of 1/2160 inch, so the tests compare positions as exact
// integers. A pica cell is 216 / 18 = 12 columns. The same 12 columns take 180 / 12 = 15 units
// each in elite and 126 / 12 = 10.5 in condensed, so a dot two columns along lands at 30 or 21.
constexpr std::int64_t kCol = 18;     // 1/120 inch
constexpr std::int64_t kPica = 216;   // 10 characters an inch
constexpr std::int64_t kElite = 180;  // 12 an inch
constexpr std::int64_t kPin9 = 30;    // 1/72 inch
constexpr std::int64_t kLqPin = 12;   // 1/180 inch
constexpr std::int64_t k216 = 10;     // 1/216 inch
constexpr std::int64_t kInch = 2160;
constexpr std::uint8_t SO = 14;
constexpr std::uint8_t SI = 15;
constexpr std::uint8_t DC2 = 18;
constexpr std::uint8_t DC4 = 20;
constexpr std::uint8_t FF = 12;

// Joins errors and warnings into one text, a line each with the byte offset in the stream, and
// gives an empty string when there are none. The assertions stream it so that a failure shows
// which byte the interpreter objected to.
std::string problems(const Reading& r) {
  std::string s;
  for (const auto& e : r.errors) s += "error@" + std::to_string(e.offset) + ": " + e.text + "\n";
  for (const auto& w : r.warnings) s += "warn@" + std::to_string(w.offset) + ": " + w.text + "\n";
  return s;
}

// A set forgets striking order and repeats, so a test states where ink falls and not how often or
// in which pass. Two strikes at one position count as one dot here.
std::set<Dot> dotSet(const Paper& p) {
  return {p.dots.begin(), p.dots.end()};
}

// The left operand is taken by value, so appending to it leaves the caller's bytes alone. This
// lets a case be written as setup + characters + setup in the order the printer receives them.
Bytes operator+(Bytes a, const Bytes& b) {
  a << b;
  return a;
}

// No line ending is added, so the line stays open and the head stands just after the last
// character.
Bytes text(std::string_view t) {
  Bytes b;
  b << t;
  return b;
}

// With n at 0 the loop does not run and the result is empty.
Bytes repeat(std::string_view t, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b << t;
  return b;
}

// Code 65 defined as the given columns (top pins, every column of the cell) and selected.
Bytes fxShape(const NineColumns& columns, int attribute = 139) {
  // The default 139 is 128, for the top eight pins, plus a first column of 0 and a last column of
  // 11. That is all 12 columns, so the shape advances by a full pica cell. ESC % 1 0 must follow
  // the definition, or code 65 would still print the ROM's A.
  return fxDefine(65, attribute, columns) + Bytes{ESC, '%', 1, 0};
}
// ESC I 4 selects the downloaded font at draft speed, where the adjacent-dot rule applies. The
// letter-quality case below sends ESC I 6 itself instead of using this helper.
Bytes proprinterShape(const NineColumns& columns) {
  return proprinterDownload(65, 0, columns) + Bytes{ESC, 'I', 4};
}

// One dot on the top pin in the first column, and a column of eight pins.
constexpr NineColumns kTopDot{0x80};
// The highest bit is the top pin, so 0xFF covers pins 1 to 8. At normal height that gives rows 0,
// 30, and so on to 210, and the ninth pin stays blank.
constexpr NineColumns kBar{0xFF};

// ---- pitch: where the character after the modes' characters starts.

struct AdvanceCase {
  // GoogleTest builds the test's name from this, through CaseName, so it has to be unique within
  // its suite and hold only characters allowed in a test name.
  const char* name;
  Family family;
  Bytes stream;
  // Where the marker dot must land, counted from the left edge. It equals the sum of the advances
  // of what the stream printed, less any backspace or carriage return.
  std::int64_t x;
  // The cases leave this at 0, so the check also shows that nothing in the stream fed paper, as a
  // form feed taken for a control would.
  std::int64_t y = 0;
};

// One test body serves the three suites below. They differ in the commands they send, while the
// measurement is the same.
class Pitch : public ::testing::TestWithParam<AdvanceCase> {};

// A one-column image after the stream marks where the head stands.
TEST_P(Pitch, MovesTheHeadByTheModesWidth) {
  const AdvanceCase& c = GetParam();
  // The marker is sent in the same stream, so it prints under whatever state the case left behind.
  // Being graphics, it has a fixed first column at the head's position, where a character's first
  // inked column would depend on its shape.
  const Paper paper = interpret(c.stream + bitImage('L', Bytes{0x80}), c.family);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  ASSERT_FALSE(paper.dots.empty());
  // The marker is sent last, so it is read as the last entry of paper.dots. This relies on the
  // dots being listed in the order they were struck; a sorted list would need another way to find
  // it.
  EXPECT_EQ(paper.dots.back().x, c.x);
  EXPECT_EQ(paper.dots.back().y, c.y);
}

// Condensed is 7/120 inch, 2160 * 7 / 120 = 126 units, so 132 characters reach 16632. The
// multiplication comes first to keep the integer division exact. Double width doubles the added
// space as well: 2 * (216 + 6 * 18) = 648. The proportional attribute 128 + 16 + 5 names columns 1
// to 5, which is 5 columns or 90 units a character, and double width makes that 180.
INSTANTIATE_TEST_SUITE_P(
    Epson, Pitch,
    ::testing::Values(
        AdvanceCase{"Pica", Family::kFx, text("AB"), 2 * kPica},
        AdvanceCase{"DoubleWidthIsTwoTenths", Family::kFx, Bytes{ESC, 'W', 1} + text("A"),
                    2 * kPica},
        AdvanceCase{"DoubleWidthOffByEscW0", Family::kFx,
                    Bytes{ESC, 'W', '1'} + text("A") + Bytes{ESC, 'W', '0'} + text("A"), 3 * kPica},
        AdvanceCase{"ShiftOutEndsWithTheLine", Family::kFx,
                    Bytes{SO} + text("A") + Bytes{CR} + text("A"), kPica},
        AdvanceCase{"ShiftOutEndsAtDc4", Family::kFx,
                    Bytes{SO} + text("A") + Bytes{DC4} + text("A"), 3 * kPica},
        AdvanceCase{"EscW0EndsShiftOut", Family::kFx,
                    Bytes{SO} + text("A") + Bytes{ESC, 'W', 0} + text("A"), 3 * kPica},
        AdvanceCase{"Elite", Family::kFx, Bytes{ESC, 'M'} + text("AB"), 2 * kElite},
        AdvanceCase{"EliteOffByEscP", Family::kFx, Bytes{ESC, 'M', ESC, 'P'} + text("A"), kPica},
        // 132 columns in 7.7 inches.
        AdvanceCase{"Condensed", Family::kFx, Bytes{SI} + repeat("A", 132), 132 * kInch * 7 / 120},
        AdvanceCase{"CondensedOffByDc2", Family::kFx,
                    Bytes{ESC, SI} + text("A") + Bytes{DC2} + text("A"), kInch * 7 / 120 + kPica},
        AdvanceCase{"CondensedEliteIsTwenty", Family::kFx, Bytes{ESC, 'M', SI} + text("AB"),
                    2 * kInch / 20},
        AdvanceCase{"CondensedDoubleWidth", Family::kFx, Bytes{SI, ESC, 'W', 1} + text("A"),
                    2 * kInch * 7 / 120},
        // Emphasized and condensed print emphasized pica; elite wins over emphasized.
        AdvanceCase{"EmphasizedOverridesCondensed", Family::kFx, Bytes{SI, ESC, 'E'} + text("A"),
                    kPica},
        AdvanceCase{"EliteOverridesEmphasized", Family::kFx, Bytes{ESC, 'E', ESC, 'M'} + text("A"),
                    kElite},
        AdvanceCase{"SpaceBetweenCharacters", Family::kFx, Bytes{ESC, ' ', 6} + text("AB"),
                    2 * (kPica + 6 * kCol)},
        AdvanceCase{"SpaceDoubledInDoubleWidth", Family::kFx,
                    Bytes{ESC, ' ', 6, ESC, 'W', 1} + text("A"), 2 * (kPica + 6 * kCol)},
        AdvanceCase{"ResetEndsEveryMode", Family::kFx,
                    Bytes{ESC, 'W', 1, ESC, ' ', 6, SI, ESC, '@'} + text("A"), kPica},
        // A proportional download character advances by its own columns, first to last.
        AdvanceCase{"ProportionalDownload", Family::kFx,
                    fxShape(kBar, 128 + (1 << 4) + 5) + Bytes{ESC, 'p', 1} + text("AA"),
                    2 * 5 * kCol},
        AdvanceCase{"ProportionalDoubleWidthDownload", Family::kFx,
                    fxShape(kBar, 128 + (1 << 4) + 5) + Bytes{ESC, 'p', 1, ESC, 'W', 1} + text("A"),
                    2 * 5 * kCol},
        AdvanceCase{"LqLetterQualityPica", Family::kLq1500, Bytes{ESC, 'x', 1} + text("AB"),
                    2 * kPica},
        AdvanceCase{"LqDraftSpaceIn120ths", Family::kLq1500, Bytes{ESC, ' ', 3} + text("A"),
                    kPica + 3 * kCol},
        AdvanceCase{"LqLetterSpaceIn180ths", Family::kLq1500,
                    Bytes{ESC, 'x', 1, ESC, ' ', 3} + text("A"), kPica + 3 * kLqPin},
        AdvanceCase{"LqCondensed", Family::kLq1500, Bytes{SI} + text("A"), kInch * 7 / 120},
        // A backspace goes back by a character of the present pitch.
        AdvanceCase{"BackspaceInElite", Family::kFx, Bytes{ESC, 'M'} + text("AB") + Bytes{8},
                    kElite},
        AdvanceCase{"BackspaceInDoubleWidth", Family::kLq1500,
                    Bytes{ESC, 'W', 1} + text("AB") + Bytes{8}, 2 * kPica}),
    CaseName());

// ESC ! sets several modes from the bits of one byte: 1 elite, 2 proportional, 4 condensed, 8
// emphasized, 32 double width. The sums test which one wins. 12 is emphasized with condensed and
// falls back to pica, 216 units; 13 adds elite, which beats emphasized and combines with condensed
// to 108; 7 is proportional over both pitches and advances by the shape's own 90. The case with 0
// shows that the byte replaces an earlier ESC M.
INSTANTIATE_TEST_SUITE_P(
    MasterSelect, Pitch,
    ::testing::Values(
        AdvanceCase{"Zero", Family::kFx, Bytes{ESC, 'M', ESC, '!', 0} + text("A"), kPica},
        AdvanceCase{"Elite", Family::kFx, Bytes{ESC, '!', 1} + text("A"), kElite},
        AdvanceCase{"Condensed", Family::kFx, Bytes{ESC, '!', 4} + text("A"), kInch * 7 / 120},
        AdvanceCase{"CondensedElite", Family::kFx, Bytes{ESC, '!', 5} + text("A"), kInch / 20},
        AdvanceCase{"EmphasizedCondensed", Family::kFx, Bytes{ESC, '!', 12} + text("A"), kPica},
        AdvanceCase{"AllThreeAreCondensedElite", Family::kFx, Bytes{ESC, '!', 13} + text("A"),
                    kInch / 20},
        AdvanceCase{"DoubleWidth", Family::kFx, Bytes{ESC, '!', 32} + text("A"), 2 * kPica},
        AdvanceCase{"DoubleWidthElite", Family::kFx, Bytes{ESC, '!', 33} + text("A"), 2 * kElite},
        AdvanceCase{"DoubleWidthCondensed", Family::kFx, Bytes{ESC, '!', 36} + text("A"),
                    2 * kInch * 7 / 120},
        AdvanceCase{"ProportionalOverridesThePitch", Family::kFx,
                    fxShape(kBar, 128 + (1 << 4) + 5) + Bytes{ESC, '!', 2 + 1 + 4} + text("A"),
                    5 * kCol}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Proprinter, Pitch,
    ::testing::Values(
        AdvanceCase{"Condensed", Family::kProprinter, Bytes{SI} + text("A"), kInch * 7 / 120},
        AdvanceCase{"Twelve", Family::kProprinter, Bytes{ESC, ':'} + text("A"), kElite},
        AdvanceCase{"CondensedTwelveIsTwenty", Family::kProprinter, Bytes{ESC, ':', SI} + text("A"),
                    kInch / 20},
        AdvanceCase{"Dc2IsTen", Family::kProprinter, Bytes{ESC, ':', SI, DC2} + text("A"), kPica},
        AdvanceCase{"BackspaceInCondensed", Family::kProprinter, Bytes{SI} + text("AB") + Bytes{8},
                    kInch * 7 / 120},
        AdvanceCase{"DoubleWidth", Family::kProprinter, Bytes{ESC, 'W', 1} + text("A"), 2 * kPica},
        AdvanceCase{"ShiftOutForTheLine", Family::kProprinter,
                    Bytes{ESC, SO} + text("A") + Bytes{DC4} + text("A"), 3 * kPica},
        // ESC \ and ESC ^ print the codes that follow as characters, controls included.
        AdvanceCase{"PrintAllTakesControlsAsCharacters", Family::kProprinter,
                    Bytes{ESC, '\\', 3, 0, LF, CR, ESC}, 3 * kPica},
        AdvanceCase{"PrintOneTakesOne", Family::kProprinter, Bytes{ESC, '^', FF, CR}, 0}),
    CaseName());

// ---- the line: at 7/120 inch a character, condensed puts 137 columns on the 8-inch line.
TEST(Condensed, FitsOneHundredThirtySevenColumnsOnALine) {
  // The 8-inch line is 17280 units. 137 characters of 126 units take 17262 and fit, while 138
  // would take 17388, so the last one must go to the next line.
  for (const Family family : {Family::kFx, Family::kProprinter, Family::kLq1500}) {
    const Paper fits = interpret(Bytes{SI} + repeat("I", 137), family);
    ASSERT_FALSE(fits.dots.empty());
    // Paper y grows downward, so the largest y is the lowest dot. There must be at least one dot,
    // because max_element on an empty range gives the end iterator.
    const auto lowest = [](const Paper& p) {
      return std::max_element(p.dots.begin(), p.dots.end(),
                              [](const Dot& a, const Dot& b) { return a.y < b.y; })
          ->y;
    };
    // Lines are 360 units apart. The bottom pin of a first line lies at 240 on the nine-pin
    // printers and at 276 on the LQ-1500, both under 360, while a second line starts at 360 or
    // below. The lowest dot therefore tells whether the line wrapped.
    EXPECT_LT(lowest(fits), kInch / 6) << familyName(family);
    const Paper wraps = interpret(Bytes{SI} + repeat("I", 138), family);
    EXPECT_GE(lowest(wraps), kInch / 6) << familyName(family);
  }
}

// ---- where the dots go

struct DotsCase {
  const char* name;
  Family family;
  Bytes stream;
  // The complete picture, not a sample of it: a dot too many fails the case just as a missing one
  // does.
  std::set<Dot> dots;
  // When true, the interpreter prints the dots as the character was defined, without leaving out
  // adjacent ones. The default follows the head's rule.
  bool as_designed = false;
};

// The cases mostly print a downloaded shape of one to five columns, so the expected dots can be
// worked out by hand and do not depend on the ROM font.
class ModeDots : public ::testing::TestWithParam<DotsCase> {};

// Errors and warnings are ruled out first, so that a rejected download or command shows up as its
// own message and not as a puzzling difference between two sets of dots.
TEST_P(ModeDots, FallWhereTheManualPutsThem) {
  const DotsCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family, {.as_designed = c.as_designed});
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), c.dots);
}

// Dots of one pin: the same y at each given x. An empty list gives an empty set.
std::set<Dot> row(std::int64_t y, std::initializer_list<std::int64_t> xs) {
  std::set<Dot> dots;
  for (const std::int64_t x : xs) dots.insert({x, y});
  return dots;
}
// Dots of one column, n of them from `first` downward. column(0, 120, 15, 8) gives y from 120 to
// 225, the eight rows of a subscript bar.
std::set<Dot> column(std::int64_t x, std::int64_t first, std::int64_t step, int n) {
  std::set<Dot> dots;
  for (int i = 0; i < n; ++i) dots.insert({x, first + i * step});
  return dots;
}
// Union of two pictures, used for the second pass of a double-struck line. A dot in both is kept
// once.
std::set<Dot> operator|(std::set<Dot> a, const std::set<Dot>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A horizontal stroke two columns apart, and three adjacent dots of one pin.
constexpr NineColumns kStroke{0x80, 0, 0x80, 0, 0x80};
// The smallest shape that meets the adjacent-dot rule: at pica and full speed it prints at 0 and
// 36, and the dot at 18 is dropped.
constexpr NineColumns kRun{0x80, 0x80, 0x80};

// Two characters are sent where the pitch matters too. With emphasized and condensed the second
// dot pair starts at 216, not 126, which shows that condensed was overridden and not just
// combined. Elite drops the twin altogether on the FX, whereas the Proprinter keeps it at twelve
// and drops it in condensed. Double strike moves 10 units, a third of the 30 between pins, so its
// second row cannot be mistaken for another pin.
INSTANTIATE_TEST_SUITE_P(
    Strikes, ModeDots,
    ::testing::Values(
        DotsCase{"Plain", Family::kFx, fxShape(kTopDot) + text("A"), row(0, {0})},
        // Emphasized: each dot again 1/120 inch to the right.
        DotsCase{"EmphasizedTwin", Family::kFx, fxShape(kTopDot) + Bytes{ESC, 'E'} + text("A"),
                 row(0, {0, kCol})},
        DotsCase{"EmphasizedTwinInCondensedIsPica", Family::kFx,
                 fxShape(kTopDot) + Bytes{ESC, 'E', SI} + text("AA"),
                 row(0, {0, kCol, kPica, kPica + kCol})},
        DotsCase{"NoTwinInElite", Family::kFx,
                 fxShape(kTopDot) + Bytes{ESC, 'E', ESC, 'M'} + text("AA"), row(0, {0, kElite})},
        DotsCase{"ProprinterEmphasizedInTwelve", Family::kProprinter,
                 proprinterShape(kTopDot) + Bytes{ESC, ':', ESC, 'E'} + text("A"),
                 row(0, {0, kCol})},
        DotsCase{"ProprinterNoTwinInCondensed", Family::kProprinter,
                 proprinterShape(kTopDot) + Bytes{SI, ESC, 'E'} + text("A"), row(0, {0})},
        // Double strike: the line again 1/216 inch lower.
        DotsCase{"DoubleStrikePass", Family::kFx, fxShape(kTopDot) + Bytes{ESC, 'G'} + text("A"),
                 row(0, {0}) | row(k216, {0})},
        DotsCase{"DoubleStrikeOff", Family::kFx,
                 fxShape(kTopDot) + Bytes{ESC, 'G', ESC, 'H'} + text("A"), row(0, {0})},
        DotsCase{"MasterSelectEmphasizedDoubleStrike", Family::kFx,
                 fxShape(kTopDot) + Bytes{ESC, '!', 24} + text("A"),
                 row(0, {0, kCol}) | row(k216, {0, kCol})}),
    CaseName());

// A space is sent so that the line's dots are the only ink. They fall on every second column, 36
// units apart: six in a pica cell of 216, twelve in a double-width cell. Two columns of added
// space widen the cell to 252, which brings a seventh dot at 216. The nine-pin underline lies at 8
// * 30 = 240, the LQ's at 23 * 12 = 276.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModeDots,
    ::testing::Values(
        // The underline is the bottom pin under the whole cell, space included.
        DotsCase{"Underline", Family::kFx, Bytes{ESC, '-', 1, ' '},
                 row(8 * kPin9, {0, 36, 72, 108, 144, 180})},
        DotsCase{"UnderlineOff", Family::kFx, Bytes{ESC, '-', 1, ESC, '-', 0, ' '}, {}},
        DotsCase{"UnderlineDoubleWidth", Family::kFx, Bytes{ESC, '!', 128 + 32, ' '},
                 row(8 * kPin9, {0, 36, 72, 108, 144, 180, 216, 252, 288, 324, 360, 396})},
        DotsCase{"UnderlineStruckTwice", Family::kFx, Bytes{ESC, '-', '1', ESC, 'G', ' '},
                 row(8 * kPin9, {0, 36, 72, 108, 144, 180}) |
                     row(8 * kPin9 + k216, {0, 36, 72, 108, 144, 180})},
        DotsCase{"UnderlineWithTheSpaceBetween", Family::kFx, Bytes{ESC, ' ', 2, ESC, '-', 1, ' '},
                 row(8 * kPin9, {0, 36, 72, 108, 144, 180, 216})},
        DotsCase{"ProprinterOverscore", Family::kProprinter, Bytes{ESC, '_', 1, ' '},
                 row(0, {0, 36, 72, 108, 144, 180})},
        DotsCase{"LqUnderlineOnThe24thPin", Family::kLq1500, Bytes{ESC, '-', 1, ' '},
                 row(23 * kLqPin, {0, 36, 72, 108, 144, 180})}),
    CaseName());

// A script bar keeps its eight rows at 15 units instead of 30: the superscript runs from 0 to 105,
// the subscript from 120 to 225. In double width a dot in column n moves to 36 * n. Columns 0 and
// 3 land at 0 and 108, and the gap is filled at the midpoint, 54. A column with no neighbour to
// join, such as column 2, stays a single column at 72.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ModeDots,
    ::testing::Values(
        // Script: the rows half a pin apart, the superscript from the top pin, the subscript
        // from the middle one.
        DotsCase{"Superscript", Family::kFx, fxShape(kBar) + Bytes{ESC, 'S', 0} + text("A"),
                 column(0, 0, kPin9 / 2, 8)},
        DotsCase{"Subscript", Family::kFx, fxShape(kBar) + Bytes{ESC, 'S', 1} + text("A"),
                 column(0, 4 * kPin9, kPin9 / 2, 8)},
        DotsCase{"ScriptOff", Family::kFx, fxShape(kBar) + Bytes{ESC, 'S', 1, ESC, 'T'} + text("A"),
                 column(0, 0, kPin9, 8)},
        DotsCase{"ProprinterSubscript", Family::kProprinter,
                 proprinterShape(kBar) + Bytes{ESC, 'S', 1} + text("A"),
                 column(0, 4 * kPin9, kPin9 / 2, 8)},
        // Double width: twice as far apart, a stroke filled between, a single dot single.
        DotsCase{"DoubleWidthStroke", Family::kFx,
                 fxShape(kStroke) + Bytes{ESC, 'W', 1} + text("A"), row(0, {0, 36, 72, 108, 144})},
        DotsCase{"DoubleWidthFillsAThreeColumnGap", Family::kFx,
                 fxShape(NineColumns{0x80, 0, 0, 0x80}) + Bytes{ESC, 'W', 1} + text("A"),
                 row(0, {0, 54, 108})},
        DotsCase{"DoubleWidthBarStaysOneDot", Family::kFx,
                 fxShape(NineColumns{0, 0, 0xFF}) + Bytes{ESC, 'W', 1} + text("A"),
                 column(4 * kCol, 0, kPin9, 8)},
        DotsCase{"ShiftOutDownload", Family::kProprinter,
                 proprinterShape(NineColumns{0, 0, 0xFF}) + Bytes{SO} + text("A"),
                 column(4 * kCol, 0, kPin9, 8)}),
    CaseName());

// The head's rule: at double speed a pin cannot fire in two neighbouring columns, so of three
// adjacent dots the middle one is left out; emphasized and double width run at half speed,
// where every dot prints.
INSTANTIATE_TEST_SUITE_P(
    AdjacentDots, ModeDots,
    ::testing::Values(DotsCase{"PicaLeavesOutTheMiddle", Family::kFx, fxShape(kRun) + text("A"),
                               row(0, {0, 2 * kCol})},
                      DotsCase{"AsDesignedPrintsAll", Family::kFx, fxShape(kRun) + text("A"),
                               row(0, {0, kCol, 2 * kCol}), true},
                      DotsCase{"EliteAtItsPitch", Family::kFx,
                               fxShape(kRun) + Bytes{ESC, 'M'} + text("A"), row(0, {0, 30})},
                      DotsCase{"CondensedAtItsPitch", Family::kFx,
                               fxShape(kRun) + Bytes{SI} + text("A"), row(0, {0, 21})},
                      DotsCase{"EmphasizedPrintsAll", Family::kFx,
                               fxShape(kRun) + Bytes{ESC, 'E'} + text("A"),
                               row(0, {0, kCol, 2 * kCol, 3 * kCol})},
                      DotsCase{"DoubleWidthPrintsAll", Family::kFx,
                               fxShape(kRun) + Bytes{ESC, 'W', 1} + text("A"), row(0, {0, 36, 72})},
                      DotsCase{"ProprinterLetterQualityPrintsAll", Family::kProprinter,
                               proprinterDownload(65, 0, kRun) + Bytes{ESC, 'I', 6} + text("A"),
                               row(0, {0, kCol, 2 * kCol})},
                      DotsCase{"ProprinterDraftLeavesOutTheMiddle", Family::kProprinter,
                               proprinterShape(kRun) + text("A"), row(0, {0, 2 * kCol})}),
    CaseName());

// LQ-1500: double height stands on the line and reaches up into the line above, each pin
// twice as tall.
TEST(LqDoubleHeight, DoublesEveryPinAndStandsOnTheLine) {
  // One column: the top and the bottom pin.
  const Bytes shape = lqDefine(65, 0, 0, Bytes{0x80, 0, 0x01}) + Bytes{ESC, '%', 1, 0};
  // Two line feeds put the line at y 720, which leaves room above for the upper half of the
  // character.
  const Bytes s = Bytes{LF, LF} + shape + Bytes{ESC, 'w', 1} + text("A");
  const Paper paper = interpret(s, Family::kLq1500);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  const std::int64_t line = 2 * kInch / 6;
  // A pin p counted from 0 fills rows 2p - 24 and 2p - 23, measured from the line's top pin. The
  // top pin gives 720 - 288 = 432 and 444, the bottom pin 720 + 264 = 984 and 996, so the
  // character ends where a normal one does.
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, line - 24 * kLqPin},
                                          {0, line - 23 * kLqPin},
                                          {0, line + 22 * kLqPin},
                                          {0, line + 23 * kLqPin}}));
  // The carriage return prints a normal character over the tall one at the same column, so both
  // sets of dots are on the paper.
  const Paper off = interpret(s + Bytes{CR, ESC, 'w', 0} + text("A"), Family::kLq1500);
  // The tall character has no dot at 720. Finding one there shows that ESC w 0 ended the mode.
  EXPECT_TRUE(dotSet(off).contains({0, line}));
  EXPECT_TRUE(dotSet(off).contains({0, line + 23 * kLqPin}));
  // On a form's first line the half above it does not print.
  const Paper first = interpret(shape + Bytes{ESC, 'w', 1} + text("A"), Family::kLq1500);
  // The rows at -288 and -276 would lie above the sheet and are left off without moving the rest,
  // so the bottom pin's two rows remain at 264 and 276.
  EXPECT_EQ(dotSet(first), (std::set<Dot>{{0, 22 * kLqPin}, {0, 23 * kLqPin}}));
}

// Italic slants a download character, which has no italic shape of its own: the top pin
// furthest right, the bottom pin where it was.
// The printer's own script characters keep to the head: a superscript reaches as high as the
// upright letters, a subscript's descender down to the bottom pin, and both are smaller.
TEST(RomScript, SuperscriptFromTheTopPinSubscriptDownToTheBottomPin) {
  // The LQ-1500 appears twice because draft and letter quality have separate faces, each of which
  // must keep its script characters within the head.
  struct Case {
    Family family;
    Bytes select;
    std::int64_t bottom_pin;
  };
  for (const Case& c : {Case{Family::kFx, {}, 8 * kPin9}, Case{Family::kLq1500, {}, 23 * kLqPin},
                        Case{Family::kLq1500, {ESC, 'x', 1}, 23 * kLqPin}}) {
    // Gives the topmost and lowest y of the printed text. The extreme starting values mean that
    // the first dot sets both. "Hg" is sent because H shows the height of a capital and g the
    // depth of a descender.
    const auto span = [&](Bytes mode, const char* text_sent) {
      const Paper p = interpret(c.select + mode + text(text_sent), c.family);
      std::int64_t top = INT64_MAX, bottom = INT64_MIN;
      for (const Dot& d : p.dots) {
        top = std::min(top, d.y);
        bottom = std::max(bottom, d.y);
      }
      return std::pair{top, bottom};
    };
    const auto upright = span({}, "Hg");
    const auto super = span({ESC, 'S', 0}, "Hg");
    const auto sub = span({ESC, 'S', 1}, "Hg");
    // Smaller y is higher on the paper, so this asks that the superscript start no lower than the
    // upright H.
    EXPECT_LE(super.first, upright.first);
    // The subscript is held to the exact bottom pin: a larger y would be below the head's reach,
    // and a smaller one would leave the descender floating.
    EXPECT_EQ(sub.second, c.bottom_pin);
    EXPECT_LT(super.second - super.first, upright.second - upright.first);
    EXPECT_LT(sub.second - sub.first, upright.second - upright.first);
  }
}

// A straight bar in column 0 makes the slant measurable, since any x other than 0 comes from the
// slant. The test sets limits on the slant and does not fix each dot's place, so the exact
// stepping may change.
TEST(Italic, SlantsADownloadCharacter) {
  // Bit 64 of the master select has to slant a download character just as ESC 4 does.
  for (const Bytes& italic : {Bytes{ESC, '4'}, Bytes{ESC, '!', 64}}) {
    const Paper paper = interpret(fxShape(NineColumns{0xFF}) + italic + text("A"), Family::kFx,
                                  {.as_designed = true});
    // One dot for each of the eight pins: slanting may move a dot sideways but must not lose or
    // double one. The indexing below also relies on there being dots.
    ASSERT_EQ(paper.dots.size(), 8u);
    std::vector<Dot> dots = paper.dots;
    // The slant spreads the bar over several columns, so striking order need not run down the
    // pins. Sorting by y puts the top pin first.
    std::sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.y < b.y; });
    for (std::size_t i = 1; i < dots.size(); ++i) EXPECT_LE(dots[i].x, dots[i - 1].x);
    // From the top pin to the bottom one the bar must lean by at least two columns, 36 units.
    // Without this, an upright bar would pass the check above, which allows equal x.
    EXPECT_GE(dots.front().x - dots.back().x, 2 * kCol);
    EXPECT_LE(dots.front().x, 4 * kCol);  // within the cell's blank columns
  }
  // ESC 5 straight after ESC 4 must give back the upright bar.
  const Paper upright =
      interpret(fxShape(NineColumns{0xFF}) + Bytes{ESC, '4', ESC, '5'} + text("A"), Family::kFx);
  EXPECT_EQ(dotSet(upright), column(0, 0, kPin9, 8));
}

// ---- the ROM characters each code prints in each set, as the ROM font draws them

// The shape's dots at pica from the head's top pin; a script shape's rows at the pitch the
// font gives them.
std::set<Dot> romDots(rom::Face face, char32_t c, rom::Variant v = {}) {
  // Builds the expected picture straight from the font's columns, without the interpreter. It
  // assumes pica and the first position on the page, so the cases that use it print a single
  // character there.
  const rom::Glyph& g = rom::glyph(face, c, v);
  const rom::FaceGeometry& geo = rom::geometry(face);
  // A script shape has its own number of rows and its own spacing. Both have to switch together,
  // or the rows would be read from one layout and placed by the other.
  const std::int64_t row = v.script ? geo.script_row_units : geo.pin_units;
  std::set<Dot> dots;
  const int rows = v.script ? geo.script_rows : geo.pins;
  for (int col = 0; col < g.width; ++col) {
    for (int pin = 0; pin < rows; ++pin) {
      // Here the lowest bit is the top pin, the reverse of the download columns above, where 0x80
      // is the top pin.
      if ((g.columns[static_cast<std::size_t>(col)] >> pin) & 1) {
        // Multiplying before dividing keeps the position exact. In a cell of 12 columns, column 5
        // lands at 5 * 216 / 12 = 90.
        dots.insert({col * kPica / geo.cell_columns, pin * row});
      }
    }
  }
  return dots;
}

struct RomCase {
  const char* name;
  Family family;
  Bytes stream;
  rom::Face face;
  char32_t character;
  // Left at its default, this asks for the plain upright shape.
  rom::Variant variant = {};
};

class RomCharacters : public ::testing::TestWithParam<RomCase> {};

TEST_P(RomCharacters, PrintTheSetsCharacter) {
  const RomCase& c = GetParam();
  // The font's drawing may hold adjacent dots that the head would skip, and romDots does not skip
  // them, so the interpreter is told to print the design as it is.
  const Paper paper = interpret(c.stream, c.family, {.as_designed = true});
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  const std::set<Dot> want = romDots(c.face, c.character, c.variant);
  // Two empty sets are equal, so a character with no dots in the font would otherwise pass without
  // testing anything.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(dotSet(paper), want);
}

// Where the expected character comes from epsonCharacter or proprinterCharacter, the case checks
// that the stream selects the right set and prints its glyph, not that the table is right. The
// cases with a literal character, such as the reset that must bring back '[', pin the result
// itself. After ESC 7, code 0xE1 still prints, as it lies above the 128 to 159 that become
// controls.
INSTANTIATE_TEST_SUITE_P(
    Sets, RomCharacters,
    ::testing::Values(RomCase{"FxAscii", Family::kFx, text("g"), rom::Face::kNinePin, U'g'},
                      // The FX-80/85 print codes 128-255 as the italic lower half.
                      RomCase{"FxUpperHalfItalic",
                              Family::kFx,
                              Bytes{128 + 'g'},
                              rom::Face::kNinePin,
                              U'g',
                              {.italic = true}},
                      RomCase{"FxItalicMode",
                              Family::kFx,
                              Bytes{ESC, '4'} + text("g"),
                              rom::Face::kNinePin,
                              U'g',
                              {.italic = true}},
                      RomCase{"FxGermanSet", Family::kFx, Bytes{ESC, 'R', 2} + text("["),
                              rom::Face::kNinePin, rom::epsonCharacter('[', 2, false).character},
                      RomCase{"FxGraphicsTable",
                              Family::kFx,
                              Bytes{ESC, 't', 1, 0xC4},
                              rom::Face::kNinePin,
                              rom::epsonCharacter(0xC4, 0, true).character,
                              {.italic = rom::epsonCharacter(0xC4, 0, true).italic}},
                      RomCase{"FxResetToUsa", Family::kFx, Bytes{ESC, 'R', 2, ESC, '@'} + text("["),
                              rom::Face::kNinePin, U'['},
                      RomCase{"FxScriptShape",
                              Family::kFx,
                              Bytes{ESC, 'S', 0} + text("g"),
                              rom::Face::kNinePin,
                              U'g',
                              {.script = true}},
                      RomCase{"LqDraft", Family::kLq1500, text("g"), rom::Face::kLqDraft, U'g'},
                      RomCase{"LqLetterQuality", Family::kLq1500, Bytes{ESC, 'x', 1} + text("g"),
                              rom::Face::kLqLetter, U'g'},
                      RomCase{"LqSwedishSet", Family::kLq1500, Bytes{ESC, 'R', 5} + text("}"),
                              rom::Face::kLqDraft, rom::epsonCharacter('}', 5, false).character},
                      RomCase{"ProprinterCodePage", Family::kProprinter, Bytes{0x82},
                              rom::Face::kNinePin, rom::proprinterCharacter(0x82)},
                      RomCase{"ProprinterBoxDrawing", Family::kProprinter, Bytes{0xC9},
                              rom::Face::kNinePin, rom::proprinterCharacter(0xC9)},
                      RomCase{"ProprinterAfterSet1", Family::kProprinter, Bytes{ESC, '7', 0xE1},
                              rom::Face::kNinePin, rom::proprinterCharacter(0xE1)}),
    CaseName());

// ---- codes that stay controls

struct ControlCase {
  const char* name;
  Family family;
  Bytes stream;    // two characters, then the code
  // At 0 the code acted as a carriage return. At 648 it printed as a third pica character.
  std::int64_t x;  // where the marker after the code stands
};

class ControlCodes : public ::testing::TestWithParam<ControlCase> {};

// The marker's x tells control from character. Errors fail the test, but warnings are not looked
// at here.
TEST_P(ControlCodes, ActAsTheControlTheyRepeat) {
  const ControlCase& c = GetParam();
  const Paper paper = interpret(c.stream + bitImage('L', Bytes{0x80}), c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  ASSERT_FALSE(paper.dots.empty());
  EXPECT_EQ(paper.dots.back().x, c.x);
  EXPECT_EQ(paper.dots.back().y, 0);
}

// 141 is 128 + 13 and 128 + SI is 143, the high twins of carriage return and shift in. For shift
// in the code is sent before the letters, since its effect shows in their pitch: 2 * 126 = 252
// units against 432 at pica.
INSTANTIATE_TEST_SUITE_P(
    UpperHalf, ControlCodes,
    ::testing::Values(
        // Code 141 is a carriage return where 128-159 are controls, a character where not.
        ControlCase{"FxHighCarriageReturn", Family::kFx, text("AB") + Bytes{141}, 0},
        ControlCase{"FxEsc6Prints", Family::kFx, Bytes{ESC, '6'} + text("AB") + Bytes{141},
                    3 * kPica},
        ControlCase{"FxHighShiftIn", Family::kFx, Bytes{128 + SI} + text("AB"),
                    2 * kInch * 7 / 120},
        ControlCase{"ProprinterSet1", Family::kProprinter,
                    Bytes{ESC, '7'} + text("AB") + Bytes{141}, 0},
        ControlCase{"ProprinterSet2Prints", Family::kProprinter,
                    Bytes{ESC, '7', ESC, '6'} + text("AB") + Bytes{141}, 3 * kPica},
        ControlCase{"ProprinterSet2IsTheDefault", Family::kProprinter, text("AB") + Bytes{141},
                    3 * kPica}),
    CaseName());

// ---- notes: the dots a mode's pitch leaves out of a download character are counted.
TEST(DropNotes, CountTheDotsLeftOutAtEachPitch) {
  // Each A loses the middle one of its three dots, so two of them make the count of 2. Both are
  // gathered in one note for the character, not one note per printing.
  const Paper elite = interpret(fxShape(kRun) + Bytes{ESC, 'M'} + text("AA"), Family::kFx);
  ASSERT_EQ(elite.notes.size(), 1u);
  EXPECT_NE(elite.notes[0].find("download character 65: 2 adjacent dots"), std::string::npos)
      << elite.notes[0];
  // Double width prints at half speed and drops nothing, so there must be no note at all.
  const Paper wide = interpret(fxShape(kRun) + Bytes{ESC, 'W', 1} + text("AA"), Family::kFx);
  EXPECT_TRUE(wide.notes.empty());
}

// Form feed after a page of every mode: one page, nothing lost off its edge.
TEST(Modes, AMixedPageStaysOnItsSheet) {
  Bytes s;
  // The step of 7 gives 37 values from 0 to 252. Because it is odd, the low bits keep changing,
  // and each of the eight mode bits is set in some of the values, without printing all 256
  // combinations. The text is longer than a line in places, so it also passes through automatic
  // wrapping while the pitch changes.
  for (int n = 0; n < 256; n += 7) s << Bytes{ESC, '!', static_cast<std::uint8_t>(n)} << "Ab ";
  // The script mode is ended and the line closed before the form feed, which must end the page
  // without counting a blank one after it.
  s << Bytes{ESC, 'S', 1} << "x" << Bytes{ESC, 'T', CR, LF, FF};
  const Paper paper = interpret(s, Family::kFx);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  EXPECT_EQ(pageCount(paper), 1);
  for (const Dot& d : paper.dots) {
    EXPECT_GE(d.x, 0);
    EXPECT_LT(d.x, 8 * kInch);
  }
}

// ---- the line not yet printed: CAN takes it back, DEL its last character.

struct SameCase {
  const char* name;
  Family family;
  Bytes stream;
  // The second stream says the expected result in the printer's own terms, so these cases need no
  // dot positions and hold for ROM characters of any shape.
  Bytes same_as;  // prints the same dots
};

// Characters are held until the line prints, and until then they can be withdrawn. The cases probe
// what counts as printing the line and how far back a deletion reaches.
class HeldLine : public ::testing::TestWithParam<SameCase> {};

TEST_P(HeldLine, PrintsWhatWasNotTakenBack) {
  const SameCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  const Paper want = interpret(c.same_as, c.family);
  // If the reference printed nothing, a line cancelled completely by mistake would compare equal
  // to it.
  ASSERT_FALSE(want.dots.empty());
  EXPECT_EQ(dotSet(paper), dotSet(want));
}

constexpr std::uint8_t CAN = 24;
constexpr std::uint8_t DEL = 127;

// Taking characters back must also move the head back: after CAN the C stands at the left edge,
// and after deleting a double-width B it stands at 216, not 648. Once CR or LF has printed the
// line, CAN reaches only what came afterwards. Modes survive a CAN. DEL does not remove an image,
// nor does it reach past one to the character before it. The Proprinter ignores DEL, so all three
// letters remain.
INSTANTIATE_TEST_SUITE_P(
    CancelAndDelete, HeldLine,
    ::testing::Values(
        SameCase{"CancelTheLine", Family::kFx, text("AB") + Bytes{CAN} + text("C"), text("C")},
        SameCase{"CarriageReturnPrintsTheLine", Family::kFx,
                 text("AB") + Bytes{CR} + text("X") + Bytes{CAN} + text("Y"),
                 text("AB") + Bytes{CR} + text("Y")},
        SameCase{"LineFeedPrintsTheLine", Family::kFx,
                 text("AB") + Bytes{LF} + text("X") + Bytes{CAN} + text("Y"),
                 text("AB") + Bytes{LF} + text("Y")},
        SameCase{"CancelKeepsTheModes", Family::kFx,
                 Bytes{ESC, 'E'} + text("A") + Bytes{CAN} + text("B"), Bytes{ESC, 'E'} + text("B")},
        SameCase{"CancelTakesImagesToo", Family::kFx,
                 text("A") + bitImage('K', Bytes{0xFF}) + Bytes{CAN} + text("B"), text("B")},
        SameCase{"DeleteTheLastCharacter", Family::kFx, text("AB") + Bytes{DEL} + text("C"),
                 text("AC")},
        SameCase{"DeleteTwice", Family::kLq1500, text("ABC") + Bytes{DEL, DEL} + text("D"),
                 text("AD")},
        SameCase{"DeleteASpace", Family::kFx, text("A ") + Bytes{DEL} + text("C"), text("AC")},
        SameCase{"DeleteADoubleWidthCharacter", Family::kFx,
                 text("A") + Bytes{ESC, 'W', 1} + text("B") + Bytes{DEL, ESC, 'W', 0} + text("C"),
                 text("AC")},
        SameCase{"DeleteStopsAtAnImage", Family::kFx,
                 text("A") + bitImage('K', Bytes{0xFF}) + Bytes{DEL} + text("C"),
                 text("A") + bitImage('K', Bytes{0xFF}) + text("C")},
        SameCase{"ProprinterCancels", Family::kProprinter, text("AB") + Bytes{CAN} + text("C"),
                 text("C")},
        SameCase{"ProprinterHasNoDelete", Family::kProprinter, text("AB") + Bytes{DEL} + text("C"),
                 text("ABC")}),
    CaseName());

// ---- paper movements of the Epson printers: ESC j back, vertical tab channels.

struct MoveCase {
  const char* name;
  Family family;
  Bytes stream;
  // Counted from the top of the first sheet and on through later ones, so the top of the second
  // sheet is 11 * 2160 = 23760.
  std::int64_t y;  // where the marker after the stream prints
  // How many warnings the stream must cause. A refused movement is reported as a warning and not
  // an error, and leaves the paper where it was.
  std::size_t warnings = 0;
};

class PaperMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PaperMoves, PutTheNextLineThere) {
  const MoveCase& c = GetParam();
  const Paper paper = interpret(c.stream + bitImage('L', Bytes{0x80}), c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  // An exact count, so a refusal that goes unreported fails as surely as an unexpected warning.
  EXPECT_EQ(paper.warnings.size(), c.warnings) << problems(paper);
  ASSERT_FALSE(paper.dots.empty());
  EXPECT_EQ(paper.dots.back().y, c.y);
  // Some streams print an A and then only feed paper, with no carriage return, so this also
  // expects the feed itself to bring the head back to the left edge.
  EXPECT_EQ(paper.dots.back().x, 0);
}

constexpr std::uint8_t VT = 11;
constexpr std::int64_t kSixth = kInch / 6;
constexpr std::int64_t kPage = 11 * kInch;

INSTANTIATE_TEST_SUITE_P(
    Epson, PaperMoves,
    ::testing::Values(
        MoveCase{"ReverseFeed", Family::kFx, Bytes{LF, LF, ESC, 'j', 36}, 2 * kSixth - 36 * k216},
        MoveCase{"ReverseFeedOverPrintedLine", Family::kFx, text("A") + Bytes{LF, ESC, 'j', 36, CR},
                 0},
        // The sheet above has been handed on: the feed back to it is refused.
        MoveCase{"ReverseFeedIntoTheSheetAboveRefused", Family::kFx,
                 text("A") + Bytes{FF, ESC, 'j', 60}, kPage, 1},
        MoveCase{"ReverseFeedAboveTheFirstLineRefused", Family::kFx,
                 text("A") + Bytes{LF, ESC, 'j', 37}, kSixth, 1},
        MoveCase{"ChannelOneStops", Family::kLq1500, Bytes{ESC, 'b', 1, 2, 5, 0, ESC, '/', 1, VT},
                 2 * kSixth},
        MoveCase{"ChannelZeroIsEscB", Family::kFx, Bytes{ESC, 'B', 3, 0, ESC, 'b', 1, 2, 0, VT},
                 3 * kSixth},
        MoveCase{"SelectingAChannelTakesItsStops", Family::kLq1500,
                 Bytes{ESC, 'b', 2, 4, 0, ESC, 'B', 1, 0, ESC, '/', 2, VT, ESC, '/', 0, VT}, kPage},
        MoveCase{"ChannelPastSevenIgnored", Family::kFx,
                 Bytes{ESC, 'B', 3, 0, ESC, 'b', 9, 2, 0, ESC, '/', 8, VT}, 3 * kSixth, 2},
        MoveCase{"ResetClearsTheChannels", Family::kFx,
                 Bytes{ESC, 'b', 1, 4, 0, ESC, '/', 1, ESC, '@', VT}, kSixth}),
    CaseName());

// The sample documents read cleanly: every command known, one page each, and ink on it.
TEST(ModeSamples, ReadAsOnePageWithoutProblems) {
  // insert reports false for a name already in the set, so two samples with the same name fail
  // here and cannot be confused by tests that refer to them by name.
  std::set<std::string> names;
  for (const ModeSample& sample : modeSamples()) {
    EXPECT_TRUE(names.insert(sample.name).second) << sample.name;
    // Each sample is read by the family it names, since the same bytes may be a command on one
    // printer and mean something else on another.
    const Paper paper = interpret(sample.stream, sample.family);
    EXPECT_TRUE(paper.errors.empty() && paper.warnings.empty()) << sample.name << "\n"
                                                                << problems(paper);
    EXPECT_FALSE(paper.dots.empty()) << sample.name;
    EXPECT_EQ(pageCount(paper), 1) << sample.name;
    // Only the presence of the text is checked here. Whether the page really reads that way is not
    // compared in this test.
    EXPECT_FALSE(sample.text.empty()) << sample.name;
    // The closing form feed ends the sheet. Together with the page count it shows that the sample
    // fits on one page and that the feed adds no empty second one.
    EXPECT_EQ(sample.stream.back(), FF) << sample.name;
  }
}

}  // namespace
}  // namespace printview
