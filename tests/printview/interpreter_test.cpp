/*
 * Builds printer streams byte by byte, runs them through interpret for one of three printer
 * families, and compares the dots that come back with positions worked out by hand in 1/2160 inch.
 * Most groups are a table of cases and one parameterised body: the case supplies the bytes and the
 * expected result, and the body often appends a one-dot image to show where the head or the paper
 * ended up. Errors, warnings and notes are compared beside the dots, since a stream can print
 * correctly and still report something. The later tests cut streams short or deliver them in
 * pieces, and check that the dots, the problems and the guessed family agree with a reading of the
 * whole stream.
 */
#include "printview/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "streams.h"

namespace printview {
namespace {

using namespace test;
using test::PrintTo;

// Paper units: 1/2160 inch.
constexpr std::int64_t kCol120 = 18;
// 2160 / 240: half a 1/120 inch column, the step of the quadruple density images and of the
// two-pass font.
constexpr std::int64_t kCol240 = 9;
// 2160 / 360: the column step of LQ-1500 letter quality and proportional characters.
constexpr std::int64_t kCol360 = 6;
// 2160 / 72: the distance between two pins of the 9-pin head, so pin 8 prints 240 units below pin
// 0.
constexpr std::int64_t kPin9 = 30;
// 2160 / 180: the distance between two pins of the 24-pin head, so pin 23 prints 276 units below
// pin 0.
constexpr std::int64_t kPin24 = 12;
// A third of the 9-pin pitch, which is why a second pass fed by one such step lands between the
// rows of the first.
constexpr std::int64_t k216th = 10;
// The line spacing before any command changes it: 2160 / 6.
constexpr std::int64_t kSixth = 360;

// A pattern with a dot on every pin somewhere and asymmetric enough to catch mirrored or
// shifted columns.
constexpr NineColumns kPattern = {0x80, 0x41, 0x22, 0x14, 0x08, 0xFF, 0x08, 0x14, 0x22, 0x40, 0x01};

// Comparing sets ignores the order of printing and counts a dot struck twice as one. Tests that
// care about order or about the number of strikes look at paper.dots itself.
std::set<Dot> dotSet(const Paper& p) {
  return {p.dots.begin(), p.dots.end()};
}

// The dots one 9-pin column byte fires with its top bit on pin firstPin (0 = top).
void addColumn(std::set<Dot>& dots, std::int64_t x, std::int64_t y, std::uint8_t bits,
               int first_pin) {
  // Bit 7 is the upper pin. With first_pin 0 the byte 0x41 fires pins 1 and 7, at y + 30 and y +
  // 210; with first_pin 1 the same byte fires pins 2 and 8.
  for (int b = 7; b >= 0; --b) {
    if ((bits >> b) & 1) dots.insert({x, y + (7 - b + first_pin) * kPin9});
  }
}

// One line for each problem, errors before warnings, with the offset in front. The pieces test
// compares two of these strings, so a problem found at another offset counts as a difference.
// Notes about dropped dots are not part of it.
std::string problems(const Reading& p) {
  std::string s;
  for (const auto& e : p.errors) s += "error@" + std::to_string(e.offset) + ": " + e.text + "\n";
  for (const auto& w : p.warnings) s += "warn@" + std::to_string(w.offset) + ": " + w.text + "\n";
  return s;
}

// ---- FX download characters

struct FxShiftCase {
  const char* name;
  // The top bit places the column's eight dots on pins 0 to 7 when set and on pins 1 to 8 when
  // clear; the rest is the width. 128 + 11 = 139 is the full width on the top pins.
  int attribute;
  int first_pin;
};

// The case varies only the attribute byte, so the two runs must differ by exactly one pin in y and
// by nothing in x.
class FxDownloadPrintedThrice : public ::testing::TestWithParam<FxShiftCase> {};

TEST_P(FxDownloadPrintedThrice, PatternRepeatsTwelveColumnsApart) {
  const FxShiftCase& c = GetParam();
  // Download as F1 sends it (all four settings chosen), then a printed line of three codes.
  Bytes s = textChannel(Bytes{ESC, '%', 1, 0, ESC, '6', ESC, ':', 0, 0, 0, ESC, 'I', '1'});
  // The definition is appended outside textChannel and the text around it inside. The carriage
  // return sent before the codes also feeds a line on that channel, which is why the dots are
  // expected at kSixth and not at 0.
  s << fxDefine(65, c.attribute, kPattern) << textChannel(Bytes{CR}) << "AAA"
    << textChannel(Bytes{CR});
  // As designed: where the columns land, whatever the head's rule leaves out of them.
  const Paper paper = interpret(s, Family::kFx, {.as_designed = true});
  // The positions below mean nothing if a command was misread, so the test stops here with the
  // problems listed.
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);

  std::set<Dot> want;
  for (int copy = 0; copy < 3; ++copy) {
    for (int col = 0; col < 11; ++col) {
      // A cell is 12 columns wide: 11 defined ones and a blank. Column 10 of the third copy is
      // column 34, at x = 34 * 18 = 612.
      addColumn(want, (12 * copy + col) * kCol120, kSixth, kPattern[static_cast<std::size_t>(col)],
                c.first_pin);
    }
  }
  EXPECT_EQ(dotSet(paper), want);
  // A 9-pin dot is as wide as the pins are apart, 30 units, so vertical neighbours touch.
  EXPECT_EQ(paper.dot_diameter, kPin9);
}

INSTANTIATE_TEST_SUITE_P(Attribute, FxDownloadPrintedThrice,
                         ::testing::Values(FxShiftCase{"TopPins", 128 + 11, 0},
                                           FxShiftCase{"ShiftedDown", 11, 1}),
                         CaseName());

// Two carriage returns go out on the text channel before the code, and each feeds one line there,
// so the dot is expected at 720. The one after the code only ends the line.
TEST(FxDownload, PrintCurrentCharStreamShowsTheMatrixOnce) {
  // F2: define with width 11, activate, ESC I 1, then the code; all on the text channel.
  NineColumns top_left{};
  // A single dot in the corner: the set of dots then holds nothing but the place where the
  // character was printed.
  top_left[0] = 0x80;
  Bytes raw;
  raw << fxDefine(65, 139, top_left) << Bytes{ESC, '%', 1, 0, CR, ESC, 'I', 1, CR, 65, CR};
  const Paper paper = interpret(textChannel(raw), Family::kFx);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, 2 * kSixth}}));
}

// The width in the attribute does not shorten the data. A reader that took only 5 columns for the
// narrow character would be out of step for what follows, and its six trailing zeros would be read
// as something else.
TEST(FxDownload, EveryCharacterCarriesElevenColumnsAfterANarrowOne) {
  // A width-5 character sent as the editors send it now (its columns right of the width as 0),
  // then a full one, in separate commands and in one command for three codes.
  NineColumns narrow{0x80, 0x40, 0x20, 0x10, 0x08};
  // Code 66 is the narrow character and 67 the full one, so in the text BCB the full one stands in
  // the middle.
  Bytes separate = fxDefine(66, 128 + 5, narrow);
  separate << fxDefine(67, 128 + 11, kPattern);
  Bytes together{ESC, '&', 0, 65, 67, 128 + 11};
  // One command for the codes 65 to 67: an attribute and 11 columns for each in turn. Code 65 is
  // only there to stand before the narrow one; the text does not print it.
  together << kPattern << Bytes{128 + 5} << narrow << Bytes{128 + 11} << kPattern;
  for (const Bytes& define : {separate, together}) {
    Bytes s = define;
    s << Bytes{ESC, '%', 1, 0} << "BCB";
    const Paper paper = interpret(s, Family::kFx, {.as_designed = true});
    ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
    std::set<Dot> want;
    for (int cell = 0; cell < 3; ++cell) {
      const NineColumns& columns = cell == 1 ? kPattern : narrow;
      for (int col = 0; col < 11; ++col) {
        // The narrow character takes a whole 12-column cell as well, because proportional spacing
        // is off: the three cells start at columns 0, 12 and 24. No line end comes first, so y is
        // 0.
        addColumn(want, (12 * cell + col) * kCol120, 0, columns[static_cast<std::size_t>(col)], 0);
      }
    }
    EXPECT_EQ(dotSet(paper), want);
  }
}

// Codes without a usable downloaded definition print the printer's own shapes: the same dots
// as the code printed with no download at all.
struct FallbackCase {
  const char* name;
  Family family;
  Bytes stream;  // ends by printing code 65 or 66
  // The code that the comparison stream prints by itself; it has to be the last one in the case's
  // stream.
  int code;
  // The comparison stream has to select the same quality, because the printer's own shapes are
  // compared dot for dot.
  bool letter_quality = false;  // the LQ-1500 prints the code in letter quality
};

// The cases cover the ways a definition can be out of use: not selected, for another code,
// overwritten by the ROM copy, cleared, reset, or made in another quality.
class OwnCharacters : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(OwnCharacters, MatchThePlainRomPrint) {
  // Runs two streams, the case's own and a bare code on the same family, and expects equal dots.
  // Both print at the start of the first line, so positions need no adjusting.
  const FallbackCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  Bytes plain = c.letter_quality ? Bytes{ESC, 'x', 1} : Bytes{};
  plain << Bytes{static_cast<std::uint8_t>(c.code)};
  const Paper rom = interpret(plain, c.family);
  // Without this, two empty results would agree and the comparison would prove nothing.
  ASSERT_FALSE(rom.dots.empty());
  EXPECT_EQ(dotSet(paper), dotSet(rom));
}

// Two columns of three bytes: the first fires 24 pins, the second pins 0, 7, 8, 15, 16 and 23.
Bytes lqTriplets() {
  return Bytes{0xFF, 0xFF, 0xFF, 0x81, 0x81, 0x81};
}

