// Where margins, tabs, backspace and the printer's reset leave the head: each case puts one
// marker dot (a one-column image with the top pin) where the next column prints, and says
// where that is by the manual's rule, in paper units (1/2160 inch).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "printview/interpreter.h"
#include "streams.h"

namespace printview {
namespace {

using namespace test;
using test::PrintTo;

constexpr std::int64_t kColumn = 216;  // a pica column, 1/10 inch
constexpr std::int64_t k60 = 36;
constexpr std::int64_t kSixth = 360;
constexpr std::int64_t kInch = 2160;
constexpr std::uint8_t HT = 9;
constexpr std::uint8_t VT = 11;
constexpr std::uint8_t BS = 8;
constexpr std::uint8_t FF = 12;

struct PlaceCase {
  const char* name;
  Family family;
  Bytes before;
  std::int64_t x;
  std::int64_t y;
  bool warned = false;  // a setting the printer refuses: ignored, with a warning
};

std::string problems(const Reading& r) {
  std::string s;
  for (const auto& e : r.errors) s += "error@" + std::to_string(e.offset) + ": " + e.text + "\n";
  for (const auto& w : r.warnings) s += "warn@" + std::to_string(w.offset) + ": " + w.text + "\n";
  return s;
}

// The marker dot's place: the text before it prints too, so only its dot is looked for, as
// the last dot of the stream.
void expectMarkerAt(const PlaceCase& c) {
  Bytes s = c.before;
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  EXPECT_EQ(paper.warnings.size(), c.warned ? 1u : 0u) << problems(paper);
  ASSERT_FALSE(paper.dots.empty());
  EXPECT_EQ(paper.dots.back().x, c.x);
  EXPECT_EQ(paper.dots.back().y, c.y);
}

Bytes text(std::string_view t) {
  Bytes b;
  b << t;
  return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a << b;
  return a;
}

// ---- margins: ESC l n is the first column printed in, ESC Q n the last; a line that reaches
// the right margin goes on at the left margin of the next line.
class Margins : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(Margins, PlaceTheLineBetweenThem) {
  expectMarkerAt(GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Epson, Margins,
    ::testing::Values(
        PlaceCase{"LeftMarginStartsAnUnbegunLine", Family::kFx, {ESC, 'l', 5}, 5 * kColumn, 0},
        PlaceCase{"CarriageReturnToTheLeftMargin", Family::kFx,
                  Bytes{ESC, 'l', 10} + text("AB") + Bytes{CR}, 10 * kColumn, 0},
        PlaceCase{"LineFeedToTheLeftMargin", Family::kFx,
                  Bytes{ESC, 'l', 5} + text("A") + Bytes{LF}, 5 * kColumn, kSixth},
        PlaceCase{"WrapsAtTheRightMargin", Family::kFx, Bytes{ESC, 'Q', 10} + text("ABCDEFGHIJK"),
                  kColumn, kSixth},
        PlaceCase{"TenColumnsFillTheLineWithoutWrapping", Family::kFx,
                  Bytes{ESC, 'Q', 10} + text("ABCDEFGHIJ"), 10 * kColumn, 0},
        PlaceCase{"WrapsBetweenBothMargins", Family::kFx,
                  Bytes{ESC, 'l', 3, ESC, 'Q', 10} + text("ABCDEFGH"), 4 * kColumn, kSixth},
        PlaceCase{"LqWrapsAtTheRightMargin", Family::kLq1500,
                  Bytes{ESC, 'l', 2, ESC, 'Q', 6} + text("ABCDE"), 3 * kColumn, kSixth},
        PlaceCase{"AbsolutePositionFromTheLeftMargin",
                  Family::kFx,
                  {ESC, 'l', 10, ESC, '$', 30, 0},
                  10 * kColumn + 30 * k60,
                  0},
        PlaceCase{"AbsolutePositionPastTheRightMarginIgnored",
                  Family::kFx,
                  {ESC, 'Q', 10, ESC, '$', 100, 0},
                  0,
                  0},
        PlaceCase{"RelativeMoveStopsAtTheLeftMargin",
                  Family::kFx,
                  {ESC, 'l', 10, ESC, '\\', 0xF6, 0xFF},
                  10 * kColumn,
                  0},
        PlaceCase{"BackspaceOneColumn", Family::kFx, text("AB") + Bytes{BS}, kColumn, 0},
        PlaceCase{"BackspaceStopsAtTheLeftMargin", Family::kFx,
                  Bytes{ESC, 'l', 4} + text("A") + Bytes{BS, BS}, 4 * kColumn, 0},
        PlaceCase{"LessThanTwoColumnsApartIgnored", Family::kFx, {ESC, 'l', 79}, 0, 0, true},
        PlaceCase{"PastThePrintLineIgnored", Family::kFx,
                  Bytes{ESC, 'Q', 81} + text(std::string(81, 'x')), kColumn, kSixth, true},
        PlaceCase{"ResetStartsTheLineAtColumnZero", Family::kFx, Bytes{ESC, 'l', 10, CR, ESC, '@'},
                  0, 0},
        PlaceCase{"ResetRestoresTheMargins", Family::kFx,
                  Bytes{ESC, 'l', 10, ESC, 'Q', 20, ESC, '@', CR} + text(std::string(20, 'x')),
                  20 * kColumn, 0}),
    CaseName());

// ESC X n1 n2: columns from 1, n2 the last printed in; 0 leaves a margin as it is.
INSTANTIATE_TEST_SUITE_P(
    Proprinter, Margins,
    ::testing::Values(
        PlaceCase{"CarriageReturnToTheLeftMargin", Family::kProprinter,
                  Bytes{ESC, 'X', 11, 76} + text("A") + Bytes{CR}, 10 * kColumn, 0},
        PlaceCase{"WrapsAfterTheRightMarginColumn", Family::kProprinter,
                  Bytes{ESC, 'X', 11, 20} + text("ABCDEFGHIJK"), 11 * kColumn, kSixth},
        PlaceCase{"ZeroKeepsAMargin", Family::kProprinter,
                  Bytes{ESC, 'X', 5, 0, ESC, 'X', 0, 20} + text("A") + Bytes{CR}, 4 * kColumn, 0},
        PlaceCase{"LineFeedKeepsTheColumn", Family::kProprinter,
                  Bytes{ESC, 'X', 5, 0} + text("A") + Bytes{LF}, 5 * kColumn, kSixth},
        PlaceCase{"RightOfTheRightIgnored", Family::kProprinter, {ESC, 'X', 20, 10}, 0, 0, true},
        PlaceCase{"BackspaceStopsAtTheLeftMargin", Family::kProprinter, Bytes{ESC, 'X', 3, 0, BS},
                  2 * kColumn, 0}),
    CaseName());

// ---- horizontal tabs: stops every 8 columns until ESC D sets its own (Epson: counted from
// the left margin, Proprinter: column numbers from 1); no stop ahead leaves the head.
class HorizontalTabs : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(HorizontalTabs, GoToTheNextStop) {
  expectMarkerAt(GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Stops, HorizontalTabs,
    ::testing::Values(
        PlaceCase{"EveryEightColumns", Family::kFx, text("A") + Bytes{HT}, 8 * kColumn, 0},
        PlaceCase{"TheSecondStop", Family::kFx, {HT, HT}, 16 * kColumn, 0},
        PlaceCase{"FromAStopToTheNext", Family::kFx, text("ABCDEFGH") + Bytes{HT}, 16 * kColumn, 0},
        PlaceCase{"DefaultsFromTheLeftMargin", Family::kFx, {ESC, 'l', 3, HT}, 11 * kColumn, 0},
        PlaceCase{"SetStops", Family::kFx, {ESC, 'D', 5, 12, 0, HT, HT}, 12 * kColumn, 0},
        PlaceCase{
            "NoStopAheadStays", Family::kFx, {ESC, 'D', 5, 12, 0, HT, HT, HT}, 12 * kColumn, 0},
        PlaceCase{"SetStopsCountFromTheLeftMargin",
                  Family::kFx,
                  {ESC, 'l', 2, ESC, 'D', 5, 0, HT},
                  7 * kColumn,
                  0},
        PlaceCase{
            "FallingStopsLeftOut", Family::kFx, {ESC, 'D', 10, 5, 12, 0, HT, HT}, 12 * kColumn, 0},
        PlaceCase{"ClearedByEscD0", Family::kFx, text("A") + Bytes{ESC, 'D', 0, HT}, kColumn, 0},
        PlaceCase{
            "AMarginPutsThemBack", Family::kFx, {ESC, 'D', 5, 0, ESC, 'Q', 60, HT}, 8 * kColumn, 0},
        PlaceCase{
            "NotPastTheRightMargin", Family::kFx, {ESC, 'Q', 20, HT, HT, HT}, 16 * kColumn, 0},
        PlaceCase{"ResetPutsThemBack", Family::kFx, {ESC, 'D', 5, 0, ESC, '@', HT}, 8 * kColumn, 0},
        PlaceCase{"Lq", Family::kLq1500, {ESC, 'D', 30, 0, HT}, 30 * kColumn, 0},
        PlaceCase{"ProprinterEveryEight", Family::kProprinter, {HT, HT}, 16 * kColumn, 0},
        PlaceCase{"ProprinterColumnsFromOne",
                  Family::kProprinter,
                  {ESC, 'D', 9, 17, 0, HT, HT},
                  16 * kColumn,
                  0},
        PlaceCase{"ProprinterAbsoluteColumns",
                  Family::kProprinter,
                  {ESC, 'X', 5, 0, ESC, 'D', 11, 0, HT},
                  10 * kColumn,
                  0}),
    CaseName());

// ---- vertical tabs: ESC B sets lines at the present spacing below the top of form (Epson
// from 0, Proprinter from 1); with none set VT is a line feed, past the last the paper goes to
// the next top of form.
class VerticalTabs : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(VerticalTabs, GoToTheNextStop) {
  expectMarkerAt(GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Stops, VerticalTabs,
    ::testing::Values(
        PlaceCase{"NoneSetIsALineFeed", Family::kFx, text("A") + Bytes{VT}, 0, kSixth},
        PlaceCase{"TheFirstStop", Family::kFx, {ESC, 'B', 3, 6, 0, VT}, 0, 3 * kSixth},
        PlaceCase{"TheNextStop", Family::kFx, {ESC, 'B', 3, 6, 0, VT, VT}, 0, 6 * kSixth},
        PlaceCase{"PastTheLastToTheNextForm",
                  Family::kFx,
                  {ESC, 'B', 3, 6, 0, VT, VT, VT},
                  0,
                  11 * kInch},
        PlaceCase{
            "FromPartWayDown", Family::kFx, {ESC, 'B', 3, 6, 0, LF, LF, LF, LF, VT}, 0, 6 * kSixth},
        PlaceCase{"LinesAtTheSpacingWhenSet",
                  Family::kFx,
                  {ESC, '0', ESC, 'B', 4, 0, ESC, '2', VT},
                  0,
                  4 * 270},
        PlaceCase{"BelowTheTopOfForm",
                  Family::kFx,
                  {LF, ESC, 'C', 0, 2, ESC, 'B', 2, 0, VT, VT},
                  0,
                  kSixth + 2 * kInch},
        PlaceCase{"ReturnsToTheLeftMargin", Family::kFx,
                  Bytes{ESC, 'l', 4} + text("AB") + Bytes{ESC, 'B', 2, 0, VT}, 4 * kColumn,
                  2 * kSixth},
        PlaceCase{"ResetClearsThem", Family::kFx, {ESC, 'B', 5, 0, ESC, '@', VT}, 0, kSixth},
        PlaceCase{
            "LqLinesOfItsSpacing", Family::kLq1500, {ESC, '3', 36, ESC, 'B', 2, 0, VT}, 0, 2 * 432},
        PlaceCase{
            "ProprinterLinesFromOne", Family::kProprinter, {ESC, 'B', 4, 0, VT}, 0, 3 * kSixth},
        PlaceCase{"ProprinterKeepsTheColumn", Family::kProprinter,
                  text("A") + Bytes{ESC, 'B', 2, 0, VT}, kColumn, kSixth}),
    CaseName());

// ---- ESC @ puts back the form of 11 inches, its top at the line of the reset.
class Reset : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(Reset, RestoresTheFormLength) {
  expectMarkerAt(GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Forms, Reset,
    ::testing::Values(
        PlaceCase{"FormOfElevenInches", Family::kFx, {ESC, 'C', 0, 2, ESC, '@', FF}, 0, 11 * kInch},
        PlaceCase{"TopOfFormAtTheReset",
                  Family::kFx,
                  {ESC, 'C', 0, 2, LF, ESC, '@', FF},
                  0,
                  kSixth + 11 * kInch},
        PlaceCase{"Lq", Family::kLq1500, {ESC, 'C', 6, ESC, '@', FF}, 0, 11 * kInch}),
    CaseName());

}  // namespace
}  // namespace printview
