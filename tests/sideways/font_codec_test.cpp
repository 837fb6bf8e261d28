// The sideways font file's bytes, without the editor.
#include "sideways/font_codec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sideways_test {
namespace {

using sideways::codec::dataBytes;
using sideways::codec::decode;

// Fills the first cells of each code with values that depend on both indexes, so a swapped or
// shifted cell shows: code 200, column 3 holds 603 mod 256 = 91. Cells past columns stay zero, as
// decode leaves them, which lets whole fonts be compared.
sideways::codec::Font patterned(int columns) {
  sideways::codec::Font font{};
  for (int code = 0; code < 256; ++code) {
    for (int j = 0; j < columns; ++j)
      font[code][j] = static_cast<std::uint8_t>((code * 3 + j) % 256);
  }
  return font;
}

TEST(SidewaysCodec, EachFontTypeWritesItsColumnsAndLoadsBack) {
  for (int columns : {11, 12, 15, 17}) {
    SCOPED_TRACE(columns);
    const auto font = patterned(columns);
    const std::string file = sideways::codec::encode(font, columns);
    ASSERT_EQ(file.size(), dataBytes(columns) + 1);
    // The bytes run code by code: with 11 columns, code 200, column 3 is byte 2203.
    EXPECT_EQ(static_cast<std::uint8_t>(file[columns * 200 + 3]), font[200][3]);
    const auto d = decode(file, columns);
    EXPECT_TRUE(d.whole());
    EXPECT_EQ(d.font, font);
  }
  EXPECT_THROW(sideways::codec::encode({}, 0), std::invalid_argument);
  EXPECT_THROW(decode("", 18), std::invalid_argument);
}

TEST(SidewaysCodec, AFullSizeFileIsAllDataAndAShortOneEndsAtItsEndMark) {
  // The pattern has 26 inside its data, for example at code 8, column 2, so getting 2816 bytes
  // from it as a 15-column file shows that a 26 in the middle does not end the data.
  const std::string tiny = sideways::codec::encode(patterned(11), 11);  // 2816 + 1 bytes
  std::string full_ending_26 = tiny.substr(0, 2816);
  full_ending_26.back() = '\x1a';
  struct Case {
    const char* what;
    std::string file;
    int columns;
    std::size_t data_bytes;
  };
  const std::vector<Case> cases = {
      {"a last data byte 26 is data", full_ending_26, 11, 2816},
      {"a smaller type's file stops before its end mark", tiny, 15, 2816},
      {"a larger type's file is read as far as the data go", tiny, 11, 2816},
      {"a short file without end mark", tiny.substr(0, 40), 12, 40},
      {"a short file ending in 26", tiny.substr(0, 40) + "\x1a", 12, 40},
      {"an empty file", "", 17, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = decode(c.file, c.columns);
    EXPECT_EQ(d.data_bytes, c.data_bytes);
    EXPECT_EQ(d.whole(), c.data_bytes == dataBytes(c.columns));
    for (std::size_t i = 0; i < d.data_bytes; ++i) {
      const auto per = static_cast<std::size_t>(c.columns);
      ASSERT_EQ(d.font[i / per][i % per], static_cast<std::uint8_t>(c.file[i])) << i;
    }
  }
  // TINY under NORMAL: codes 0 to 186 whole, code 187 up to its 11th column.
  const auto d = decode(tiny, 15);
  // Byte 2815 is 187 * 15 + 10. The end mark would have been the next cell, and the zero there
  // shows that it was not kept as data.
  EXPECT_EQ(d.font[187][10], static_cast<std::uint8_t>(tiny[2815]));
  EXPECT_EQ(d.font[187][11], 0);
}

}  // namespace
}  // namespace sideways_test