// ESC % 1 0 selects the download set, ESC % 0 0 the ROM set, and ESC : copies the ROM over the
// downloads. The LQ-1500 keeps definitions by quality: one made in draft is not found once ESC x 1
// has switched to letter quality. On the Proprinter, ESC I 0 goes back to the ROM, and ESC = with
// a count of 0 clears the download.
INSTANTIATE_TEST_SUITE_P(
    Fallback, OwnCharacters,
    ::testing::Values(
        FallbackCase{"FxRomSetSelected", Family::kFx, fxDefine(65, 139, kPattern) << "A", 65},
        FallbackCase{"FxDownloadBackToRom", Family::kFx,
                     fxDefine(65, 139, kPattern) << Bytes{ESC, '%', 1, 0, ESC, '%', 0, 0} << "A",
                     65},
        FallbackCase{"FxCodeNotDefined", Family::kFx,
                     fxDefine(65, 139, kPattern) << Bytes{ESC, '%', 1, 0} << "B", 66},
        FallbackCase{"FxRomCopiedOverDownload", Family::kFx,
                     fxDefine(65, 139, kPattern) << Bytes{ESC, '%', 1, 0, ESC, ':', 0, 0, 0} << "A",
                     65},
        FallbackCase{"ProprinterDraftRom", Family::kProprinter,
                     proprinterDownload(65, 128, kPattern) << Bytes{ESC, 'I', 0} << "A", 65},
        FallbackCase{
            "ProprinterCleared", Family::kProprinter,
            proprinterDownload(65, 128, kPattern) << Bytes{ESC, '=', 0, 0, ESC, 'I', 4} << "A", 65},
        FallbackCase{"LqDraftDefinitionInLetterQuality", Family::kLq1500,
                     Bytes{ESC, 'x', 0} << lqDefine(65, 0, 0, lqTriplets())
                                        << Bytes{ESC, '%', 1, 0, ESC, 'x', 1} << "A",
                     65, true},
        FallbackCase{"FxResetBackToRom", Family::kFx,
                     fxDefine(65, 139, kPattern) << Bytes{ESC, '%', 1, 0, ESC, '@'} << "A", 65},
        FallbackCase{"LqRomCopiedOverDownload", Family::kLq1500,
                     Bytes{ESC, 'x', 1} << lqDefine(65, 0, 0, lqTriplets())
                                        << Bytes{ESC, '%', 1, 0, ESC, ':', 0, 0, 0} << "A",
                     65, true},
        // The reset returns to draft, where nothing is defined, also once the download set is
        // selected again.
        FallbackCase{"LqResetToDraft", Family::kLq1500,
                     Bytes{ESC, 'x', 1} << lqDefine(65, 0, 0, lqTriplets())
                                        << Bytes{ESC, '@', ESC, '%', 1, 0} << "A",
                     65}),
    CaseName());

// Codes 33 to 126, the printing ones above the space, have to give 94 different shapes.
TEST(OwnCharacters, AreDrawnAndDifferFromEachOther) {
  std::set<std::set<Dot>> seen;
  for (int code = 33; code < 127; ++code) {
    const Paper p = interpret(Bytes{static_cast<std::uint8_t>(code)}, Family::kFx);
    ASSERT_FALSE(p.dots.empty()) << code;
    // insert reports false when an equal set is already there, which is how a repeated shape is
    // found.
    EXPECT_TRUE(seen.insert(dotSet(p)).second) << "code " << code << " repeats a shape";
    for (const Dot& d : p.dots) {
      // The cell ends at 12 * 18 = 216 units across, and the nine pins end at 270 units down.
      EXPECT_LT(d.x, 12 * kCol120) << code;  // inside its cell
      EXPECT_LT(d.y, 9 * kPin9) << code;
    }
  }
}

// ---- which codes print

struct CodeCase {
  const char* name;
  // Sent after the definition and the switch to the download set, directly before the code itself.
  Bytes setting;
  int code;
  bool prints;
};

class PrintableCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PrintableCodes, FollowEscIAndEsc6) {
  const CodeCase& c = GetParam();
  // The tested code is itself defined with a visible pattern, even when it is a control code. Dots
  // on the paper then mean that it printed, whatever the printer's own shape for it may be.
  Bytes s = fxDefine(c.code, 139, kPattern);
  s << Bytes{ESC, '%', 1, 0} << c.setting << Bytes{static_cast<std::uint8_t>(c.code)};
  const Paper paper = interpret(s, Family::kFx);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  // Only whether anything printed is compared; where the dots land is covered by the download
  // tests.
  EXPECT_EQ(!paper.dots.empty(), c.prints);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PrintableCodes,
    ::testing::Values(CodeCase{"LowCodeIsControl", {}, 1, false},
                      CodeCase{"EscIOne", {ESC, 'I', 1}, 1, true},
                      CodeCase{"EscIDigitOne", {ESC, 'I', '1'}, 30, true},
                      CodeCase{"EscIOff", {ESC, 'I', 1, ESC, 'I', 0}, 1, false},
                      CodeCase{"CarriageReturnStaysControl", {ESC, 'I', 1}, 13, false},
                      CodeCase{"HighCodeIsControl", {}, 130, false},
                      CodeCase{"Esc6", {ESC, '6'}, 130, true},
                      CodeCase{"Esc7", {ESC, '6', ESC, '7'}, 159, false},
                      CodeCase{"UpperHalfAlwaysPrints", {}, 200, true},
                      // ESC I 1: "ASCII codes 0 to 31 and 128 to 159 ... become printable",
                      // but for the codes the printer acts on as controls.
                      CodeCase{"NulPrintsAfterEscI", {ESC, 'I', 1}, 0, true},
                      CodeCase{"NulIsNoCharacterBefore", {}, 0, false},
                      CodeCase{"SubPrintsAfterEscI", {ESC, 'I', 1}, 26, true},
                      CodeCase{"Dc1SelectsThePrinter", {ESC, 'I', 1}, 17, false},
                      CodeCase{"CancelStaysControl", {ESC, 'I', 1}, 24, false},
                      CodeCase{"EscIOpensTheHighHalf", {ESC, 'I', 1}, 128, true},
                      CodeCase{"HighCarriageReturnUnderEscI", {ESC, 'I', 1}, 141, false},
                      CodeCase{"HighEscapeUnderEscI", {ESC, 'I', 1}, 155, false},
                      CodeCase{"HighDc1UnderEscI", {ESC, 'I', 1}, 145, false},
                      // ESC 6: every code 128-159 prints, and 255.
                      CodeCase{"Esc6PrintsTheHighEscape", {ESC, '6'}, 155, true},
                      CodeCase{"Esc6PrintsTheHighDc1", {ESC, '6'}, 145, true},
                      CodeCase{"HighDeleteIsControl", {}, 255, false},
                      CodeCase{"HighDeleteUnderEscI", {ESC, 'I', 1}, 255, false},
                      CodeCase{"Esc6Prints255", {ESC, '6'}, 255, true},
                      CodeCase{"Esc7Takes255Back", {ESC, '6', ESC, '7'}, 255, false},
                      CodeCase{"DeleteNeverPrints", {ESC, 'I', 1, ESC, '6'}, 127, false}),
    CaseName());

// ---- Proprinter

struct ProprinterCase {
  const char* name;
  // The value sent after ESC I: here 4 prints the download in draft and 6 prints it in letter
  // quality.
  int mode;
  int attribute;
  int first_pin;
};

// The pattern must come out the same in both qualities; only the attribute may move it, and only
// by one pin.
class ProprinterDownload : public ::testing::TestWithParam<ProprinterCase> {};

TEST_P(ProprinterDownload, PrintCurrentCharShowsTheDownload) {
  const ProprinterCase& c = GetParam();
  // F2: print mode, the download, then the code and an end of line, on the text channel.
  Bytes raw{ESC, 'I', static_cast<std::uint8_t>(c.mode)};
  raw << proprinterDownload(65, c.attribute, kPattern) << Bytes{65, CR};
  // Nothing on the text channel feeds the paper before the code, so the columns are expected at y
  // = 0. The pattern has neighbouring dots, which only the as-designed reading draws in draft.
  const Paper paper = interpret(textChannel(raw), Family::kProprinter, {.as_designed = true});
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  std::set<Dot> want;
  for (int col = 0; col < 11; ++col) {
    addColumn(want, col * kCol120, 0, kPattern[static_cast<std::size_t>(col)], c.first_pin);
  }
  EXPECT_EQ(dotSet(paper), want);
}

// The value 129 sets both bits and still shifts by one pin, not two; the value 2 sets neither and
// leaves the character on the top pins.
INSTANTIATE_TEST_SUITE_P(Modes, ProprinterDownload,
                         // Attribute 0: the top eight pins; IBM's printers read bit 0 as a
                         // descender, the emulations bit 7; a value with neither is no
                         // descender.
                         ::testing::Values(ProprinterCase{"Draft", 4, 0, 0},
                                           ProprinterCase{"NeitherBitOnTheTopPins", 4, 2, 0},
                                           ProprinterCase{"LetterQuality", 6, 0, 0},
                                           ProprinterCase{"DraftShiftedDownBothBits", 4, 129, 1},
                                           ProprinterCase{"ShiftedDownBitZero", 6, 1, 1},
                                           ProprinterCase{"ShiftedDownBitSeven", 4, 128, 1}),
                         CaseName());

// The count of 16 covers the 20, the code, two attribute bytes, 11 columns and one spare byte. The
// character itself is complete after 15 of them.
TEST(ProprinterDownload, LeftoverBytesAreReportedAndTheRestStillReads) {
  Bytes s{ESC, '=', 16, 0, 20, 65, 128, 0};
  s << kPattern << Bytes{0x55} << "A";  // one byte more than a 14-byte character
  const Paper paper = interpret(s, Family::kProprinter);
  // One spare byte gives one error, and the read goes on at the end of the announced length, so
  // the spare 0x55 is not printed as a letter.
  ASSERT_EQ(paper.errors.size(), 1u) << problems(paper);
  EXPECT_NE(paper.errors[0].text.find("left over"), std::string::npos);
  EXPECT_FALSE(paper.dots.empty());  // "A" after the command still prints
}

// ---- bit images

struct ImageCase {
  const char* name;
  char letter;
  std::int64_t pitch;
};

// Tests the column step of each command letter and that the head stays where an image ends, so
// that a second image continues it.
class BitImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BitImages, ColumnsAtTheirDensityAndTheHeadMovesOn) {
  const ImageCase& c = GetParam();
  // The blank third column matters: it prints nothing but must still move the head, or the two
  // columns after it would land too far left.
  const Bytes columns{0x80, 0x01, 0x00, 0xFF, 0x18};
  // Print Current Char Using Graphics style: image, then a second one on the same line.
  Bytes s = bitImage(c.letter, columns);
  s << bitImage(c.letter, Bytes{0x80}) << Bytes{CR, LF};
  // As designed: the fast modes' dropped dots are tested on their own below.
  const Paper paper = interpret(s, Family::kFx, {.as_designed = true});
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  std::set<Dot> want;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    addColumn(want, static_cast<std::int64_t>(i) * c.pitch, 0, columns[i], 0);
  }
  // Five columns came before, so the second image starts at 5 times the pitch; for ESC Z that is
  // 45.
  want.insert({5 * c.pitch, 0});
  EXPECT_EQ(dotSet(paper), want);
}

