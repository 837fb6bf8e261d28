/*
 * Checks the exact bytes that reach the printer from F1, which sends the whole font table, and F2,
 * which sends only the matrix on the screen. Both frame their data alike: 27, 76, the number of
 * column bytes as low and high byte, the column bytes themselves, then CR LF. The fake printer
 * gathers everything it receives, so a test that prints twice has to clear it in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "sideways_fixture.h"

namespace sideways_test {
namespace {

using namespace pc::keys;

// Built value by value because a string made from a literal would stop at the first 0, and zeros
// are common in this data.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST_F(SidewaysTest, PrintFontSendsEightBandsOfThirtyTwoCodes) {
  struct Case {
    int type;
    int columns;
    int low, high;
  };
  // low + 256 * high is the byte count of one band, 32 * columns: 11 columns give 352 = 96 + 256,
  // and 17 give 544 = 32 + 2 * 256.
  for (const Case& c :
       {Case{1, 11, 96, 1}, Case{2, 12, 128, 1}, Case{3, 12, 128, 1}, Case{4, 15, 224, 1},
        Case{5, 15, 224, 1}, Case{6, 17, 32, 2}, Case{7, 17, 32, 2}}) {
    SCOPED_TRACE(c.type);
    reset();
    auto e = editor(c.type);
    // Odd values and 13 go out unchanged: the slots are sent as stored.
    for (int code = 0; code < 256; ++code) {
      // The remainder keeps the values within a byte: code 255, column 1 wraps to 0.
      for (int j = 0; j < 17; ++j)
        e->table().at(code, j) = static_cast<std::int16_t>((code + j) % 256);
    }
    e->table().at(40, 0) = 13;
    command(*e, f(1));
    std::string expected;
    for (int band = 0; band < 8; ++band) {
      expected += bytes({27, 76, c.low, c.high});
      for (int code = 32 * band; code < 32 * band + 32; ++code) {
        for (int j = 0; j < c.columns; ++j)
          expected.push_back(static_cast<char>(e->table().at(code, j)));
      }
      expected += "\r\n";
    }
    expected += "\r\n\r\n";
    // Each band has 4 leading bytes and its columns. The 20 are the line ends: 2 for each of the 8
    // bands and 4 for the two blank lines.
    EXPECT_EQ(pc().printer_device.bytes.size(),
              static_cast<std::size_t>(8 * (4 + 32 * c.columns) + 20));
    EXPECT_EQ(pc().printer_device.bytes, expected);
    EXPECT_EQ(pc().row(25), "");
  }
}

TEST_F(SidewaysTest, PrintFontOfAnEmptyFont) {
  startUp(6).key(f(1));
  run();
  // Blank columns are sent too: the count stays 32 * 17 = 544 even when all of them are zero.
  std::string band = bytes({27, 76, 32, 2}) + std::string(544, '\0') + "\r\n";
  std::string expected;
  for (int k = 0; k < 8; ++k) expected += band;
  EXPECT_EQ(pc().printer_device.bytes, expected + "\r\n\r\n");
}

TEST_F(SidewaysTest, TestCharOnPrinterSendsTheMatrixAsOneBitImage) {
  // TINY: column 0 top dot, column 2 full, the bottom-right dot.
  auto e = editor(1);
  e->handleKey(kInsert);
  e->handleKey(kRight);
  e->handleKey(kRight);
  e->handleKey(ctrlF(2));
  e->handleKey(kEnd);
  e->handleKey(kInsert);
  e->clearPromptLine();
  e->dialog().say("KEEP");
  command(*e, f(2));
  // Row 0 is worth 128 and TINY's four rows reach down to 16, so a full column is 128 + 64 + 32 +
  // 16 = 240.
  EXPECT_EQ(pc().printer_device.bytes,
            bytes({27, 76, 11, 0, 128, 0, 240, 0, 0, 0, 0, 0, 0, 0, 16, 13, 10}));
  EXPECT_EQ(pc().row(25), "KEEP");
  // Printing the matrix does not store it in the font.
  EXPECT_EQ(e->table().at(0, 0), 0);
}

TEST_F(SidewaysTest, TestCharOnPrinterOfAnEmptyMatrix) {
  struct Case {
    int type;
    int columns;
  };
  for (const Case& c : {Case{2, 12}, Case{4, 15}, Case{7, 17}}) {
    reset();
    startUp(c.type).key(f(2));
    run();
    EXPECT_EQ(pc().printer_device.bytes,
              bytes({27, 76, c.columns, 0}) +
                  std::string(static_cast<std::size_t>(c.columns), '\0') + "\r\n")
        << c.type;
  }
}

// A stored odd byte fires the eighth pin in Print Font, but the matrix keeps only seven rows.
TEST_F(SidewaysTest, OddStoredBytesPrintOnlyFromTheTable) {
  auto e = editor(5);
  e->table().at(0, 0) = 255;
  command(*e, f(1));
  EXPECT_EQ(static_cast<std::uint8_t>(pc().printer_device.bytes[4]), 255);
  // Otherwise index 4 would still be the first data byte of the Print Font job.
  pc().printer_device.bytes.clear();
  pc().line("0");
  command(*e, f(4));
  command(*e, f(2));
  // Seven rows cover 128 down to 2, so the lowest bit of 255 is lost on the way through the
  // matrix.
  EXPECT_EQ(static_cast<std::uint8_t>(pc().printer_device.bytes[4]), 254);
}

TEST_F(SidewaysTest, PrinterTroubleGoesToTheHandler) {
  struct Case {
    std::uint8_t key;
    std::uint8_t status;
    std::optional<int> fail_with;
    std::string message;
  };
  // When several status bits are set, out of paper wins over the I/O error. F2 shows no
  // PRINTING... notice, so its message starts the line.
  const Case cases[] = {
      {f(2), pc::PrinterDevice::kIoError, std::nullopt, "   ERROR  25 "},
      {f(1), pc::PrinterDevice::kTimeout, std::nullopt, "PRINTING...   ERROR  24 "},
      {f(1), pc::PrinterDevice::kOutOfPaper | pc::PrinterDevice::kIoError, std::nullopt,
       "PRINTING...   ERROR  27 "},
      {f(1), 0, 71, "PRINTING...   ERROR  71 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    reset();
    // Straight after start-up, so the message lands at the cursor on the prompt line.
    startUp(1).key(c.key);
    // The keys are only queued so far, so the trouble is in place before anything prints.
    pc().printer_device.status_bits = c.status;
    pc().printer_device.fail_with = c.fail_with;
    run();
    EXPECT_EQ(pc().screen.rowText(25).substr(0, c.message.size()), c.message);
    EXPECT_EQ(pc().row(5).substr(48), "...........");
  }
}

}  // namespace
}  // namespace sideways_test
