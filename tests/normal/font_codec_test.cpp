// The printer-format font file's bytes, without the editor.
#include "normal/font_codec.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace normal_test {
namespace {

using normal::codec::Character;
using normal::codec::decode;
using Bytes = std::vector<int>;

std::string bytes(std::initializer_list<Bytes> parts) {
  std::string s;
  for (const Bytes& p : parts) {
    for (int b : p) s.push_back(static_cast<char>(b));
  }
  return s;
}
Bytes toBytes(const std::string& s) {
  Bytes b;
  // The step through unsigned char matters where char is signed: a byte such as 133 would
  // otherwise come back as -123 and match no expected number.
  for (char c : s) b.push_back(static_cast<unsigned char>(c));
  return b;
}
// A shorter column list is filled up with zeros, so {1, 2, 3, 4, 5} means five columns and six
// blank ones.
Character character(int code, int attribute, std::array<std::uint8_t, 11> columns) {
  return Character{code, attribute, columns};
}

// All values differ and none is zero, so a column dropped, moved or blanked shows in the
// comparison.
const std::array<std::uint8_t, 11> kFull = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

TEST(NormalCodec, FxCommandsCarryElevenColumnsWithThoseRightOfTheWidthZero) {
  // 133 is 128 + 5, so five columns go out and the other six become zero, while 11 keeps all
  // eleven. The default settings in the second check put four escapes before the end mark.
  const std::vector<Character> font = {character(66, 128 + 5, kFull), character(67, 11, kFull)};
  EXPECT_EQ(toBytes(normal::codec::encodeFx(font, normal::codec::kNoFxSettings)),
            toBytes(bytes({{27, 38, 0, 66, 66, 133, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0},
                           {27, 38, 0, 67, 67, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                           {26}})));
  // Every setting chosen, in the order of the questions.
  EXPECT_EQ(toBytes(normal::codec::encodeFx({}, {})),
            toBytes(bytes({{27, 37, 1, 0, 27, 54, 27, 58, 0, 0, 0, 27, 73, 49, 26}})));
}

TEST(NormalCodec, ProprinterMarksADescenderWith129AndLeavesOutOtherCodes) {
  // Codes 32 and 127 lie just outside the range written, so two of the four characters go out. Of
  // the attribute only the shift is carried: 139 becomes 0 and 11 becomes 129.
  const std::vector<Character> font = {character(32, 139, kFull), character(65, 139, kFull),
                                       character(66, 11, kFull), character(127, 139, kFull)};
  const std::string file =
      normal::codec::encodeProprinter(font, {true, normal::codec::ProprinterMode::kDraft});
  EXPECT_EQ(toBytes(file), toBytes(bytes({{27, 61, 0, 0, 27, 73, 4},
                                          {27, 61, 15, 0, 20, 65, 0, 0},
                                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                          {27, 61, 15, 0, 20, 66, 129, 0},
                                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                          {26}})));
  // Loaded back, each keeps its shift flag.
  const auto d = decode(file);
  EXPECT_FALSE(d.error);
  ASSERT_EQ(d.characters.size(), 2U);
  EXPECT_EQ(d.characters[0], character(65, 139, kFull));
  EXPECT_EQ(d.characters[1], character(66, 11, kFull));
}

TEST(NormalCodec, ProprinterAttributeZeroIsTheTopWiresAndAnyOtherAShiftedCharacter) {
  for (const auto& [a, attribute] :
       std::vector<std::pair<int, int>>{{0, 139}, {1, 11}, {128, 11}, {129, 11}}) {
    SCOPED_TRACE(a);
    // Only zero or not zero counts: 0 gives 128 + 11 = 139, while 1, 128 and 129 all give 11.
    const auto d = decode(bytes({{27, 61, 15, 0, 20, 70, a, 0}, Bytes(11, 9), {26}}));
    ASSERT_EQ(d.characters.size(), 1U);
    EXPECT_EQ(d.characters[0].attribute, attribute);
  }
}

TEST(NormalCodec, NarrowFxCommandsLoadAlikeInBothLayoutsAndTheNextOneIsDefined) {
  // Width 5 then width 11: once with 5 column bytes, once with 11 (the last six 0).
  const Bytes narrow = {27, 38, 0, 66, 66, 133, 1, 2, 3, 4, 5};
  const Bytes wide = {27, 38, 0, 67, 67, 139, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  const std::vector<Character> expected = {character(66, 133, {1, 2, 3, 4, 5}),
                                           character(67, 139, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9})};
  // The attribute 133 promises five columns but does not tell which layout follows. Reading eleven
  // regardless would swallow six more bytes in the first file, which is exactly the header of the
  // next command, and character 67 would be lost. So the six bytes after the width count as
  // columns only when they are zeros.
  for (const std::string& file :
       {bytes({narrow, wide, {26}}), bytes({narrow, Bytes(6, 0), wide, {26}}),
        // Zeros beyond the 11 columns are bytes between commands.
        bytes({narrow, Bytes(9, 0), wide, {26}}),
        // A non-zero byte after the width is scanned as usual.
        bytes({narrow, {0, 0, 7}, wide, {26}})}) {
    SCOPED_TRACE(::testing::PrintToString(toBytes(file)));
    const auto d = decode(file);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.characters, expected);
  }
}

TEST(NormalCodec, WhatIsSavedLoadsBackAsTheSameFont) {
  std::vector<Character> font;
  for (int code = 0; code < 256; code += 15) {
    // Codes 26 and 27, and column bytes 26 and 27, are data like any other.
    std::array<std::uint8_t, 11> cols{};
    for (int j = 0; j < 11; ++j) cols[j] = static_cast<std::uint8_t>((code + j * 13) % 256);
    cols[0] = 26;
    // Widths run from 5 to 11, and odd codes get the 128: code 15 has width 5 + 1 = 6 and
    // attribute 134.
    const int width = 5 + code % 7;
    const int attribute = (code % 2 ? 128 : 0) + width;
    for (int j = width; j < 11; ++j) cols[j] = 0;  // the file holds only the width
    font.push_back(character(code, attribute, cols));
  }
  // These columns contain 27, 38, 0, which is how a command starts, and end in 26, right before
  // the end mark. They survive only if columns are read by count and not searched for markers.
  font.push_back(character(26, 139, {27, 26, 27, 38, 0, 26, 26, 26, 26, 26, 26}));
  const auto d = decode(normal::codec::encodeFx(font, {}));
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.characters, font);
}