// K steps 36 units, L and Y 18, and Z 9. L and Y differ only in which neighbouring dots the head
// can print, which does not show as designed.
INSTANTIATE_TEST_SUITE_P(Density, BitImages,
                         ::testing::Values(ImageCase{"EscL", 'L', kCol120},
                                           ImageCase{"EscZ", 'Z', kCol240},
                                           ImageCase{"EscK", 'K', 2 * kCol120},
                                           ImageCase{"EscY", 'Y', kCol120}),
                         CaseName());

// Every image command of each family: two columns, the top dot in the first and the bottom dot
// in the second, show the column pitch and the pins' spacing.
struct ModeCase {
  const char* name;
  Family family;
  // Ends before the two count bytes, so that the test body can add the same count to a command of
  // any length.
  Bytes command;  // up to the column count
  // Decides how many data bytes the body sends, 2 or 6, and whether the bottom dot is on pin 7 or
  // pin 23.
  bool wide;      // 24 dots, 3 bytes a column
  std::int64_t pitch;
  std::int64_t pin_pitch;
};

// Two dots are enough to show a wrong column pitch, a wrong pin pitch and a wrong number of bytes
// in a column.
class ImageModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ImageModes, ColumnsAtTheModesPitchOnTheFamilysPins) {
  const ModeCase& c = GetParam();
  Bytes s = c.command;
  // The count is sent low byte first: 2, 0 is two columns.
  s << Bytes{2, 0};
  // In the wide form the first column is 0x80, 0, 0 and fires pin 0, and the second is 0, 0, 0x01
  // and fires pin 23. The two columns share no pin, so no neighbouring dot is dropped and the
  // modes can be tested without drawing as designed.
  s << (c.wide ? Bytes{0x80, 0, 0, 0, 0, 0x01} : Bytes{0x80, 0x01});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  const int last_pin = c.wide ? 23 : 7;
  // For LqStar40 the second dot is expected at x = 6 and y = 23 * 12 = 276.
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, 0}, {c.pitch, last_pin * c.pin_pitch}}));
}

// 36 units, 60 columns an inch: the coarsest image density in the table.
constexpr std::int64_t kCol60 = 2 * kCol120;
// 36 units, so the eight dots of such a column span pins 0 to 21 of the 24.
constexpr std::int64_t kPinLqImage = 3 * kPin24;  // 8-dot images on the LQ: every third pin

// The bare numbers are pitches without a name: 27 is 80 columns an inch, 30 is 72, 24 is 90 and 12
// is 180.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageModes,
    ::testing::Values(
        ModeCase{"FxStar0", Family::kFx, {ESC, '*', 0}, false, kCol60, kPin9},
        ModeCase{"FxStar1", Family::kFx, {ESC, '*', 1}, false, kCol120, kPin9},
        ModeCase{"FxStar2", Family::kFx, {ESC, '*', 2}, false, kCol120, kPin9},
        ModeCase{"FxStar3", Family::kFx, {ESC, '*', 3}, false, kCol240, kPin9},
        ModeCase{"FxStar4", Family::kFx, {ESC, '*', 4}, false, 27, kPin9},
        ModeCase{"FxStar5", Family::kFx, {ESC, '*', 5}, false, 30, kPin9},
        ModeCase{"FxStar6", Family::kFx, {ESC, '*', 6}, false, 24, kPin9},
        ModeCase{"ProprinterEscK", Family::kProprinter, {ESC, 'K'}, false, kCol60, kPin9},
        ModeCase{"ProprinterEscY", Family::kProprinter, {ESC, 'Y'}, false, kCol120, kPin9},
        ModeCase{"LqEscK", Family::kLq1500, {ESC, 'K'}, false, kCol60, kPinLqImage},
        ModeCase{"LqEscY", Family::kLq1500, {ESC, 'Y'}, false, kCol120, kPinLqImage},
        ModeCase{"LqStar4", Family::kLq1500, {ESC, '*', 4}, false, 27, kPinLqImage},
        ModeCase{"LqStar32", Family::kLq1500, {ESC, '*', 32}, true, kCol60, kPin24},
        ModeCase{"LqStar33", Family::kLq1500, {ESC, '*', 33}, true, kCol120, kPin24},
        ModeCase{"LqStar38", Family::kLq1500, {ESC, '*', 38}, true, 24, kPin24},
        ModeCase{"LqStar39", Family::kLq1500, {ESC, '*', 39}, true, 12, kPin24},
        ModeCase{"LqStar40", Family::kLq1500, {ESC, '*', 40}, true, kCol360, kPin24}),
    CaseName());

// The FX's fast and quadruple-density images cannot fire a pin in two neighbouring columns:
// a dot that follows a printed dot of the same pin is left out.
struct AdjacentCase {
  const char* name;
  Family family;
  Bytes stream;
  // When set, neighbouring dots are drawn as sent and no note is expected.
  bool as_designed;
  // What must remain after dropping, one entry for each column position that still shows a dot.
  std::vector<std::pair<std::int64_t, std::uint8_t>> printed;  // x, column byte on the top line
  const char* note;                                            // "" when nothing is dropped
};

// The rule looks at what was printed and not at what was sent: in a run of three the second dot is
// dropped, and so the third has a rested pin and prints.
class AdjacentDots : public ::testing::TestWithParam<AdjacentCase> {};

TEST_P(AdjacentDots, AreLeftOutAndCounted) {
  const AdjacentCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family, {.as_designed = c.as_designed});
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  std::set<Dot> want;
  for (const auto& [x, bits] : c.printed) addColumn(want, x, 0, bits, 0);
  EXPECT_EQ(dotSet(paper), want);
  // An empty note in the table stands for no note at all.
  if (*c.note == 0) {
    // The text after << is evaluated only when the check fails, so notes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(paper.notes.empty()) << paper.notes[0];
  } else {
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(paper.notes.size(), 1u);
    EXPECT_EQ(paper.notes[0], c.note);
  }
}

// For ESC Y, 0x81 followed by 0x83 drops the two dots the columns share and leaves 0x02. The
// memory of the last column passes from one image command to the next, but a carriage return
// clears it. Counts are kept by command, so ESC * 2 has a note of its own although it prints like
// ESC Y.
INSTANTIATE_TEST_SUITE_P(
    Fast, AdjacentDots,
    ::testing::Values(
        AdjacentCase{"EscZRunOfThree",
                     Family::kFx,
                     bitImage('Z', Bytes{0xFF, 0xFF, 0xFF}),
                     false,
                     {{0, 0xFF}, {2 * kCol240, 0xFF}},
                     "ESC Z: 8 adjacent dots not printed (quadruple density) on printed line 1; "
                     "--as-designed draws them"},
        AdjacentCase{"EscYOnlyTheSamePin",
                     Family::kFx,
                     bitImage('Y', Bytes{0x81, 0x83}),
                     false,
                     {{0, 0x81}, {kCol120, 0x02}},
                     "ESC Y: 2 adjacent dots not printed (double-speed double density) on "
                     "printed line 1; --as-designed draws them"},
        AdjacentCase{"EscStar3",
                     Family::kFx,
                     Bytes{ESC, '*', 3, 2, 0, 0x01, 0x01},
                     false,
                     {{0, 0x01}},
                     "ESC * 3: 1 adjacent dot not printed (quadruple density) on printed line 1; "
                     "--as-designed draws them"},
        AdjacentCase{"EscStar2CountedApartFromEscY",
                     Family::kFx,
                     Bytes{ESC, '*', 2, 2, 0, 0x10, 0x10},
                     false,
                     {{0, 0x10}},
                     "ESC * 2: 1 adjacent dot not printed (double-speed double density) on "
                     "printed line 1; --as-designed draws them"},
        AdjacentCase{"OnIntoTheNextCommand",
                     Family::kFx,
                     bitImage('Z', Bytes{0x80}) << bitImage('Z', Bytes{0x80, 0x80}),
                     false,
                     {{0, 0x80}, {2 * kCol240, 0x80}},
                     "ESC Z: 1 adjacent dot not printed (quadruple density) on printed line 1; "
                     "--as-designed draws them"},
        AdjacentCase{"NotAfterTheHeadReturned",
                     Family::kFx,
                     bitImage('Z', Bytes{0x80}) << Bytes{CR} << bitImage('Z', Bytes{0x40}),
                     false,
                     {{0, 0xC0}},
                     ""},
        AdjacentCase{"EscLPrintsThemAll",
                     Family::kFx,
                     bitImage('L', Bytes{0xFF, 0xFF}),
                     false,
                     {{0, 0xFF}, {kCol120, 0xFF}},
                     ""},
        AdjacentCase{"AsDesigned",
                     Family::kFx,
                     bitImage('Z', Bytes{0xFF, 0xFF}),
                     true,
                     {{0, 0xFF}, {kCol240, 0xFF}},
                     ""},
        AdjacentCase{"ProprinterEscZ",
                     Family::kProprinter,
                     bitImage('Z', Bytes{0xFF, 0xFF}),
                     false,
                     {{0, 0xFF}},
                     "ESC Z: 8 adjacent dots not printed (quadruple density) on printed line 1; "
                     "--as-designed draws them"},
        AdjacentCase{"ProprinterEscYOnlyTheSamePin",
                     Family::kProprinter,
                     bitImage('Y', Bytes{0x81, 0x83}),
                     false,
                     {{0, 0x81}, {kCol120, 0x02}},
                     "ESC Y: 2 adjacent dots not printed (double-speed double density) on "
                     "printed line 1; --as-designed draws them"},
        AdjacentCase{"ProprinterAsDesigned",
                     Family::kProprinter,
                     bitImage('Z', Bytes{0xFF, 0xFF}),
                     true,
                     {{0, 0xFF}, {kCol240, 0xFF}},
                     ""},
        AdjacentCase{"ProprinterEscLPrintsThemAll",
                     Family::kProprinter,
                     bitImage('L', Bytes{0xFF, 0xFF}),
                     false,
                     {{0, 0xFF}, {kCol120, 0xFF}},
                     ""},
        AdjacentCase{"LqEscZ",
                     Family::kLq1500,
                     bitImage('Z', Bytes{0x80, 0x80}),
                     false,
                     {{0, 0x80}},
                     "ESC Z: 1 adjacent dot not printed (quadruple density) on printed line 1; "
                     "--as-designed draws them"},
        AdjacentCase{"LqAsDesigned",
                     Family::kLq1500,
                     bitImage('Z', Bytes{0x80, 0x80}),
                     true,
                     {{0, 0x80}, {kCol240, 0x80}},
                     ""}),
    CaseName());

