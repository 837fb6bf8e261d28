/*
 * Checks that fixed-width integer fields and structs built from them turn into exact bytes and
 * back. Each test appends a field or struct to a string with appendLayout, compares that string
 * with a byte list made by bytesOf, then reads it again with layoutAt at a given offset. The first
 * test covers single fields in both byte orders, including values too wide for them. The second
 * puts several fields in one struct behind a two-byte prefix, so a read from a nonzero offset is
 * covered too.
 */
#include "formats/byte_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string bytesOf(std::vector<int> b) {
  std::string out;
  for (int v : b) out += static_cast<char>(v);
  return out;
}

template <class F>
std::string written(const F& field) {
  std::string out;
  formats::appendLayout(out, field);
  return out;
}

// Each value as each order writes it, and what reads back: a value wider than its field
// keeps its low bytes, as the file can hold no more.
TEST(ByteLayout, FieldsWriteTheirBytesInTheirOrderAndReadThemBack) {
  // `big` lists the bytes most significant first. The little-endian checks index the same list
  // backwards, so a 16-bit row needs two bytes and a 32-bit row four.
  struct Case {
    long long value;
    std::vector<int> big;
    long long back;
  };
  // 0x12345 loses its top digit and reads back as 0x2345; -1 fills both bytes and reads back as
  // 65535, because these fields are unsigned.
  const Case u16[] = {{0, {0, 0}, 0},
                      {0x1234, {0x12, 0x34}, 0x1234},
                      {0xFFFF, {0xFF, 0xFF}, 0xFFFF},
                      {0x12345, {0x23, 0x45}, 0x2345},
                      {-1, {0xFF, 0xFF}, 0xFFFF}};
  for (const Case& c : u16) {
    SCOPED_TRACE(c.value);
    const formats::BeU16 be{c.value};
    const formats::LeU16 le{c.value};
    EXPECT_EQ(written(be), bytesOf(c.big));
    EXPECT_EQ(written(le), bytesOf({c.big[1], c.big[0]}));
    EXPECT_EQ(formats::layoutAt<formats::BeU16>(written(be), 0), c.back);
    EXPECT_EQ(formats::layoutAt<formats::LeU16>(written(le), 0), c.back);
  }
  const Case i16[] = {
      {-2, {0xFF, 0xFE}, -2}, {-32768, {0x80, 0x00}, -32768}, {0x7FFF, {0x7F, 0xFF}, 0x7FFF}};
  for (const Case& c : i16) {
    SCOPED_TRACE(c.value);
    const formats::BeI16 be{c.value};
    EXPECT_EQ(written(be), bytesOf(c.big));
    EXPECT_EQ(formats::layoutAt<formats::BeI16>(written(be), 0), c.back);
  }
  const Case u32[] = {{0x12345678, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
                      {0xB1B0AFBA, {0xB1, 0xB0, 0xAF, 0xBA}, 0xB1B0AFBA},
                      {-1, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF}};
  for (const Case& c : u32) {
    SCOPED_TRACE(c.value);
    const formats::BeU32 be{c.value};
    const formats::LeU32 le{c.value};
    EXPECT_EQ(written(be), bytesOf(c.big));
    EXPECT_EQ(written(le), bytesOf({c.big[3], c.big[2], c.big[1], c.big[0]}));
    EXPECT_EQ(formats::layoutAt<formats::BeU32>(written(be), 0), c.back);
    EXPECT_EQ(formats::layoutAt<formats::LeU32>(written(le), 0), c.back);
  }
  EXPECT_EQ(formats::layoutAt<formats::I8>(written(formats::I8{-128}), 0), -128);
  EXPECT_EQ(written(formats::U8{0x1FF}), bytesOf({0xFF}));
}

// A layout of mixed fields is its fields' bytes one after another, with nothing between
// them, and reads back field by field from wherever it lies.
struct Mixed {
  formats::Bytes<2> magic;
  formats::U8 small;
  formats::LeU32 little;
  formats::BeI16 big;
};
// 2 + 1 + 4 + 2 bytes: padding before the four-byte field would make the sum wrong.
static_assert(sizeof(Mixed) == 9);

TEST(ByteLayout, ALayoutIsItsFieldsInOrderAndReadsBackFromAnywhere) {
  std::string out = "xy";
  formats::appendLayout(
      out, Mixed{.magic = formats::tag("GC"), .small = 7, .little = 0x01020304, .big = -3});
  EXPECT_EQ(out, "xy" + bytesOf({'G', 'C', 7, 4, 3, 2, 1, 0xFF, 0xFD}));
  // `out` is 11 bytes long, so offset 2 leaves exactly the 9 needed and offset 3 only 8. Offset 12
  // lies past the end, where an unsigned size minus offset would wrap to a huge number.
  ASSERT_TRUE(formats::holdsLayout<Mixed>(out, 2));
  EXPECT_FALSE(formats::holdsLayout<Mixed>(out, 3));
  EXPECT_FALSE(formats::holdsLayout<Mixed>(out, out.size() + 1));
  const auto back = formats::layoutAt<Mixed>(out, 2);
  EXPECT_EQ(back.magic, formats::tag("GC"));
  EXPECT_EQ(back.small, 7);
  EXPECT_EQ(back.little, 0x01020304u);
  EXPECT_EQ(back.big, -3);
}

}  // namespace
