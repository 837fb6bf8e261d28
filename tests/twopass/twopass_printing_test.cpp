/*
 * Queues a print command on the fake PC, runs the editing loop until the keys run out, and
 * compares the bytes that reached the printer with a stream built by hand. One command prints the
 * whole font table in four bands of 64 codes, the other prints the character in the matrix. Both
 * send a first pass of columns, a tiny paper feed, then the second pass, whose dots fall between
 * those of the first. The last test makes the printer fail and checks that the editor still takes
 * commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "twopass_fixture.h"

namespace twopass_test {
namespace {

using namespace pc::keys;

// The explicit length keeps the zero bytes, at which a plain C string would end. ESC 3 sets the
// line feed in fine steps: 0 before the carriage return, then 1, so the line feed moves the paper
// by one step between passes.
const std::string kSeparator{"\x1b\x33\x00\r\x1b\x33\x01\n\x00\x00\x00", 11};
// ESC Z takes its column count low byte first: 0 + 6 * 256 = 1536, which is 64 characters of 24
// columns.
const std::string kBandImage{"\x1b\x5a\x00\x06", 4};
const std::string kBandEnd{"\r\n\x1b\x33\x24\r\n", 7};
// Comes to 3098, so band b starts at byte b * 3098; four bands and the closing CR LF make the
// 12394 bytes expected below.
constexpr std::size_t kBandBytes = 4 + 1536 + 11 + 4 + 1536 + 7;

// The 1536 column bytes of one pass of a band, as the table holds them.
std::string bandPass(const twopass::TwoPassEditor& e, int band, int first_position) {
  // Band 1, for example, covers codes 64 to 127; first_position picks the pass within each record.
  std::string bytes;
  for (int code = 64 * band; code < 64 * band + 64; ++code) {
    for (int j = 0; j < 24; ++j)
      bytes.push_back(static_cast<char>(e.font().at(code, first_position + j)));
  }
  return bytes;
}

TEST_F(TwoPassTest, PrintFontOfAnEmptyTableSendsFourBandsOfBlankColumns) {
  pc().key(f(1));
  run();
  std::string band = kBandImage + std::string(1536, '\0') + kSeparator + kBandImage +
                     std::string(1536, '\0') + kBandEnd;
  EXPECT_EQ(printed().size(), 12394u);
  EXPECT_EQ(printed(), band + band + band + band + "\r\n");
  EXPECT_EQ(prompt(), "");
}

TEST_F(TwoPassTest, PrintFontLaysOutEveryCodeInItsBandAndColumn) {
  // Column bytes 13 and 26 go out as they are, with nothing after them.
  Columns with_cr = patternColumns(5);
  with_cr[0] = 13;
  with_cr[23] = 26;
  putChar(63, with_cr, patternColumns(6));
  putChar(64, patternColumns(7), with_cr);
  putChar(255, patternColumns(8), patternColumns(9));
  putChar(0, patternColumns(10), patternColumns(11));
  pc().key(f(1));
  run();
  const std::string& out = printed();
  ASSERT_EQ(out.size(), 12394u);
  // These bytes are read back from the same table, so the fixed offsets checked afterwards pin the
  // layout independently of bandPass.
  std::string expected;
  for (int b = 0; b < 4; ++b) {
    expected += kBandImage + bandPass(editor(), b, twopass::record::kFirstPass) + kSeparator +
                kBandImage + bandPass(editor(), b, twopass::record::kSecondPass) + kBandEnd;
  }
  EXPECT_EQ(out, expected + "\r\n");
  // Code 63 ends the first band 1512 columns from the margin; code 64 starts the second band.
  EXPECT_EQ(static_cast<unsigned char>(out[4 + 1512]), 13u);
  EXPECT_EQ(static_cast<unsigned char>(out[4 + 1535]), 26u);
  EXPECT_EQ(static_cast<unsigned char>(out[kBandBytes + 4]), patternColumns(7)[0]);
  const std::size_t second_pass_of_band_1 = kBandBytes + 4 + 1536 + 11 + 4;
  EXPECT_EQ(static_cast<unsigned char>(out[second_pass_of_band_1]), 13u);
  EXPECT_EQ(out[second_pass_of_band_1 + 1], static_cast<char>(with_cr[1]));
  EXPECT_EQ(static_cast<unsigned char>(out[3 * kBandBytes + 4 + 1535]), patternColumns(8)[23]);
}

// The 87 bytes of F2 for a matrix, with the column bytes it should pack to.
TEST_F(TwoPassTest, PrintCurrentCharSendsBothPassesOfTheMatrix) {
  struct Case {
    std::string name;
    std::vector<std::pair<int, int>> dots;  // (row, column)
    Columns first;
    Columns second;
  };
  // Even rows go to the first pass and odd rows to the second, top row in the high bit: rows 8, 10
  // and 14 give 8 + 4 + 1 = 13, rows 7, 9 and 13 give 16 + 8 + 2 = 26.
  const std::vector<Case> cases = {
      {"empty", {}, {}, {}},
      {"row 0 of column 0", {{0, 0}}, {128}, {}},
      {"row 15 of column 23", {{15, 23}}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      // Rows 8, 10, 14 give 13 and rows 7, 9, 13 give 26: data, sent without a 10 after them.
      {"bytes 13 and 26",
       {{8, 2}, {10, 2}, {14, 2}, {7, 3}, {9, 3}, {13, 3}},
       {0, 0, 13},
       {0, 0, 0, 26}},
  };
  for (const Case& c : cases) {
    reset();
    for (auto [row, col] : c.dots) editor().matrix().set(row, col, true);
    pc().key(f(2));
    run();
    const std::string image{"\x1b\x5a\x18\x00", 4};
    const std::string expected = std::string{"\x1b\x33\x08\n\x1b\x03\x00", 7} + image +
                                 std::string(c.first.begin(), c.first.end()) + kSeparator + image +
                                 std::string(c.second.begin(), c.second.end()) + kSeparator +
                                 "\r\n";
    EXPECT_EQ(printed().size(), 87u) << c.name;
    EXPECT_EQ(printed(), expected) << c.name;
    EXPECT_EQ(prompt(), "") << c.name;
  }
}

TEST_F(TwoPassTest, PrintCurrentCharReadsTheMatrixNotTheFont) {
  // Slot 0 gets nonzero columns while the matrix stays blank, so font data in the output would
  // show up.
  putChar(0, patternColumns(1), patternColumns(2));
  pc().key(f(2));
  run();
  ASSERT_EQ(printed().size(), 87u);
  // The first pass starts after 7 setup bytes and the 4-byte image header.
  EXPECT_EQ(printed().substr(11, 24), std::string(24, '\0'));
}

TEST_F(TwoPassTest, PrinterFailureStopsTheCommandAndTheEditorGoesOn) {
  struct Case {
    std::uint8_t command;
    std::uint8_t status;
    std::optional<int> fail_with;
    std::string prompt;
  };
  // Status bits are turned into error numbers, 27 or 24, while a fail_with number appears in the
  // message unchanged.
  const std::vector<Case> cases = {
      {f(1), pc::PrinterDevice::kOutOfPaper | pc::PrinterDevice::kIoError, {}, "    ERROR 27"},
      {f(2), pc::PrinterDevice::kTimeout, {}, "    ERROR 24"},
      {f(1), 0, 72, "    ERROR 72"},
      {f(2), 0, 71, "    ERROR 71"},
  };
  for (const Case& c : cases) {
    reset();
    pc().printer_device.status_bits = c.status;
    pc().printer_device.fail_with = c.fail_with;
    pc().key(c.command);
    run();
    EXPECT_EQ(prompt(), c.prompt);
    EXPECT_LT(printed().size(), 87u);
    // The next command runs as usual once the printer is ready.
    pc().printer_device.status_bits = 0;
    pc().printer_device.fail_with.reset();
    // Drops what was sent before the failure, so the count of 87 covers the second command alone.
    pc().printer_device.bytes.clear();
    pc().key(f(2));
    run();
    EXPECT_EQ(printed().size(), 87u);
  }
}

}  // namespace
}  // namespace twopass_test