// Each image density with a solid run of three columns: the modes the manuals mark as unable
// to print adjacent dots (the fast double density and quadruple density of both printers, and
// the LQ-1500's 360 columns an inch) print the first and the third column; the others all
// three.
struct DensityCase {
  const char* name;
  Family family;
  Bytes command;  // up to the column count
  // 1 for an 8-dot column and 3 for a 24-dot one; it sets both the length of the data and the
  // number of pins expected.
  int bytes_per_column;
  std::int64_t pitch;
  std::int64_t pin_pitch;
  // True for a mode that cannot fire a pin twice in a row. It also decides whether one note or
  // none is expected.
  bool every_other;
};

// A solid run is the hardest input for the rule, since every pin is asked to fire in each of the
// three columns.
class ImageDensities : public ::testing::TestWithParam<DensityCase> {};

TEST_P(ImageDensities, SolidRunPrintsAsTheHeadAllows) {
  const DensityCase& c = GetParam();
  Bytes s = c.command;
  // Round brackets on the second Bytes make a run of 0xFF bytes; braces would make a list of two
  // values.
  s << Bytes{3, 0} << Bytes(static_cast<std::size_t>(3 * c.bytes_per_column), 0xFF);
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  std::set<Dot> want;
  const int pins = 8 * c.bytes_per_column;
  // With the rule in force the loop steps by two and expects columns 0 and 2 only. For LqStar40
  // these are 24 dots at x = 0 and 24 at x = 12.
  for (std::int64_t col = 0; col < 3; col += c.every_other ? 2 : 1) {
    for (int pin = 0; pin < pins; ++pin) want.insert({col * c.pitch, pin * c.pin_pitch});
  }
  EXPECT_EQ(dotSet(paper), want);
  EXPECT_EQ(paper.notes.size(), c.every_other ? 1u : 0u);
  // As designed, every dot.
  EXPECT_EQ(interpret(s, c.family, {.as_designed = true}).dots.size(),
            static_cast<std::size_t>(3 * pins));
}

// The same 36 units as one step of three 24-pin pitches.
constexpr std::int64_t kLq8Pin = 3 * kPin24;  // the LQ's 8-dot images use every third pin

// On the LQ-1500 density alone does not decide: mode 39 prints neighbours at 180 columns an inch
// and mode 40 does not at 360, while mode 2 drops them at 120 where mode 1 prints them.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageDensities,
    ::testing::Values(
        DensityCase{"ProprinterK", Family::kProprinter, {ESC, 'K'}, 1, 2 * kCol120, kPin9, false},
        DensityCase{"ProprinterL", Family::kProprinter, {ESC, 'L'}, 1, kCol120, kPin9, false},
        DensityCase{"ProprinterY", Family::kProprinter, {ESC, 'Y'}, 1, kCol120, kPin9, true},
        DensityCase{"ProprinterZ", Family::kProprinter, {ESC, 'Z'}, 1, kCol240, kPin9, true},
        DensityCase{"LqK", Family::kLq1500, {ESC, 'K'}, 1, 2 * kCol120, kLq8Pin, false},
        DensityCase{"LqL", Family::kLq1500, {ESC, 'L'}, 1, kCol120, kLq8Pin, false},
        DensityCase{"LqY", Family::kLq1500, {ESC, 'Y'}, 1, kCol120, kLq8Pin, true},
        DensityCase{"LqZ", Family::kLq1500, {ESC, 'Z'}, 1, kCol240, kLq8Pin, true},
        DensityCase{"LqStar0", Family::kLq1500, {ESC, '*', 0}, 1, 2 * kCol120, kLq8Pin, false},
        DensityCase{"LqStar1", Family::kLq1500, {ESC, '*', 1}, 1, kCol120, kLq8Pin, false},
        DensityCase{"LqStar2", Family::kLq1500, {ESC, '*', 2}, 1, kCol120, kLq8Pin, true},
        DensityCase{"LqStar3", Family::kLq1500, {ESC, '*', 3}, 1, kCol240, kLq8Pin, true},
        DensityCase{"LqStar4", Family::kLq1500, {ESC, '*', 4}, 1, 27, kLq8Pin, false},
        DensityCase{"LqStar5", Family::kLq1500, {ESC, '*', 5}, 1, 30, kLq8Pin, false},
        DensityCase{"LqStar6", Family::kLq1500, {ESC, '*', 6}, 1, 24, kLq8Pin, false},
        DensityCase{"LqStar32", Family::kLq1500, {ESC, '*', 32}, 3, 2 * kCol120, kPin24, false},
        DensityCase{"LqStar33", Family::kLq1500, {ESC, '*', 33}, 3, kCol120, kPin24, false},
        DensityCase{"LqStar38", Family::kLq1500, {ESC, '*', 38}, 3, 24, kPin24, false},
        DensityCase{"LqStar39", Family::kLq1500, {ESC, '*', 39}, 3, 12, kPin24, false},
        DensityCase{"LqStar40", Family::kLq1500, {ESC, '*', 40}, 3, kCol360, kPin24, true}),
    CaseName());

// Checks how counts add up over a stream and how the printed lines are listed, for a run of lines
// and for separate ones.
TEST(AdjacentDots, TheNoteNamesThePrintedLines) {
  // The two-pass Print Font with every dot set: every other column of each of the 8 passes
  // (4 bands of 2) prints.
  std::array<TwoPassMatrix, 256> font{};
  // Each pass is 64 characters of 24 columns, 1536 in all, and 768 of those print. Over 8 pins and
  // 8 passes that makes 768 * 64 = 49152 dots printed and as many dropped.
  for (auto& m : font) m.fill(0xFFFFFFu);
  const Paper paper = interpret(twoPassPrintFont(font), Family::kFx);
  ASSERT_EQ(paper.notes.size(), 1u);
  EXPECT_EQ(paper.notes[0],
            "ESC Z: 49152 adjacent dots not printed (quadruple density) on printed lines 1-8; "
            "--as-designed draws them");
  EXPECT_EQ(paper.dots.size(), 49152u);
  // A blank line between printed ones is not counted; ranges are listed apart.
  Bytes s = bitImage('Z', Bytes{1, 1});
  s << Bytes{CR, LF, CR, LF} << bitImage('L', Bytes{1}) << Bytes{CR, LF}
    << bitImage('Z', Bytes{1, 1});
  EXPECT_EQ(interpret(s, Family::kFx).notes.at(0),
            "ESC Z: 2 adjacent dots not printed (quadruple density) on printed lines 1, 3; "
            "--as-designed draws them");
}

// Download characters print in draft or at letter quality with a pin that cannot fire in two
// neighbouring columns: a dot whose pin fired in the column just before, as printed, is left
// out, and each character that lost dots is named in a note.
struct CharacterDropCase {
  const char* name;
  Family family;
  Bytes stream;  // prints on the first line
  bool as_designed;
  // The dots left over, as positions and not as column bytes, since characters of several widths
  // are compared.
  std::vector<Dot> printed;
  // Compared in order, so a case with two characters must list the lower code first, whichever was
  // printed first.
  std::vector<std::string> notes;
};

// Follows the rule across the seam between two characters, and between an image and a character,
// where the spacing decides whether a pin had time to rest.
class CharacterDrops : public ::testing::TestWithParam<CharacterDropCase> {};

TEST_P(CharacterDrops, FollowThePrintHead) {
  const CharacterDropCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family, {.as_designed = c.as_designed});
  // A dropped dot is reported as a note. It is neither an error nor a warning, so both lists must
  // stay empty.
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), std::set<Dot>(c.printed.begin(), c.printed.end()));
  EXPECT_EQ(paper.notes, c.notes);
}

// The columns as the FX prints codes from 65, defined with `attribute` and the download set on.
Bytes fxPrints(const std::vector<NineColumns>& cells, std::string_view text, int attribute = 139,
               const Bytes& before = {}) {
  Bytes s;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The cells take the codes from 65 upwards, so the second one is printed by B.
    s << fxDefine(65 + static_cast<int>(i), attribute, cells[i]);
  }
  // The bytes in before are sent after the download set is selected, which lets a case switch to
  // proportional spacing or print an image directly ahead of the text.
  s << Bytes{ESC, '%', 1, 0} << before << text;
  return s;
}

Bytes proprinterPrints(const NineColumns& cell, int attribute, std::string_view text,
                       int mode = 4) {
  // Mode 4 prints in draft, where the rule applies. A case passes 6 for letter quality, which
  // prints the neighbouring dots.
  Bytes s{ESC, 'I', static_cast<std::uint8_t>(mode)};
  s << proprinterDownload(65, attribute, cell) << text;
  return s;
}

// An LQ-1500 character of columns firing only the top pin (1) or none (0), in `mode`.
Bytes lqPrints(const Bytes& mode, int left, const std::vector<int>& top_pin, int right,
               std::string_view text) {
  Bytes triplets;
  // Three bytes for each column, of which only the top bit of the first is used, so a case can be
  // written as a list of ones and zeros.
  for (int on : top_pin) triplets << Bytes{static_cast<std::uint8_t>(on ? 0x80 : 0), 0, 0};
  Bytes s = mode;
  // The mode has to come before the definition, because a character belongs to the quality it was
  // defined in.
  s << lqDefine(65, left, right, triplets) << Bytes{ESC, '%', 1, 0} << text;
  return s;
}

std::string dropped(int code, int dots, const char* mode, const char* lines = "line 1") {
  return "download character " + std::to_string(code) + ": " + std::to_string(dots) +
         (dots == 1 ? " adjacent dot" : " adjacent dots") + " not printed (" + mode +
         ") on printed " + lines + "; --as-designed draws them";
}

// The columns not listed are zero, so the run is followed by blanks and cannot touch the next
// character.
const NineColumns kTopRun3{0x80, 0x80, 0x80};
// An even run: the second and the fourth dot are dropped.
const NineColumns kTopRun4{0x80, 0x80, 0x80, 0x80};
// Three neighbouring columns on three different pins. The rule works pin by pin, so nothing is
// dropped.
const NineColumns kDiagonal{0x80, 0x40, 0x20};
// A dot in the first and in the last column of the top row.
const NineColumns kBothEnds{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};

