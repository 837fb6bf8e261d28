// The two-pass font file's bytes, without the editor.
#include "twopass/font_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace twopass_test {
namespace {

using twopass::codec::decode;
using twopass::codec::kDataBytes;

// Every byte value, 26 among them, in a pattern that shows a shifted byte.
twopass::codec::Font patterned() {
  twopass::codec::Font font{};
  for (int code = 0; code < 256; ++code) {
    // Neighbouring bytes differ by 1 and the same position in neighbouring records by 7, so a byte
    // written one place or one record off is noticed. For example, font[65][24] is (455 + 24) %
    // 256 = 223.
    for (int i = 0; i < 48; ++i) font[code][i] = static_cast<std::uint8_t>((code * 7 + i) % 256);
  }
  return font;
}

TEST(TwoPassCodec, EncodeWritesEveryRecordInCodeOrderThenTheEndMark) {
  auto font = patterned();
  const std::string file = twopass::codec::encode(font);
  ASSERT_EQ(file.size(), kDataBytes + 1);
  // Record 65 starts at 48 * 65 = 3120, so this is byte 3144 of the file.
  EXPECT_EQ(static_cast<std::uint8_t>(file[48 * 65 + 24]), font[65][24]);
  EXPECT_EQ(file.back(), '\x1a');
  const auto d = decode(file);
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.data_bytes, kDataBytes);
  EXPECT_EQ(d.codesReached(), 256);
  EXPECT_EQ(d.font, font);
}

TEST(TwoPassCodec, AFullSizeFileIsAllDataAndAShortOneEndsAtItsEndMark) {
  const std::string full = twopass::codec::encode(patterned());
  struct Case {
    const char* what;
    std::string file;
    std::size_t data_bytes;
    bool error;
    int codes_reached;
  };
  // The end mark's value as the very last data byte: a decoder that looked for the mark before
  // counting the bytes would lose it.
  std::string full_ending_26 = full.substr(0, kDataBytes);
  full_ending_26.back() = '\x1a';
  // The last column counts the record in which reading stopped, even if none of its bytes arrived:
  // 100 bytes give 100 / 48 + 1 = 3, 96 bytes also give 3, and an empty file gives 1. A full file
  // stays at 256.
  const std::vector<Case> cases = {
      {"without the end mark", full.substr(0, kDataBytes), kDataBytes, false, 256},
      {"a last data byte 26 is data", full_ending_26, kDataBytes, false, 256},
      {"bytes past the data are not read", full + "xyz", kDataBytes, false, 256},
      {"cut short, ending in the end mark", full.substr(0, 100) + "\x1a", 100, true, 3},
      {"cut short without an end mark", full.substr(0, 100), 100, true, 3},
      {"cut short at a record's end", full.substr(0, 96), 96, true, 3},
      {"empty", "", 0, true, 1},
      {"only the end mark", "\x1a", 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = decode(c.file);
    EXPECT_EQ(d.data_bytes, c.data_bytes);
    EXPECT_EQ(d.error, c.error ? std::optional<int>(5) : std::nullopt);
    EXPECT_EQ(d.codesReached(), c.codes_reached);
    for (std::size_t i = 0; i < d.data_bytes; ++i) {
      ASSERT_EQ(d.font[i / 48][i % 48], static_cast<std::uint8_t>(c.file[i])) << i;
    }
    // The first byte that was not read must still be 0. The check is skipped for a full file,
    // where the index would be record 256, past the end of the font.
    if (d.data_bytes < kDataBytes) {
      EXPECT_EQ(d.font[d.data_bytes / 48][d.data_bytes % 48], 0);
    }
  }
}

}  // namespace
}  // namespace twopass_test
