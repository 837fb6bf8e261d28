/*
 * Checks the mapping from PC character codes to Unicode and to plain ASCII, and the way back from
 * a typed character to its code. Chosen pairs are compared by hand, then codes 1 to 255 are tested
 * for what a grid of terminal cells needs and for a lossless round trip.
 */
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cwchar>
#include <set>

namespace term {
namespace {

// The code is an int so that a failure trace prints a number and not a character.
struct GlyphCase {
  int code;
  char32_t unicode;
  char ascii;
};

TEST(Cp437, KnownGlyphs) {
  const GlyphCase cases[] = {
      {0, U' ', ' '},        {32, U' ', ' '},       {65, U'A', 'A'},       {126, U'~', '~'},
      {1, U'\u263A', 'o'},   {3, U'\u2665', '*'},   {24, U'\u2191', '^'},  {25, U'\u2193', 'v'},
      {26, U'\u2192', '>'},  {27, U'\u2190', '<'},  {127, U'\u2302', '^'}, {128, U'\u00C7', 'C'},
      {130, U'\u00E9', 'e'}, {176, U'\u2591', '#'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'},
      {196, U'\u2500', '-'}, {205, U'\u2550', '='}, {197, U'\u253C', '+'}, {218, U'\u250C', '+'},
      {219, U'\u2588', '#'}, {224, U'\u03B1', 'a'}, {227, U'\u03C0', 'p'}, {249, U'\u2219', '.'},
      {250, U'\u00B7', '.'}, {254, U'\u25A0', '#'}, {255, U'\u00A0', ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(cp437ToUnicode(code), c.unicode);
    EXPECT_EQ(cp437ToAscii(code), c.ascii);
  }
}

TEST(Cp437, EveryCodeHasItsOwnSingleWidthGlyph) {
  // wcwidth depends on the locale and rejects characters beyond ASCII in the plain C one.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(code));
    // One glyph per code (32 and 0 share the blank), one terminal column each.
    if (code != 32) {
      EXPECT_TRUE(seen.insert(u).second);
    }
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(u)), 1);
    EXPECT_TRUE(
        std::isprint(static_cast<unsigned char>(cp437ToAscii(static_cast<std::uint8_t>(code)))));
  }
  // The locale belongs to the whole process, so later tests get the default back.
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedCharactersMapBackToTheirCodes) {
  // Code 0 is left out because it shares the blank with 32, and a blank maps back to 32.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(c)), c);
  }
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not a PC character
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
}

}  // namespace
}  // namespace term