// The seam cases turn on column numbers. A proportional width of 128 + 10 advances by 11 columns,
// so the next character's first dot is at 11, beside the one at 10, and is dropped; at fixed pitch
// it is at 12 and prints. After an ESC Y dot in column 0, the run in columns 1 to 3 loses its
// first and last dot; after an ESC L dot, which leaves the pin rested, it loses only the middle
// one.
INSTANTIATE_TEST_SUITE_P(
    Rule, CharacterDrops,
    ::testing::Values(
        CharacterDropCase{"FxRunOfThreePrintsTheOuterTwo",
                          Family::kFx,
                          fxPrints({kTopRun3}, "A"),
                          false,
                          {{0, 0}, {2 * kCol120, 0}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{"FxRunOfFourPrintsEveryOther",
                          Family::kFx,
                          fxPrints({kTopRun4}, "A"),
                          false,
                          {{0, 0}, {2 * kCol120, 0}},
                          {dropped(65, 2, "draft")}},
        CharacterDropCase{"FxNeighboursOnOtherPinsPrint",
                          Family::kFx,
                          fxPrints({kDiagonal}, "A"),
                          false,
                          {{0, 0}, {kCol120, kPin9}, {2 * kCol120, 2 * kPin9}},
                          {}},
        CharacterDropCase{"FxShiftedDownCharacterTheSame",
                          Family::kFx,
                          fxPrints({kTopRun3}, "A", 11),
                          false,
                          {{0, kPin9}, {2 * kCol120, kPin9}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{"FxAsDesignedDrawsEveryDot",
                          Family::kFx,
                          fxPrints({kTopRun3}, "A"),
                          true,
                          {{0, 0}, {kCol120, 0}, {2 * kCol120, 0}},
                          {}},
        CharacterDropCase{"FxBlankTwelfthColumnLetsThePinRest",
                          Family::kFx,
                          fxPrints({kBothEnds}, "AA"),
                          false,
                          {{0, 0}, {10 * kCol120, 0}, {12 * kCol120, 0}, {22 * kCol120, 0}},
                          {}},
        // Proportional characters abut: column 10 of the first and column 0 of the next are
        // neighbours.
        CharacterDropCase{"FxProportionalSeam",
                          Family::kFx,
                          fxPrints({kBothEnds}, "AA", 128 + 10, {ESC, 'p', 1}),
                          false,
                          {{0, 0}, {10 * kCol120, 0}, {21 * kCol120, 0}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{
            "FxFastImageIntoAProportionalCharacter",
            Family::kFx,
            fxPrints({kTopRun3}, "A", 128 + 2, Bytes{ESC, 'p', 1} << bitImage('Y', Bytes{0x80})),
            false,
            {{0, 0}, {2 * kCol120, 0}},
            {dropped(65, 2, "draft")}},
        CharacterDropCase{
            "FxHalfSpeedImageLeavesThePinRested",
            Family::kFx,
            fxPrints({kTopRun3}, "A", 128 + 2, Bytes{ESC, 'p', 1} << bitImage('L', Bytes{0x80})),
            false,
            {{0, 0}, {kCol120, 0}, {3 * kCol120, 0}},
            {dropped(65, 1, "draft")}},
        CharacterDropCase{"FxEachCodeNamedInOrder",
                          Family::kFx,
                          fxPrints({kTopRun4, kTopRun3}, "BAB"),
                          false,
                          {{0, 0},
                           {2 * kCol120, 0},
                           {12 * kCol120, 0},
                           {14 * kCol120, 0},
                           {24 * kCol120, 0},
                           {26 * kCol120, 0}},
                          {dropped(65, 2, "draft"), dropped(66, 2, "draft")}},
        CharacterDropCase{"ProprinterRunOfThree",
                          Family::kProprinter,
                          proprinterPrints(kTopRun3, 0, "A"),
                          false,
                          {{0, 0}, {2 * kCol120, 0}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{"ProprinterDescender",
                          Family::kProprinter,
                          proprinterPrints(kTopRun3, 129, "A"),
                          false,
                          {{0, kPin9}, {2 * kCol120, kPin9}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{"ProprinterLetterQualityPrintsEveryDot",
                          Family::kProprinter,
                          proprinterPrints(kTopRun3, 0, "A", 6),
                          false,
                          {{0, 0}, {kCol120, 0}, {2 * kCol120, 0}},
                          {}},
        CharacterDropCase{"ProprinterBlankColumnAtTheSeam",
                          Family::kProprinter,
                          proprinterPrints(kBothEnds, 0, "AA"),
                          false,
                          {{0, 0}, {10 * kCol120, 0}, {12 * kCol120, 0}, {22 * kCol120, 0}},
                          {}},
        CharacterDropCase{"LqDraft",
                          Family::kLq1500,
                          lqPrints({ESC, 'x', 0}, 0, {1, 1, 1}, 0, "A"),
                          false,
                          {{0, 0}, {2 * kCol120, 0}},
                          {dropped(65, 1, "draft")}},
        CharacterDropCase{"LqLetterQuality",
                          Family::kLq1500,
                          lqPrints({ESC, 'x', 1}, 0, {1, 1, 1, 1}, 0, "A"),
                          false,
                          {{0, 0}, {2 * kCol360, 0}},
                          {dropped(65, 2, "letter quality")}},
        CharacterDropCase{"LqProportional",
                          Family::kLq1500,
                          lqPrints({ESC, 'p', 1}, 0, {1, 1}, 0, "A"),
                          false,
                          {{0, 0}},
                          {dropped(65, 1, "proportional")}},
        CharacterDropCase{"LqAsDesigned",
                          Family::kLq1500,
                          lqPrints({ESC, 'x', 1}, 0, {1, 1}, 0, "A"),
                          true,
                          {{0, 0}, {kCol360, 0}},
                          {}},
        // Without left or right space the last column of one character and the first of the
        // next are neighbours; a right space of one column is a rest.
        CharacterDropCase{"LqSeamWithoutSpace",
                          Family::kLq1500,
                          lqPrints({ESC, 'x', 1}, 0, {1, 0, 1}, 0, "AA"),
                          false,
                          {{0, 0}, {2 * kCol360, 0}, {5 * kCol360, 0}},
                          {dropped(65, 1, "letter quality")}},
        CharacterDropCase{"LqSeamWithRightSpace",
                          Family::kLq1500,
                          lqPrints({ESC, 'x', 1}, 0, {1, 0, 1}, 1, "AA"),
                          false,
                          {{0, 0}, {2 * kCol360, 0}, {4 * kCol360, 0}, {6 * kCol360, 0}},
                          {}}),
    CaseName());

// One note collects the drops of a character over the whole stream; the lines it lists are those
// where that character lost dots.
TEST(CharacterDrops, TheNoteNamesThePrintedLinesAndTheRuleStartsAfreshOnEach) {
  // The character on printed lines 1, 2 and 4, the printer's own "." on line 3: the line
  // feed ends the run each time.
  Bytes s = fxPrints({kTopRun3}, "A");
  s << Bytes{CR, LF} << "A" << Bytes{CR, LF} << "." << Bytes{CR, LF} << "A";
  const Paper paper = interpret(s, Family::kFx);
  EXPECT_EQ(paper.notes, (std::vector<std::string>{dropped(65, 3, "draft", "lines 1-2, 4")}));
  const Paper dot = interpret(Bytes{'.'}, Family::kFx);
  // Each of the three characters keeps two of its three dots.
  EXPECT_EQ(paper.dots.size(), 6u + dot.dots.size());
  // Printed on the same line again after a carriage return, the first column prints again.
  Bytes over = fxPrints({kTopRun3}, "A");
  // The second A is struck over the first. If the run were carried across the carriage return, the
  // dots lost would not be one from each strike.
  over << Bytes{CR} << "A";
  EXPECT_EQ(interpret(over, Family::kFx).notes,
            (std::vector<std::string>{dropped(65, 2, "draft")}));
}

// Columns beyond the line are read and thrown away. No error follows, so a picture that is too
// wide does not put the reader out of step.
TEST(BitImages, ColumnsPastTheRightEndAreNotPrinted) {
  const Paper paper = interpret(bitImage('L', Bytes(2000, 0x80)), Family::kFx);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  // 8 inches are 17280 units, and 17280 / 18 = 960. The vector is counted, so dots wrapped to
  // another place would show.
  EXPECT_EQ(paper.dots.size(), 960u);  // 8 inches at 120 columns per inch
}

// 80 cells of 216 units fill the 17280 units of the line exactly, so the 81st letter is the first
// without room.
TEST(Text, WrapsToTheNextLineAfterEightyCharacters) {
  const Paper one = interpret(Bytes{'A'}, Family::kFx);
  Bytes s(81, 'A');
  const Paper paper = interpret(s, Family::kFx);
  std::set<Dot> last_char;
  for (const Dot& d : paper.dots) {
    // A character reaches less than 270 units down, so y of 360 or more can only belong to the
    // second line. Moving those dots up by a line makes them comparable with a single letter.
    if (d.y >= kSixth) last_char.insert({d.x, d.y - kSixth});
  }
  EXPECT_EQ(last_char, dotSet(one));
}

// ---- two-pass printing

TEST(TwoPass, PrintCurrentCharInterleavesTheSixteenRows) {
  TwoPassMatrix m{};
  // Column 0 is bit 23 and column 23 is bit 0. The columns used, 0, 5 and 23, are never
  // neighbours, so the rule for adjacent dots drops nothing here.
  for (auto& row : m) row |= 1u << 23;  // column 0: every row
  m[0] |= 1u << (23 - 5);               // column 5: row 0
  m[15] |= 1u;                          // column 23: row 15
  const Bytes s = twoPassPrintCurrent(m);
  const Paper paper = interpret(s, Family::kFx);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);

  // ESC 3 8 and a line feed: the first pass prints 8/216 inch down.
  const std::int64_t top = 8 * k216th;
  // The first pass prints the even rows 3/216 inch apart, which is the pin pitch, and the second
  // the odd rows 1/216 inch lower. Row 15 is 3 * 7 + 1 = 22 steps down, at 80 + 220 = 300 units.
  auto row_y = [&](int r) { return top + (3 * (r / 2) + r % 2) * k216th; };
  std::set<Dot> want;
  for (int r = 0; r < 16; ++r) {
    for (int col = 0; col < 24; ++col) {
      if (twoPassDot(m, r, col)) want.insert({col * kCol240, row_y(r)});
    }
  }
  EXPECT_EQ(dotSet(paper), want);

  // The byte 3 after the second ESC is no command: reported once, with its offset.
  ASSERT_EQ(paper.warnings.size(), 1u) << problems(paper);
  // The offset is that of the ESC itself, not of the byte after it.
  EXPECT_EQ(paper.warnings[0].offset, 4u);
  EXPECT_NE(paper.warnings[0].text.find("ESC 0x03"), std::string::npos);
}

// The font prints as four bands of 64 characters. A dot at the end of one band, the start of the
// next and the end of the last pins down both the width and the spacing.
TEST(TwoPass, PrintFontBandsAre38Over216InchApart) {
  std::array<TwoPassMatrix, 256> font{};
  // Code 63 is the last of the first band, so its column 0 is column 63 * 24 = 1512.
  font[63][0] = 1u << 23;  // code 63, row 0, column 0: end of the first band
  font[64][1] = 1u << 23;  // code 64, row 1, column 0: start of the second band
  font[255][15] = 1u;      // code 255, row 15, column 23
  const Bytes s = twoPassPrintFont(font);
  // 8 passes of 1536 columns are 12288 bytes of image data; the other 106 are commands and line
  // ends.
  ASSERT_EQ(s.size(), 12394u);
  const Paper paper = interpret(s, Family::kFx);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  const std::int64_t band = 38 * k216th;
  // Code 64 starts the second band, and its odd row adds one step of 10 units. Code 255 ends in
  // column 1535, at x = 13815, and its row 15 is at y = 3 * 380 + 220 = 1360.
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{1512 * kCol240, 0},
                                          {0, band + k216th},
                                          {(63 * 24 + 23) * kCol240, 3 * band + 22 * k216th}}));
}

// ---- LQ-1500

struct LqCase {
  const char* name;
  // Sent first, since it selects the column step as well as the set the definition goes into.
  Bytes mode;
  std::int64_t pitch;
};

// The same definition is printed in three modes; only the column step may change.
class LqDefine : public ::testing::TestWithParam<LqCase> {};

TEST_P(LqDefine, ColumnsAtTheModesSpacingWithLeftAndRightSpace) {
  const LqCase& c = GetParam();
  // F1: mode, activate, copy ROM, the define commands, then the codes and an end of line.
  const Bytes triplets{0x80, 0x00, 0x01, 0x00, 0xFF, 0x00};
  Bytes s = c.mode;
  // The ROM copy comes before the definition. Sent after it, the copy would overwrite the
  // character.
  s << Bytes{ESC, '%', 1, 0, ESC, ':', 0, 0, 0} << lqDefine(65, 1, 1, triplets) << "AA"
    << Bytes{CR, LF};
  const Paper paper = interpret(s, Family::kLq1500);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  std::set<Dot> want;
  for (int copy = 0; copy < 2; ++copy) {
    // A character advances by its left space, its columns and its right space: 1 + 2 + 1 = 4
    // columns. In letter quality the second one starts at 4 * 6 = 24.
    const std::int64_t x = copy * 4 * c.pitch;
    want.insert({x + c.pitch, 0});
    want.insert({x + c.pitch, 23 * kPin24});
    // The middle byte of a triplet covers pins 8 to 15. The first column uses pins 0 and 23 only,
    // so the columns share no pin.
    for (int pin = 8; pin < 16; ++pin) want.insert({x + 2 * c.pitch, pin * kPin24});
  }
  EXPECT_EQ(dotSet(paper), want);
  // The smaller 24-pin dot, again as wide as its pins are apart.
  EXPECT_EQ(paper.dot_diameter, kPin24);
}

// Letter quality and proportional share the 1/360 inch step; draft columns are three times as
// wide.
INSTANTIATE_TEST_SUITE_P(Modes, LqDefine,
                         ::testing::Values(LqCase{"Draft", {ESC, 'x', 0}, kCol120},
                                           LqCase{"LetterQuality", {ESC, 'x', 1}, kCol360},
                                           LqCase{"Proportional", {ESC, 'p', 1}, kCol360}),
                         CaseName());

TEST(LqDefine, SpacingOverTheModesLimitIsMalformedButSkipped) {
  // Draft allows 12 columns in all: 1 + 11 + 1 is too wide, and the next command still reads.
  Bytes s{ESC, 'x', 0};
  // 33 bytes are 11 columns. The character is refused, but its data is still skipped, or the 0xFF
  // bytes would be taken as text.
  s << lqDefine(65, 1, 1, Bytes(33, 0xFF)) << Bytes{ESC, '%', 1, 0} << "A";
  const Paper paper = interpret(s, Family::kLq1500);
  ASSERT_EQ(paper.errors.size(), 1u) << problems(paper);
  // The mode command takes bytes 0 to 2, so the faulty define starts at offset 3.
  EXPECT_EQ(paper.errors[0].offset, 3u);
  // The download set is selected but has nothing usable for code 65, so the draft ROM shape is
  // printed.
  EXPECT_EQ(dotSet(paper), dotSet(interpret(Bytes{'A'}, Family::kLq1500)));
}

// ---- line spacing and pages

struct FeedCase {
  const char* name;
  Family family;
  Bytes feed;
  // Where the marker is expected: the distance fed from the start of the paper.
  std::int64_t y;
};

// Checks the spacing commands by their effect on the paper, with the unit of each family.
class LineFeeds : public ::testing::TestWithParam<FeedCase> {};

TEST_P(LineFeeds, MoveThePaperByTheSpacing) {
  const FeedCase& c = GetParam();
  Bytes s = c.feed;
  // A single top-pin dot marks the head's line without adding any height of its own.
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, c.y}}));
}

// The same command can differ in unit: ESC A counts 1/72 inch on the FX and 1/60 inch on the
// LQ-1500, so 5 gives 150 or 180 units, and ESC 3 counts 1/216 or 1/180 inch. On the Proprinter
// ESC A only stores a spacing, and a line feed uses the old one until ESC 2 puts it into force.
INSTANTIATE_TEST_SUITE_P(
    Spacing, LineFeeds,
    ::testing::Values(
        FeedCase{"FxDefaultSixth", Family::kFx, {LF}, kSixth},
        FeedCase{"FxEsc3", Family::kFx, {ESC, '3', 36, LF, LF}, 72 * k216th},
        FeedCase{"FxEsc3Zero", Family::kFx, {ESC, '3', 0, LF}, 0},
        FeedCase{"FxEscJ", Family::kFx, {ESC, 'J', 5}, 5 * k216th},
        FeedCase{"FxCarriageReturnOnly", Family::kFx, {CR}, 0},
        FeedCase{"ProprinterEsc3", Family::kProprinter, {ESC, '3', 1, LF}, k216th},
        FeedCase{"LqEsc3", Family::kLq1500, {ESC, '3', 30, LF}, 30 * kPin24},
        FeedCase{"FormFeed", Family::kFx, {'\f'}, 11 * 2160},
        FeedCase{"FxEscA", Family::kFx, {ESC, 'A', 5, LF}, 5 * 30},
        FeedCase{"FxEsc0", Family::kFx, {ESC, '0', LF}, 270},
        FeedCase{"FxEsc1", Family::kFx, {ESC, '1', LF}, 7 * 30},
        FeedCase{"FxEsc2", Family::kFx, {ESC, '0', ESC, '2', LF}, kSixth},
        FeedCase{"FxResetSpacing", Family::kFx, {ESC, '3', 1, ESC, '@', LF}, kSixth},
        FeedCase{"LqEscA", Family::kLq1500, {ESC, 'A', 5, LF}, 5 * 36},
        FeedCase{"LqEscJ", Family::kLq1500, {ESC, 'J', 5}, 5 * kPin24},
        FeedCase{"LqEsc0", Family::kLq1500, {ESC, '0', LF}, 270},
        FeedCase{"ProprinterEscJ", Family::kProprinter, {ESC, 'J', 5}, 5 * k216th},
        FeedCase{"ProprinterEsc0", Family::kProprinter, {ESC, '0', LF}, 270},
        FeedCase{"ProprinterEscAWaitsForEsc2", Family::kProprinter, {ESC, 'A', 5, LF}, kSixth},
        FeedCase{
            "ProprinterEscAThenEsc2", Family::kProprinter, {ESC, 'A', 5, ESC, '2', LF}, 5 * 30}),
    CaseName());

// ---- the head's position

struct MoveCase {
  const char* name;
  Family family;
  // Only commands that move the head along the line; the body expects y to stay 0.
  Bytes moves;
  std::int64_t x;
};

// Shows the head's position by the column that is printed next, since the commands print nothing
// themselves.
class HeadMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(HeadMoves, ToWhereTheNextColumnPrints) {
  const MoveCase& c = GetParam();
  Bytes s = c.moves;
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{c.x, 0}}));
}

