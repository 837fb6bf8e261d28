/*
 * Pins the layout of font files through the editor's save key F5 and load key F3: the table's
 * slots in code order, as many per code as the font type has columns, with one closing byte 26
 * added on saving. A test queues the reply to the file name prompt before it sends the command
 * key, because the prompt reads from keys already waiting. Tests built on editor() look straight
 * at the table, while those built on startUp() and run() go through the whole program, its error
 * messages included.
 */
#include <gtest/gtest.h>

#include <string>

#include "sideways_fixture.h"

namespace sideways_test {
namespace {

using namespace pc::keys;

std::string withEnd(std::string data) {
  return data + '\x1a';
}

// Data bytes 1-251 in turn, so every position differs from its neighbours and some are 26.
std::string countingData(std::size_t size) {
  // 251 is prime, so the pattern never falls in step with 11 or 15 slots per code, and a load that
  // is off by whole codes shows up. Position 25 holds the first 26.
  std::string data;
  for (std::size_t p = 0; p < size; ++p) data.push_back(static_cast<char>(p % 251 + 1));
  return data;
}

TEST_F(SidewaysTest, SaveFontRightAfterStartUpWritesZerosAndTheEndByte) {
  struct Case {
    int type;
    std::size_t size;
  };
  // Each size is 256 codes times the type's columns, plus the end byte: type 1 has 11 columns, so
  // 256 * 11 + 1 = 2817.
  for (const Case& c : {Case{1, 2817}, Case{2, 3073}, Case{3, 3073}, Case{4, 3841}, Case{5, 3841},
                        Case{6, 4353}, Case{7, 4353}}) {
    reset();
    startUp(c.type).key(f(5)).line("EMPTY.FNT");
    run();
    EXPECT_EQ(pc().fs.files["EMPTY.FNT"], withEnd(std::string(c.size - 1, '\0'))) << c.type;
    EXPECT_EQ(pc().row(25), "");
  }
}

TEST_F(SidewaysTest, SaveFontWritesCodesInOrderWithTheirColumns) {
  auto e = editor(3);
  fill(*e, 0);
  e->table().at(1, 0) = 2;
  e->table().at(1, 11) = 4;
  e->table().at(255, 11) = 6;
  e->table().at(2, 12) = 8;  // beyond SMALL's 12 columns: not saved
  pc().line("A:ORDER.FNT");
  command(*e, f(5));
  const std::string& file = pc().fs.files["A:ORDER.FNT"];
  ASSERT_EQ(file.size(), 3073u);
  std::string expected(3072, '\0');
  // A slot's place in the file is code * 12 + column: code 1 starts at 12 and ends at 23, and code
  // 255 ends at 3071.
  expected[12] = 2;
  expected[23] = 4;
  expected[3071] = 6;
  EXPECT_EQ(file, withEnd(expected));
}

// Every byte value survives, 26 included, up to the very last data byte.
TEST_F(SidewaysTest, SaveAndLoadRoundTripWithBytes26) {
  auto e = editor(6);
  for (int c = 0; c < 256; ++c) {
    for (int j = 0; j < 17; ++j)
      e->table().at(c, j) = static_cast<std::int16_t>((c * 17 + j) % 256);
  }
  e->table().at(0, 0) = 26;
  // This is offset 255 * 17 + 16 = 4351, right before the end byte. The file closes with two 26s,
  // and only the second may be dropped.
  e->table().at(255, 16) = 26;
  // A copy, because the table itself is wiped before the load has to bring it back.
  const sideways::SidewaysTable saved = e->table();
  pc().line("ROUND.FNT");
  command(*e, f(5));
  fill(*e, 0);
  pc().line("ROUND.FNT");
  command(*e, f(3));
  for (int c = 0; c < 256; ++c) {
    for (int j = 0; j < 17; ++j) ASSERT_EQ(e->table().at(c, j), saved.at(c, j)) << c << "," << j;
  }
}

// Loading deals the bytes out by the current type's column count, whichever type saved them. Slots
// that the data does not reach keep their old value, here 99.
TEST_F(SidewaysTest, AFileOfAnotherTypeLandsShifted) {
  // A TINY file under NORMAL: 2816 data bytes fill codes 0-186 and slots 0-10 of code 187.
  {
    auto e = editor(4);
    fill(*e, 99);
    const std::string data = countingData(2816);
    pc().fs.files["TINY.FNT"] = withEnd(data);
    pc().line("TINY.FNT");
    command(*e, f(3));
    for (int c = 0; c < 256; ++c) {
      for (int j = 0; j < 17; ++j) {
        const std::size_t p = static_cast<std::size_t>(c * 15 + j);
        // The cast keeps bytes above 127 positive where char is signed, since the table holds 0 to
        // 255. The test of j comes first because p is a file position only for the 15 columns in
        // use.
        const int expected = j < 15 && p < data.size() ? static_cast<std::uint8_t>(data[p]) : 99;
        ASSERT_EQ(e->table().at(c, j), expected) << c << "," << j;
      }
    }
    EXPECT_EQ(e->table().at(187, 10), static_cast<std::uint8_t>(data[2815]));
    EXPECT_EQ(e->table().at(187, 11), 99);  // where the closing 26 would have gone
  }
  // A VERY LARGE file under TINY: its first 2816 data bytes, 11 to a code.
  {
    // The first block's editor has ended with its scope, so none outlives the PC it was built on.
    reset();
    auto e = editor(1);
    fill(*e, 99);
    const std::string data = countingData(4352);
    pc().fs.files["BIG.FNT"] = withEnd(data);
    pc().line("BIG.FNT");
    command(*e, f(3));
    for (int c = 0; c < 256; ++c) {
      for (int j = 0; j < 17; ++j) {
        const int expected =
            j < 11 ? static_cast<std::uint8_t>(data[static_cast<std::size_t>(c * 11 + j)]) : 99;
        ASSERT_EQ(e->table().at(c, j), expected) << c << "," << j;
      }
    }
  }
}

TEST_F(SidewaysTest, AShortOrEmptyFileLoadsWhatItHas) {
  struct Case {
    const char* name;
    std::string contents;
    int loaded;  // data bytes taken
  };
  // A 26 ends the data only in last place. In "three bytes" the one at position 1 is data and
  // fills slot 1, so three slots change.
  const Case cases[] = {
      {"empty", "", 0},
      {"only the end byte", "\x1a", 0},
      {"three bytes", withEnd("\x02\x1a\x04"), 3},
      {"no end byte", "\x02\x04", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    auto e = editor(5);
    fill(*e, 99);
    pc().fs.files["SHORT.FNT"] = c.contents;
    pc().line("SHORT.FNT");
    command(*e, f(3));
    for (int j = 0; j < 17; ++j) {
      const int expected = j < c.loaded ? static_cast<std::uint8_t>(c.contents[j]) : 99;
      EXPECT_EQ(e->table().at(0, j), expected) << j;
    }
    EXPECT_EQ(e->table().at(1, 0), 99);
    EXPECT_FALSE(pc().files.isOpen(1));
  }
}

// A file of the type's full data size holds nothing but data, a last byte 26 included; a
// shorter one ending in 26 ends with its end mark.
TEST_F(SidewaysTest, OnlyAShortFilesLast26IsTheEndMark) {
  auto e = editor(1);
  fill(*e, 99);
  std::string data = countingData(2816);
  // With no end byte added, the file is exactly 256 * 11 = 2816 bytes, and this 26 belongs to code
  // 255, column 10.
  data.back() = '\x1a';
  pc().fs.files["FULL.FNT"] = data;
  pc().line("FULL.FNT");
  command(*e, f(3));
  EXPECT_EQ(e->table().at(255, 10), 26);

  fill(*e, 99);
  // These 37 data bytes fill codes 0-2 and slots 0-3 of code 3. The closing 26 is at offset 37,
  // which would be slot 4 if it were taken for data.
  pc().fs.files["SHORT.FNT"] = data.substr(0, 11 * 3 + 4) + '\x1a';
  pc().line("SHORT.FNT");
  command(*e, f(3));
  EXPECT_EQ(e->table().at(3, 3), static_cast<std::uint8_t>(data[36]));
  EXPECT_EQ(e->table().at(3, 4), 99);
  EXPECT_EQ(pc().row(25), "");
}

TEST_F(SidewaysTest, LoadFontLeavesTheMatrixUntilACharacterIsLoaded) {
  auto e = editor(1);
  e->handleKey(kInsert);
  pc().fs.files["F.FNT"] = withEnd(std::string("\x10") + std::string(2815, '\0'));
  pc().line("F.FNT");
  command(*e, f(3));
  // The load changed only the table, so the dot set by hand is still on the screen.
  EXPECT_EQ(pc().row(5).substr(48), "*..........");
  EXPECT_EQ(pc().row(25), "");
  pc().line("0");
  command(*e, f(4));
  // 16 is row 3 of column 0.
  EXPECT_EQ(pc().row(5).substr(48), "...........");
  // Matrix row 0 is screen row 5, so row 3 appears on row 8.
  EXPECT_EQ(pc().row(8).substr(48), "*..........");
  EXPECT_EQ(pc().row(25), "CURRENT CHARACTER VALUE IS  0");
}

TEST_F(SidewaysTest, FileErrorsGoToTheHandler) {
  struct Case {
    const char* name;
    std::uint8_t key;
    std::string reply;
    std::string message;  // after the prompt and the reply
  };
  const Case cases[] = {
      {"missing file", f(3), "NONE.FNT", "   FILE NOT FOUND   ERROR  53 "},
      {"disk full", f(5), "FULL.FNT", "   ERROR  61 "},
      {"empty name", f(5), "", "   ERROR  5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    // Too little for the 2817 bytes of a type 1 font, so the save fails partway; the other two
    // cases fail before space matters.
    pc().fs.disk_free = 100;
    startUp(1).key(c.key).line(c.reply);
    run();
    const std::string prompt = c.key == f(3) ? "FILE NAME FOR LOAD?" : "FILE NAME FOR SAVE?";
    const std::string expected = prompt + c.reply + c.message;
    // The messages end in a blank, so the full row text is cut to the expected length and compared
    // with it.
    EXPECT_EQ(pc().screen.rowText(25).substr(0, expected.size()), expected);
    // A save that fails must not leave a partial file behind.
    EXPECT_EQ(pc().fs.files.count("FULL.FNT"), 0u);
    EXPECT_FALSE(pc().files.isOpen(1));
  }
}

// A backslash at the start of the reply cancels the command, even when a name follows it.
TEST_F(SidewaysTest, CancelledFileCommandsTouchNoFile) {
  auto e = editor(1);
  pc().line("\\");
  command(*e, f(5));
  pc().line("\\NAME");
  command(*e, f(3));
  EXPECT_TRUE(pc().fs.files.empty());
  EXPECT_EQ(pc().row(25), "");
}

}  // namespace
}  // namespace sideways_test
