// F1 Download Font To Printer, in both command sets.
#include "normal_fixture.h"

namespace normal_test {
namespace {

using pc::keys::f;

const Bytes kActivate = {27, 37, 1, 0};
const Bytes kCodes128 = {27, 54};
const Bytes kCopyRom = {27, 58, 0, 0, 0};
const Bytes kCodes0To31 = {27, 73, 49};
const Bytes kEnd = {13, 10};
const Columns kA = {62, 72, 136, 72, 62, 0, 0, 0, 0, 0, 0};

struct DownloadCase {
  std::vector<std::string_view> replies;
  Bytes expected;
};

TEST_F(NormalTest, FxDownloadSendsTheChosenSettingsThenEachCommand) {
  const Bytes a = join({{27, 38, 0, 65, 65, 139}, columnBytes(kA)});
  const std::vector<DownloadCase> cases = {
      {{"", "", "", ""}, join({kActivate, kCodes128, kCopyRom, kCodes0To31, a, kEnd})},
      {{"N", "N", "N", "N"}, join({a, kEnd})},
      {{"Y", "y", "\\", ""}, join({kActivate, kCodes0To31, a, kEnd})},
      {{"n", "Y", "Y", "YES"}, join({kCodes128, kCopyRom, a, kEnd})},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(kFx);
    addChar(65, 139, kA);
    pc().key(f(1));
    for (std::string_view r : c.replies) pc().line(r);
    run();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(prompt(), "");
  }
}

TEST_F(NormalTest, FxCommandsCarryElevenColumnsZeroRightOfTheWidthInTheSortedOrder) {
  addChar(200, 5, kMixedColumns);  // shifted, width 5
  addChar(13, 139, kMixedColumns);
  addChar(66, 128 + 7, kA);
  command(f(1), {"N", "N", "N", "N"});
  run();
  // Codes, counts and column bytes 13 go out without a 10 after them; the printer reads 11
  // column bytes whatever the width, so the dots right of it go out as 0.
  EXPECT_EQ(printed(), join({{27, 38, 0, 13, 13, 139},
                             columnBytes(kMixedColumns),
                             {27, 38, 0, 66, 66, 135, 62, 72, 136, 72, 62, 0, 0, 0, 0, 0, 0},
                             {27, 38, 0, 200, 200, 5, 128, 13, 26, 255, 1, 0, 0, 0, 0, 0, 0},
                             kEnd}));
  EXPECT_EQ(codes(), (Bytes{13, 66, 200}));
  // The record keeps the dots right of the width.
  EXPECT_EQ(record(2), join({{27, 38, 0, 200, 200, 5}, columnBytes(kMixedColumns)}));
}

TEST_F(NormalTest, ProDownloadAsksWhatTheRepliesLeadTo) {
  // Attribute 0: printed with the top eight wires.
  const Bytes cmd65 = join({{27, 61, 15, 0, 20, 65, 0, 0}, columnBytes(kA)});
  const Bytes clear = {27, 61, 0, 0};
  // A reply of "N" to the activate question skips the letter-quality question, so the
  // stream ends after two replies.
  const std::vector<DownloadCase> cases = {
      {{"", "N"}, join({clear, {27, 73, 0}, cmd65, kEnd})},
      {{"", "", ""}, join({clear, {27, 73, 4}, cmd65, kEnd})},
      {{"Y", "Y", "N"}, join({clear, {27, 73, 4}, cmd65, kEnd})},
      {{"N", "", "Y"}, join({{27, 73, 6}, cmd65, kEnd})},
      {{"y", "\\", "y"}, join({cmd65, kEnd})},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(kPro);
    addChar(65, 139, kA);
    pc().key(f(1));
    for (std::string_view r : c.replies) pc().line(r);
    run();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(prompt(), "");
  }
}

TEST_F(NormalTest, ProSendsOnlyCodes33To126WithTheShiftAsTheirAttribute) {
  reset(kPro);
  addChar(127, 139, kA);
  addChar(126, 5, kMixedColumns);  // shifted: attribute 129, a descender on every printer
  addChar(32, 139, kA);
  addChar(33, 139, kA);
  command(f(1), {"N", "N"});
  run();
  EXPECT_EQ(printed(), join({{27, 73, 0},
                             {27, 61, 15, 0, 20, 33, 0, 0},
                             columnBytes(kA),
                             {27, 61, 15, 0, 20, 126, 129, 0},
                             columnBytes(kMixedColumns),  // its 13 unchanged
                             kEnd}));

  reset(kPro);
  addChar(32, 139, kA);
  addChar(127, 139, kA);
  command(f(1), {"N", "N"});
  run();
  EXPECT_EQ(printed(), join({{27, 73, 0}, kEnd}));
}

TEST_F(NormalTest, DownloadOfAnEmptyFontAsksNothing) {
  for (PrinterKind kind : {kFx, kPro}) {
    reset(kind);
    command(f(1), {"Y"});  // typed after the command: the next key of the loop
    run();
    EXPECT_EQ(prompt(), "   NO FONT");
    EXPECT_EQ(printed(), Bytes{});
  }
}

TEST_F(NormalTest, FailingPrinterIsReportedAfterTheFontWasSorted) {
  addChar(66, 139);
  addChar(65, 139);
  pc().printer_device.fail_with = 24;
  command(f(1), {"N", "N", "N", "N"});
  run();
  // The progress message stands while the characters go out.
  EXPECT_EQ(prompt(), "DOWN LOADING TO PRINTER...';   ERROR  24");
  EXPECT_EQ(codes(), (Bytes{65, 66}));
  pc().printer_device.fail_with.reset();
  command(f(1), {"", "N", "N", "N"});
  pc().printer_device.status_bits = pc::PrinterDevice::kOutOfPaper | pc::PrinterDevice::kIoError;
  run();
  EXPECT_EQ(prompt(), "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?   ERROR  27");
}

}  // namespace
}  // namespace normal_test