INSTANTIATE_TEST_SUITE_P(
    Position, HeadMoves,
    ::testing::Values(
        MoveCase{"FxAbsolute", Family::kFx, {ESC, '$', 30, 0}, 30 * 36},
        MoveCase{"FxAbsoluteHighByte", Family::kFx, {ESC, '$', 0, 1}, 256 * 36},
        MoveCase{"FxRelative", Family::kFx, {ESC, '\\', 10, 0}, 10 * kCol120},
        MoveCase{"FxRelativeBack", Family::kFx, {ESC, '$', 2, 0, ESC, '\\', 0xFF, 0xFF}, 54},
        MoveCase{"FxRelativeStopsAtTheLeftEdge", Family::kFx, {ESC, '\\', 0xF6, 0xFF}, 0},
        MoveCase{"LqAbsolute", Family::kLq1500, {ESC, '$', 30, 0}, 30 * 36},
        MoveCase{"LqRelativeDraft", Family::kLq1500, {ESC, '\\', 10, 0}, 10 * kCol120},
        MoveCase{
            "LqRelativeLetterQuality", Family::kLq1500, {ESC, 'x', 1, ESC, '\\', 10, 0}, 10 * 12},
        MoveCase{
            "LqRelativeProportional", Family::kLq1500, {ESC, 'p', 1, ESC, '\\', 10, 0}, 10 * 12}),
    CaseName());

// ESC C sets the form length, in lines at the spacing of the moment or in inches, with its
// top of form at the present line; a form feed goes to the next top of form.
struct FormCase {
  const char* name;
  Family family;
  Bytes feed;
  // The top of the form that the last form feed reached, measured from the start of the paper.
  std::int64_t y;
  bool warned;  // a length the printer cannot take: ignored, with a warning
};

// The length is stored as a distance, so changing the line spacing afterwards does not change the
// form.
class FormFeeds : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormFeeds, GoToTheNextTopOfForm) {
  const FormCase& c = GetParam();
  Bytes s = c.feed;
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  ASSERT_TRUE(paper.errors.empty()) << problems(paper);
  // A refused length leaves one warning and the old form in force, which the expected y then
  // shows.
  EXPECT_EQ(paper.warnings.size(), c.warned ? 1u : 0u) << problems(paper);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, c.y}}));
}

// Form lengths are whole multiples of this, so a case can be read in inches.
constexpr std::int64_t kInch = 2160;