TEST(NormalCodec, OnlyALastByte26IsTheEndMark) {
  const Bytes head = {27, 38, 0, 65, 65, 139};
  struct Case {
    const char* what;
    std::string file;
    // True when the bytes reach to the end of the file. A last 26 is then the end mark, which
    // leaves the first case ten columns and error 5. When false, the same 26 is the eleventh
    // column and there is no error.
    bool whole;
    std::optional<int> error;
    std::vector<Character> characters;
  };
  const std::vector<Case> cases = {
      {"a last column 26 cut short by the end mark",
       bytes({head, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26}}),
       true,
       5,
       {character(65, 139, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}},
      {"the same bytes as the start of a longer file",
       bytes({head, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26}}),
       false,
       std::nullopt,
       {character(65, 139, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26})}},
      {"a 26 among the columns",
       bytes({head, {26, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {26}}),
       true,
       std::nullopt,
       {character(65, 139, {26, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})}},
      {"26s between commands are passed over",
       bytes({{26, 26}, head, Bytes(11, 1), {26, 26, 26}}),
       true,
       std::nullopt,
       {character(65, 139, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})}},
      {"no end mark at all",
       bytes({head, Bytes(11, 1)}),
       true,
       std::nullopt,
       {character(65, 139, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})}},
      {"an empty file", "", true, std::nullopt, {}},
      {"only the end mark", bytes({{26}}), true, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = decode(c.file, c.whole);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.characters, c.characters);
  }
}

TEST(NormalCodec, ReadErrorsKeepTheCharactersReadSoFar) {
  const Bytes good = {27, 38, 0, 65, 65, 139, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const Character a = character(65, 139, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  struct Case {
    // Follows one good character, which must be kept. A failing 27, 38 command still leaves a
    // character with what was read so far: codes 66 and 67 differ, so code 66 stays and the
    // attribute is 0. A 27, 61 command that fails before its code leaves none.
    Bytes bad;
    // 0 is an error number like the others, distinct from an optional without a value. 5 means
    // that the file ended inside a command; 16 and 21 are the unexpected bytes themselves.
    int error;
    std::vector<Character> characters;
  };
  const std::vector<Case> cases = {
      {{27, 38, 0, 66, 66, 140}, 1, {a, character(66, 140, {})}},
      {{27, 38, 1, 66, 66}, 2, {a, character(0, 0, {})}},
      {{27, 38, 0, 66, 67, 139}, 3, {a, character(66, 0, {})}},
      {{27, 38, 0, 66, 66, 139, 7, 7}, 5, {a, character(66, 139, {7, 7})}},
      {{27, 38}, 5, {a, character(0, 0, {})}},
      {{27, 61, 15, 0, 20, 66, 0, 0, 7}, 5, {a, character(66, 139, {7})}},
      {{27, 61, 0, 5}, 0, {a}},
      {{27, 61, 16}, 16, {a}},
      {{27, 61, 15, 1}, 1, {a}},
      {{27, 61, 15, 0, 21}, 21, {a}},
      {{27, 61, 15}, 5, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bad));
    const auto d = decode(bytes({good, c.bad, {26}}));
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.characters, c.characters);
  }
}

TEST(NormalCodec, TheClearSettingAndOtherEscapesArePassedOver) {
  // 27, 61, 0, 0 passes here, although 27, 61, 0, 5 is an error. The run of 27s must not hide the
  // character command that comes later.
  const auto d = decode(bytes({{27, 61, 0, 0, 27, 73, 4, 27, 27, 27, 37, 1, 0},
                               {27, 61, 15, 0, 20, 65, 0, 0},
                               Bytes(11, 3),
                               {26}}));
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.characters,
            std::vector<Character>{character(65, 139, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3})});
}

TEST(NormalCodec, TheTwoHundredFiftySeventhCharacterFillsTheFont) {
  std::string file;
  // Codes start again after 255, so the 257th character has code 0 a second time: loading keeps
  // duplicates and ends with error 4, leaving the last three of the 260 out.
  for (int i = 0; i < 260; ++i) file += bytes({{27, 38, 0, i % 256, i % 256, 139}, Bytes(11, 0)});
  const auto d = decode(file);
  EXPECT_EQ(d.error, 4);
  ASSERT_EQ(d.characters.size(), 257U);
  EXPECT_EQ(d.characters.back().code, 0);
}

}  // namespace
}  // namespace normal_test
