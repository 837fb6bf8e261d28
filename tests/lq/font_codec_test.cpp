// The LQ font file's bytes, without the editor.
#include "lq/font_codec.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace lq_test {
namespace {

using lq::codec::Character;
using lq::codec::decode;
using Bytes = std::vector<int>;

// Joins the lists into one string; values above 127 become the char with the same eight bits.
std::string bytes(std::initializer_list<Bytes> parts) {
  std::string s;
  for (const Bytes& p : parts) {
    for (int b : p) s.push_back(static_cast<char>(b));
  }
  return s;
}
// Each column takes three bytes, so a width of 2 goes with six values in cols. Values left out
// keep what the empty braces gave them.
Character character(int code, int left, int width, int right, std::initializer_list<int> cols) {
  Character c{code, left, width, right, {}};
  std::size_t k = 0;
  for (int b : cols) c.columns[k++] = static_cast<std::uint8_t>(b);
  return c;
}

TEST(LqCodec, TheFileIsTheModeTheChosenSettingsAndTheDefineCommands) {
  const std::vector<Character> font = {character(65, 1, 2, 1, {1, 2, 3, 4, 5, 6})};
  struct Case {
    lq::codec::Settings settings;
    Bytes head;
  };
  // The type picks the first three bytes, and each flag that is set adds its own sequence behind
  // them, the second flag's before the third's.
  const std::vector<Case> cases = {
      {{lq::FontType::kLetterQuality, false, false}, {27, 120, 1}},
      {{lq::FontType::kDraft, true, false}, {27, 120, 0, 27, 37, 1, 0}},
      {{lq::FontType::kProportional, true, true}, {27, 112, 1, 27, 37, 1, 0, 27, 58, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.head));
    const std::string file = lq::codec::encode(font, c.settings);
    // After the head comes one define command: 27 38 0, the code twice, left 1, width 2, right 1,
    // the six column bytes, and then the end mark 26.
    EXPECT_EQ(file, bytes({c.head, {27, 38, 0, 65, 65, 1, 2, 1, 1, 2, 3, 4, 5, 6, 26}}));
    const auto d = decode(file);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.characters, font);
  }
}

TEST(LqCodec, WhatIsSavedLoadsBackAsTheSameFont) {
  std::vector<Character> font;
  // Fills the font to its limit of 128 with even codes from 0 to 254 and widths from 0 to 37, the
  // widest that is accepted.
  for (int i = 0; i < 128; ++i) {
    Character c{(i * 2) % 256, i % 5, i % 38, 26, {}};
    for (int k = 0; k < 3 * c.width; ++k) c.columns[k] = static_cast<std::uint8_t>((i + k) % 256);
    // Places a 26 among the data, as the right space of 26 also does, so a decoder that stopped at
    // the first 26 would fail here.
    if (c.width > 0) c.columns[0] = 26;
    font.push_back(c);
  }
  const auto d = decode(lq::codec::encode(font, {}));
  EXPECT_FALSE(d.error);
  ASSERT_EQ(d.characters.size(), font.size());
  for (std::size_t i = 0; i < font.size(); ++i) ASSERT_EQ(d.characters[i], font[i]) << i;
}

TEST(LqCodec, OnlyALastByte26IsTheEndMarkAndReadErrorsKeepWhatWasRead) {
  // Width 1 calls for three column bytes. After 7 8 26 the closing 26 is taken as the end mark, so
  // the third byte is missing: error 5, with 7 and 8 kept. Where a command breaks off at its
  // codes, the character stays with what was read so far, but one that is too wide is left out.
  const Bytes head = {27, 38, 0, 65, 65, 0, 1, 0};
  struct Case {
    const char* what;
    std::string file;
    std::optional<int> error;
    std::vector<Character> characters;
  };
  const std::vector<Case> cases = {
      {"a last column 26 cut short by the end mark",
       bytes({head, {7, 8, 26}}),
       5,
       {character(65, 0, 1, 0, {7, 8})}},
      {"a 26 among the columns",
       bytes({head, {26, 8, 9}, {26}}),
       std::nullopt,
       {character(65, 0, 1, 0, {26, 8, 9})}},
      {"a right space 26 of a width 0 command",
       bytes({{27, 38, 0, 65, 65, 0, 0, 26}, {26}}),
       std::nullopt,
       {character(65, 0, 0, 26, {})}},
      {"no end mark",
       bytes({{13, 10}, head, {7, 8, 9}, {13, 10}}),
       std::nullopt,
       {character(65, 0, 1, 0, {7, 8, 9})}},
      {"not zero after 27 38", bytes({{27, 38, 1}, {26}}), 2, {character(0, 0, 0, 0, {})}},
      {"codes differ", bytes({{27, 38, 0, 65, 66}, {26}}), 3, {character(65, 0, 0, 0, {})}},
      {"too wide, left out",
       bytes({head, {1, 2, 3}, {27, 38, 0, 66, 66, 0, 38, 0}}),
       1,
       {character(65, 0, 1, 0, {1, 2, 3})}},
      {"other escapes passed over",
       bytes({{27, 120, 1, 27, 27, 27, 37, 1, 0}, head, {1, 2, 3}}),
       std::nullopt,
       {character(65, 0, 1, 0, {1, 2, 3})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = decode(c.file);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.characters, c.characters);
  }
  // The same cut-short bytes as the start of a longer file keep their 26.
  const auto d = decode(bytes({head, {7, 8, 26}}), false);
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.characters, std::vector<Character>{character(65, 0, 1, 0, {7, 8, 26})});
}

TEST(LqCodec, TheHundredTwentyNinthCharacterFillsTheFont) {
  std::string file;
  // Each command is eight bytes long with no columns, and all use code 33, so repeated codes count
  // as separate characters.
  for (int i = 0; i < 129; ++i) file += bytes({{27, 38, 0, 33, 33, 0, 0, 0}});
  const auto d = decode(file);
  EXPECT_EQ(d.error, 4);
  // The character that raises the error is still kept, so the list holds one more than a full
  // font.
  EXPECT_EQ(d.characters.size(), 129U);
  // The first 1024 bytes are exactly 128 whole commands, which still fit.
  EXPECT_FALSE(decode(file.substr(0, 128 * 8)).error);
}

}  // namespace
}  // namespace lq_test