// ESC 0 with 16 lines is 16 * 270 = 4320 units, 2 inches, and the later ESC 2 leaves that alone.
// From part way down, a form feed goes to 3 inches and not to 3 inches further. 200 lines are too
// many for the FX but fine on the Proprinter, where they give 72000 units. Ten lines at a spacing
// of 0 have no length and are refused.
INSTANTIATE_TEST_SUITE_P(
    Length, FormFeeds,
    ::testing::Values(
        FormCase{"ElevenInchesUnlessSet", Family::kFx, {LF, '\f'}, 11 * kInch, false},
        FormCase{"Inches", Family::kFx, {ESC, 'C', 0, 3, '\f'}, 3 * kInch, false},
        FormCase{
            "EachFormFeedOneForm", Family::kFx, {ESC, 'C', 0, 3, '\f', '\f'}, 6 * kInch, false},
        FormCase{"FromPartWayDown", Family::kFx, {ESC, 'C', 0, 3, LF, '\f'}, 3 * kInch, false},
        FormCase{"LinesAtTheSpacingThen",
                 Family::kFx,
                 {ESC, '0', ESC, 'C', 16, ESC, '2', '\f'},
                 2 * kInch,
                 false},
        FormCase{"TopOfFormAtThePresentLine",
                 Family::kFx,
                 {LF, LF, ESC, 'C', 0, 2, '\f'},
                 2 * kSixth + 2 * kInch,
                 false},
        FormCase{"LqInches", Family::kLq1500, {ESC, 'C', 0, 2, '\f'}, 2 * kInch, false},
        FormCase{"ProprinterInches", Family::kProprinter, {ESC, 'C', 0, 2, '\f'}, 2 * kInch, false},
        FormCase{"ProprinterTakesMoreLines",
                 Family::kProprinter,
                 {ESC, 'C', 200, '\f'},
                 200 * kSixth,
                 false},
        FormCase{"ProprinterTakesMoreInches",
                 Family::kProprinter,
                 {ESC, 'C', 0, 30, '\f'},
                 30 * kInch,
                 false},
        FormCase{"ProprinterTopOfFormHere",
                 Family::kProprinter,
                 {LF, ESC, '4', '\f'},
                 kSixth + 11 * kInch,
                 false},
        FormCase{"FxTooManyLines", Family::kFx, {ESC, 'C', 200, '\f'}, 11 * kInch, true},
        FormCase{"TooManyInches", Family::kFx, {ESC, 'C', 0, 23, '\f'}, 11 * kInch, true},
        FormCase{"NoInches", Family::kProprinter, {ESC, 'C', 0, 0, '\f'}, 11 * kInch, true},
        FormCase{"NoSpacing",
                 Family::kFx,
                 {ESC, '3', 0, ESC, 'C', 10, ESC, '2', '\f'},
                 11 * kInch,
                 true}),
    CaseName());

// The count comes from the lowest dot and not from the place the paper was fed to.
TEST(Pages, CountFollowsTheLastDot) {
  Bytes s = bitImage('L', Bytes{0x80});
  EXPECT_EQ(pageCount(interpret(s, Family::kFx)), 1);
  // Two forms of 11 inches put the second dot at the top of page 3. Page 2 is blank but still
  // counts, as it lies before a printed one.
  s << Bytes{'\f', '\f'} << bitImage('L', Bytes{0x80});
  EXPECT_EQ(pageCount(interpret(s, Family::kFx)), 3);
  s << Bytes{'\f', '\f'};  // feeding blank paper prints no page
  EXPECT_EQ(pageCount(interpret(s, Family::kFx)), 3);
}

// An input of a few hundred bytes must not be able to ask for an endless number of pages. The
// single error shows that reading stops at the limit and does not complain again for each feed
// left.
TEST(Pages, RunawayFeedsStopTheStream) {
  const Paper paper = interpret(Bytes(600, '\f'), Family::kFx);
  ASSERT_EQ(paper.errors.size(), 1u);
  EXPECT_NE(paper.errors[0].text.find("pages"), std::string::npos);
}

// ---- commands it does not act on

struct SkipCase {
  const char* name;
  Family family;
  // The whole command with its parameters; a byte too many or too few here would itself put the
  // marker out of step.
  Bytes command;
};

// A command that is known but not acted on still has a length, and that length is what these cases
// test.
class SkippedCommands : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedCommands, LeaveTheNextCommandInStep) {
  const SkipCase& c = GetParam();
  Bytes s = c.command;
  // If the skip were short, the bytes left over could print as text; if it were long, it would
  // swallow the start of this image. Either way the one dot at the origin would not be the result.
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, c.family);
  EXPECT_TRUE(paper.errors.empty() && paper.warnings.empty()) << problems(paper);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, 0}}));
}

// The lengths come in several kinds: fixed, as for ESC W; up to a zero byte, as for ESC D; and by
// a count, as for ESC ^ on the FX, where 2 columns bring 4 bytes. The Proprinter's ESC ^ takes the
// next byte as a character even when it is an ESC, so that one must not start a command. The head
// does not move for any of them.
INSTANTIATE_TEST_SUITE_P(
    Known, SkippedCommands,
    ::testing::Values(
        SkipCase{"Bold", Family::kFx, {ESC, 'E'}},
        SkipCase{"DoubleWidth", Family::kFx, {ESC, 'W', '1'}},
        SkipCase{"TabStops", Family::kFx, {ESC, 'D', 8, 16, 0}},
        SkipCase{"ProprinterUnderline", Family::kProprinter, {ESC, '-', '1'}},
        SkipCase{"ProprinterTwelvePitch", Family::kProprinter, {ESC, ':'}},
        SkipCase{"ProprinterAllCharacters", Family::kProprinter, {ESC, '\\', 2, 0, 'A', 'B'}},
        SkipCase{"LqTypeface", Family::kLq1500, {ESC, 'k', 1}},
        SkipCase{"FxItalicsOff", Family::kFx, {ESC, '5'}},
        SkipCase{"FxChannelTabStops", Family::kFx, {ESC, 'b', 1, 8, 16, 0}},
        SkipCase{"FxNineDotImage", Family::kFx, {ESC, '^', 0, 2, 0, 1, 2, 3, 4}},
        SkipCase{"LqTabByColumns", Family::kLq1500, {ESC, 'e', 0, 8}},
        SkipCase{"ProprinterAutomaticLineFeed", Family::kProprinter, {ESC, '5', 1}},
        SkipCase{"ProprinterMargins", Family::kProprinter, {ESC, 'X', 1, 80}},
        SkipCase{"ProprinterOneCharacter", Family::kProprinter, {ESC, '^', ESC}}),
    CaseName());

// Warnings are kept one for each kind of command, with the offset where it first came up; the
// second ESC ~ at offset 5 adds none. An unknown command is taken to have no parameters, and the 0
// after ESC 3 prints nothing by itself.
TEST(UnknownCommands, AreReportedOnceEachAndTheRenderGoesOn) {
  Bytes s{ESC, '~', ESC, 3, 0, ESC, '~'};
  s << bitImage('L', Bytes{0x80});
  const Paper paper = interpret(s, Family::kFx);
  EXPECT_TRUE(paper.errors.empty()) << problems(paper);
  ASSERT_EQ(paper.warnings.size(), 2u) << problems(paper);
  EXPECT_EQ(paper.warnings[0].offset, 0u);
  EXPECT_EQ(paper.warnings[1].offset, 2u);
  EXPECT_EQ(dotSet(paper), (std::set<Dot>{{0, 0}}));
}

// ---- malformed and truncated streams

struct BrokenCase {
  const char* name;
  Family family;
  Bytes stream;
  std::size_t dots;     // printed before the fault
  // Only a part is compared, so the end of the message can be worded freely.
  const char* message;  // part of the error text
};

// The faults are of two kinds: data that ends too early, and parameters that make no sense.
class BrokenStreams : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenStreams, RenderWhatCouldBeReadAndSayWhy) {
  const BrokenCase& c = GetParam();
  const Paper paper = interpret(c.stream, c.family);
  // Exactly one error: the rest of the stream must not set off a chain of further ones.
  ASSERT_EQ(paper.errors.size(), 1u) << problems(paper);
  EXPECT_NE(paper.errors[0].text.find(c.message), std::string::npos) << paper.errors[0].text;
  // Counted as strikes, so what was printed before the fault must still be there and nothing may
  // be added.
  EXPECT_EQ(paper.dots.size(), c.dots);
}

// The short image announces 11 columns and brings 5, and those 5 are printed. In LoneEsc the byte
// 0x21 is an exclamation mark, whose own shape has 6 dots, so a change to that shape changes this
// count. The wide mode 39 is known on the LQ-1500 but is an error on the FX.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenStreams,
    ::testing::Values(
        BrokenCase{"ShortBitImage",
                   Family::kFx,
                   {ESC, 'L', 11, 0, 0x80, 0x80, 0x80, 0x80, 0x80},
                   5,
                   "truncated ESC L: 11 columns announced, 5"},
        BrokenCase{"BitImageWithoutCount", Family::kFx, {ESC, 'Z', 1}, 0, "truncated ESC Z"},
        BrokenCase{"LoneEsc", Family::kFx, {0x21, ESC}, 6, "truncated ESC"},
        BrokenCase{"FormLengthWithoutInches", Family::kFx, {ESC, 'C', 0}, 0, "truncated ESC C"},
        BrokenCase{"ShortFxDefine",
                   Family::kFx,
                   {ESC, '&', 0, 65, 65, 139, 1, 2, 3},
                   0,
                   "truncated ESC &"},
        BrokenCase{
            "FxDefineCodesReversed", Family::kFx, {ESC, '&', 0, 66, 65, 139}, 0, "malformed ESC &"},
        BrokenCase{"ShortProprinterDownload",
                   Family::kProprinter,
                   {ESC, '=', 15, 0, 20, 65},
                   0,
                   "truncated ESC ="},
        BrokenCase{"ShortLqColumns",
                   Family::kLq1500,
                   {ESC, '&', 0, 65, 65, 0, 3, 0, 1, 2},
                   0,
                   "truncated ESC &"},
        BrokenCase{"UnknownImageMode", Family::kFx, {ESC, '*', 9, 1, 0, 0xFF}, 0, "unknown mode 9"},
        BrokenCase{"FxHasNoWideImages",
                   Family::kFx,
                   {ESC, '*', 39, 1, 0, 0xFF, 0xFF, 0xFF},
                   0,
                   "unknown mode 39"},
        BrokenCase{"LqUnknownWideMode",
                   Family::kLq1500,
                   {ESC, '*', 34, 1, 0, 0xFF, 0xFF, 0xFF},
                   0,
                   "unknown mode 34"}),
    CaseName());

struct Whole {
  // The stream has to be read as this family; the same bytes mean other things to the others.
  Family family;
  Bytes stream;
};

// A stream of each family as the editors send them.
std::vector<Whole> editorStreams() {
  TwoPassMatrix m{};
  // A pattern shifted by 0, 1 or 2 columns from row to row, so that neighbouring rows differ and a
  // dot from the wrong pass would be noticed.
  for (std::size_t r = 0; r < m.size(); ++r) m[r] = 0x00A5A5A5u >> (r % 3);
  Bytes fx = textChannel(Bytes{ESC, '%', 1, 0, ESC, '6', ESC, ':', 0, 0, 0, ESC, 'I', '1'});
  // Two definitions, one on the top pins and one shifted down, then a line of text, an image and a
  // two-pass character: a cut can fall into any of these.
  fx << fxDefine(65, 139, kPattern) << fxDefine(66, 8, kPattern) << Bytes{CR, LF, 65, 66, CR, LF}
     << bitImage('L', Bytes(22, 0x5A)) << twoPassPrintCurrent(m);
  Bytes pro{ESC, '=', 0, 0, ESC, 'I', 6};
  pro << proprinterDownload(65, 0, kPattern) << "AB" << Bytes{CR, LF};
  Bytes lq{ESC, 'x', 1, ESC, '%', 1, 0};
  lq << lqDefine(65, 2, 3, Bytes(30, 0x99)) << "AZ" << Bytes{CR, LF};
  return {{Family::kFx, fx}, {Family::kProprinter, pro}, {Family::kLq1500, lq}};
}

// Cutting an editor's stream anywhere keeps the dots printed before the cut, in order, and
// nothing else.
TEST(BrokenStreams, EveryPrefixPrintsAPrefixOfTheDots) {
  // Relies on dots being handed over as the stream is read, in the same order each time. The
  // vectors are compared for that reason, and not the sets.
  for (const Whole& w : editorStreams()) {
    const Paper full = interpret(w.stream, w.family);
    ASSERT_TRUE(full.errors.empty()) << problems(full);
    for (std::size_t n = 0; n < w.stream.size(); ++n) {
      // A view of the first n bytes, not a copy; n starts at 0, so the empty stream is included.
      const Paper part = interpret(std::span<const std::uint8_t>(w.stream.data(), n), w.family);
      // Has to come before the comparison below, which reads as many dots of the full list as the
      // partial one has.
      ASSERT_LE(part.dots.size(), full.dots.size()) << n;
      ASSERT_TRUE(std::equal(part.dots.begin(), part.dots.end(), full.dots.begin()))
          << familyName(w.family) << " cut at " << n;
    }
  }
}

// Bytes a few at a time, as a slow pipe gives them.
class Trickle : public ByteSource {
 public:
  // Keeps a reference, so the bytes must outlive the source.
  Trickle(const Bytes& bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    // The smallest of the space offered, the piece size and what is left. It becomes 0 once
    // everything has been given, which is how a source reports its end.
    const std::size_t n = std::min({size, step_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, into);
    at_ += n;
    return n;
  }

 private:
  const Bytes& bytes_;
  std::size_t step_;
  std::size_t at_ = 0;
};

// However the stream arrives, it reads as the whole of it does: the same dots, the same
// problems at the same offsets, the same guess. The cut streams end inside a command.
TEST(StreamsInPieces, ReadAsTheWholeStream) {
  std::vector<Whole> streams = editorStreams();
  // Walks a fresh set of streams, because adding to the vector being walked could move its
  // elements away under the loop.
  for (const Whole& w : editorStreams()) {
    // In the LQ-1500 and Proprinter streams the last four bytes are two letters and the line end,
    // so the fifth takes away the last byte of the download.
    streams.push_back({w.family, Bytes(w.stream.begin(), w.stream.end() - 5)});
  }
  for (const Whole& w : streams) {
    const Paper whole = interpret(w.stream, w.family);
    // With one byte at a time, each command is split at each place it can be; 2, 3 and 7 put the
    // splits in uneven places.
    for (const std::size_t step : {1, 2, 3, 7, 4096}) {
      // Keeps the dots in the order they were printed, so that the comparison includes the order.
      struct Keep : DotSink {
        std::vector<Dot> dots;
        void dot(std::int64_t x, std::int64_t y) override { dots.push_back({x, y}); }
      } keep;
      Trickle source(w.stream, step);
      const Reading reading = interpret(source, w.family, keep);
      const std::string where = std::string(familyName(w.family)) + " of " +
                                std::to_string(w.stream.size()) + " bytes, " +
                                std::to_string(step) + " at a time";
      // Compared as a plain truth value, so a failure prints where it happened and not two long
      // lists of dots.
      EXPECT_TRUE(keep.dots == whole.dots) << where;
      EXPECT_EQ(problems(reading), problems(whole)) << where;
      // The first source has been read to its end, so the guess needs a new one.
      Trickle again(w.stream, step);
      EXPECT_EQ(guessFamily(again).family, guessFamily(w.stream).family) << where;
    }
  }
}

// ---- guessing the printer

struct GuessCase {
  const char* name;
  Bytes stream;
  // The expected answer; the FX is also the one given when nothing in the stream points elsewhere.
  Family family;
};

// Where a stream has no command that names its family, the length of its definitions has to tell
// them apart.
class Guessing : public ::testing::TestWithParam<GuessCase> {};

TEST_P(Guessing, PicksTheFamilyFromTheStream) {
  const GuessCase& c = GetParam();
  const Guess g = guessFamily(c.stream);
  EXPECT_EQ(g.family, c.family) << g.reason;
  // The reason must be filled in for the fallback as well.
  EXPECT_FALSE(g.reason.empty());
}

// The limits are tested from both sides. After 65 line feeds ESC x still counts, after 66 it does
// not. With the look-ahead less 3 bytes in front, the three bytes of ESC x 1 just fit; one more
// space pushes the last of them out. Image data that looks like ESC = or ESC x must be skipped as
// data and not taken as a hint.
INSTANTIATE_TEST_SUITE_P(
    Streams, Guessing,
    ::testing::Values(
        GuessCase{"LqLetterQuality", Bytes{ESC, 'x', 1} << lqDefine(65, 1, 1, Bytes(6, 1)),
                  Family::kLq1500},
        GuessCase{"LqProportional", Bytes{ESC, 'p', 1} << lqDefine(65, 0, 0, Bytes(6, 1)),
                  Family::kLq1500},
        GuessCase{"LqColumnsWithoutModeCommand",
                  lqDefine(65, 1, 1, Bytes(6, 1)) << Bytes{ESC, '%', 1, 0} << "A", Family::kLq1500},
        GuessCase{"LqColumnsThenCodes", lqDefine(65, 0, 0, Bytes(9, 1)) << "AAAA" << Bytes{CR, LF},
                  Family::kLq1500},
        GuessCase{"ProprinterDownload",
                  Bytes{ESC, '=', 0, 0, ESC, 'I', 4} << proprinterDownload(65, 128, kPattern),
                  Family::kProprinter},
        GuessCase{"FxDownload", Bytes{ESC, '%', 1, 0} << fxDefine(65, 139, kPattern), Family::kFx},
        GuessCase{"FxShiftedDefine", fxDefine(65, 11, kPattern) << Bytes{CR, LF}, Family::kFx},
        GuessCase{"ImageDataLookingLikeCommands", bitImage('L', Bytes{ESC, '=', ESC, 'x', 1}),
                  Family::kFx},
        GuessCase{"Empty", Bytes{}, Family::kFx},
        // The guess reads a page of paper at most, or its look-ahead of bytes.
        GuessCase{"LqOnTheSixtySixthLine", Bytes(65, LF) << Bytes{ESC, 'x', 1}, Family::kLq1500},
        GuessCase{"FxOnceAPageOfLinesIsFed", Bytes(66, LF) << Bytes{ESC, 'x', 1}, Family::kFx},
        GuessCase{"FxOnceAFormFeedEndsThePage", Bytes{'\f', ESC, 'x', 1}, Family::kFx},
        GuessCase{"LqAtTheEndOfTheLookAhead", Bytes(kGuessLookAhead - 3, ' ') << Bytes{ESC, 'x', 1},
                  Family::kLq1500},
        GuessCase{"FxPastTheLookAhead", Bytes(kGuessLookAhead - 2, ' ') << Bytes{ESC, 'x', 1},
                  Family::kFx}),
    CaseName());

// A pipe's bytes that have arrived, then nothing yet: a read past them would wait.
class Arrived : public ByteSource {
 public:
  // Holds a reference like Trickle, so the stream has to live as long as the pipe.
  explicit Arrived(const Bytes& bytes) : bytes_(bytes) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    if (given_) {
      // A second read is where a real pipe could block. It is recorded and answered with the end
      // of the stream, so a guess that reads on fails the test and does not hang it.
      waited_ = true;
      return 0;
    }
    given_ = true;
    const std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), n, into);
    return n;
  }
  bool waited() const { return waited_; }

 private:
  const Bytes& bytes_;
  bool given_ = false;
  bool waited_ = false;
};

// The guess must stop at the byte that settles it. In these streams that is the last one: the form
// feed, the line feed that fills the page, or the end of a command that gives the family away.
TEST(Guessing, DecidesWithoutWaitingForMoreOfAPipe) {
  for (const Bytes& stream : {Bytes{'A', '\f'}, Bytes(kGuessLineFeeds, LF),
                              Bytes{ESC, '=', 0} << Bytes{0}, Bytes{ESC, 'x', 1}}) {
    // The temporary streams in the loop's list live until the loop ends, so the reference kept by
    // the pipe stays valid.
    Arrived pipe(stream);
    const Guess g = guessFamily(pipe);
    EXPECT_FALSE(pipe.waited()) << g.reason;
  }
  // What the guess read is handed out again before the rest.
  const Bytes stream = Bytes(kGuessLineFeeds, LF) << "AB";
  // Pieces of 7 do not line up with the end of the page of line feeds, so the guess will usually
  // have taken in some bytes beyond the place where it stopped.
  Trickle pipe(stream, 7);
  ReplayedSource replayed(pipe);
  EXPECT_EQ(guessFamily(replayed).family, Family::kFx);
  // From here on, reads first give back the bytes the guess consumed and then go on with the pipe.
  replayed.replay();
  // The guess may have read at most one piece more than the page it needed, so only that much has
  // to be held.
  EXPECT_LE(replayed.kept(), std::size_t{kGuessLineFeeds + 7});
  // One byte longer than the stream. A byte handed out twice at the end would show, and the loop
  // below has room left after the last real byte, so a read of 0 there means the end and not a
  // full buffer.
  Bytes again(stream.size() + 1);
  std::size_t got = 0;
  while (const std::size_t n = replayed.read(again.data() + got, again.size() - got)) got += n;
  // Cut to what was received, so the comparison checks the length as well as the bytes.
  again.resize(got);
  EXPECT_EQ(again, stream);
}

}  // namespace
}  // namespace printview
