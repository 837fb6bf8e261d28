// F2, Shift+F2, Shift+F1 and Shift+F4: printed samples of the matrix and of the font.
#include <set>

#include "normal_fixture.h"
#include "printview/interpreter.h"

namespace normal_test {
namespace {

using pc::keys::f;
using pc::keys::shiftF;

// Only the top left cell: 128 is bit 7, row 0, of column 0.
const Columns kTopLeft = {128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kEnd = {13, 10};

// The stream must define the character, switch to the downloaded set and then print the code.
// Printed before the other two steps, the code would show the printer's built-in character.
TEST_F(NormalTest, FxPrintCharDefinesActivatesAndPrintsTheMatrix) {
  struct Case {
    Columns matrix;
    std::string_view value;
    int code;
  };
  // The last two values test the number reading and the output path: 13 is itself a carriage
  // return, and &HFF is a hexadecimal reply for 255.
  for (const Case& c : {Case{kTopLeft, "65", 65}, Case{kMixedColumns, "13", 13},
                        Case{kMixedColumns, "&HFF", 255}}) {
    SCOPED_TRACE(c.value);
    reset(kFx);
    drawMatrix(c.matrix);
    command(f(2), {c.value});
    run();
    // The define command goes out unchanged; the printed code is text: 13 gains its 10.
    const Bytes printed_code = c.code == 13 ? Bytes{13, 10} : Bytes{c.code};
    EXPECT_EQ(printed(), join({{27, 38, 0, c.code, c.code, 139},
                               columnBytes(c.matrix),
                               {27, 37, 1, 0},
                               kEnd,
                               {27, 73, 1},
                               kEnd,
                               printed_code,
                               kEnd}));
    EXPECT_EQ(prompt(), "");
  }
}

TEST_F(NormalTest, FxPrintCharRefusesAValueOutsideABytesRangeBeforeSending) {
  // Not even the head of the define command goes out: a printer left inside ESC & would take
  // whatever comes next as its data.
  for (std::string_view value : {"256", "-1", "1000", "&H100", "32767"}) {
    SCOPED_TRACE(value);
    reset(kFx);
    addChar(65, 139, kMixedColumns);
    drawMatrix(kTopLeft);
    const Bytes kept = record(0);
    command(f(2), {value});
    run();
    EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?" + std::string(value) + "   ERROR  5");
    EXPECT_EQ(printed(), Bytes{});
    EXPECT_EQ(editor().state().last_slot, 0);
    EXPECT_EQ(record(0), kept);
    EXPECT_TRUE(editor().matrix().on(0, 0));
  }
}

// A value outside 33 to 126 is asked for again until it fits or is cancelled, and then the quality
// question follows.
TEST_F(NormalTest, ProPrintCharAsksForAValueInRangeAndTheQuality) {
  const Bytes define65 = join({{27, 61, 15, 0, 20, 65, 0, 0}, columnBytes(kMixedColumns)});
  struct Case {
    std::vector<std::string_view> replies;
    Bytes expected;
  };
  // N sends 27, 73, 4 and Y sends 27, 73, 6. An empty reply or a small y sends neither, so the
  // printer keeps its current quality. In the fourth case 32 and 127 are refused in turn before 65
  // is accepted.
  const std::vector<Case> cases = {
      {{"65", "N"}, join({{27, 73, 4}, define65, {65}, kEnd})},
      {{"65", "Y"}, join({{27, 73, 6}, define65, {65}, kEnd})},
      {{"65", ""}, join({define65, {65}, kEnd})},
      {{"65", "y"}, join({define65, {65}, kEnd})},
      {{"32", "127", "65", "N"}, join({{27, 73, 4}, define65, {65}, kEnd})},
      {{"33", "N"},
       join({{27, 73, 4, 27, 61, 15, 0, 20, 33, 0, 0}, columnBytes(kMixedColumns), {33}, kEnd})},
      {{"126", "N"},
       join({{27, 73, 4, 27, 61, 15, 0, 20, 126, 0, 0}, columnBytes(kMixedColumns), {126}, kEnd})},
      {{"32", "\\"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(kPro);
    // Drawn after reset, which builds a new editor and erases its matrix.
    drawMatrix(kMixedColumns);
    pc().key(f(2));
    for (std::string_view r : c.replies) pc().line(r);
    run();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(prompt(), "");
  }
  reset(kPro);
  // The keys run out inside the repeated question, which therefore stays on the line. An empty
  // reply there is error 5, not another round.
  command(f(2), {"32"});
  run();
  EXPECT_EQ(prompt(), "VALUE MUST BE BETWEEN 33-126, VALUE?");
  command(f(2), {"32", ""});
  run();
  EXPECT_EQ(prompt(), "VALUE MUST BE BETWEEN 33-126, VALUE?   ERROR  5");
  EXPECT_EQ(printed(), Bytes{});
}

TEST_F(NormalTest, PrintCharCancelsAndTreatsAnEmptyReplyAsError5) {
  command(f(2), {"\\"});
  run();
  EXPECT_EQ(prompt(), "");
  command(f(2), {""});
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?   ERROR  5");
  EXPECT_EQ(printed(), Bytes{});
}

TEST_F(NormalTest, GraphicsCharIsOneBitImageOf11ColumnsAndLeavesThePrompt) {
  command(f(4), {"65"});  // leaves "   NO CHARACTERS IN FONT" on the prompt line
  pc().key(shiftF(2));
  run();
  // The count 11, 0 has its low byte first, 11 + 256 * 0 columns. A blank matrix is still printed,
  // as eleven zeros.
  EXPECT_EQ(printed(), join({{27, 76, 11, 0}, Bytes(11, 0), kEnd}));
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?65   NO CHARACTERS IN FONT");

  reset(kPro);
  drawMatrix(kMixedColumns);
  pc().key(shiftF(2));
  run();
  EXPECT_EQ(printed(), join({{27, 76, 11, 0}, columnBytes(kMixedColumns), kEnd}));
}

// Any of these replies counts as yes, NO among them, since it is not the single letter N. Code 10
// is not printed because the printer would obey it, but it stays in the sorted table.
TEST_F(NormalTest, PrintFontSendsTheSortedCodesOnOneLine) {
  struct Case {
    PrinterKind kind;
    std::string_view reply;
    Bytes expected;
  };
  for (const Case& c : {Case{kPro, "Y", {65, 66, 13, 10}}, Case{kFx, "Y", {65, 66, 13, 10}},
                        Case{kFx, "y", {65, 66, 13, 10}}, Case{kPro, "NO", {65, 66, 13, 10}}}) {
    reset(c.kind);
    addChar(66, 139);
    addChar(10, 139);
    addChar(65, 139);
    command(shiftF(1), {c.reply});
    run();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(codes(), (Bytes{10, 65, 66}));
  }
}

TEST_F(NormalTest, PrintFontLeavesOutTheCodesThePrinterTakesForControls) {
  // Every code that is a control on one printer or the other, and its neighbours.
  const Bytes font = {0,   1,   6,   7,   13,  15,  16,  17,  18,  20,  21,  24,  25,
                      26,  27,  28,  31,  32,  33,  126, 127, 128, 134, 135, 138, 143,
                      144, 145, 146, 148, 149, 152, 153, 155, 156, 159, 160, 254, 255};
  struct Case {
    PrinterKind kind;
    Bytes printed;
  };
  // The FX as the download leaves it, with ESC I 1 and ESC 6: of 0-31 the controls BEL-SI,
  // DC1-DC4, CAN and ESC still act, DEL never prints, and every code 128-159 and 255 prints.
  for (const Case& c :
       {Case{kFx, {0,   1,   6,   16,  21,  25,  26,  28,  31,  32,  33,  126, 128, 134, 135, 138,
                   143, 144, 145, 146, 148, 149, 152, 153, 155, 156, 159, 160, 254, 255, 13,  10}},
        Case{kPro, {33, 126, 13, 10}}}) {
    reset(c.kind);
    for (int code : font) addChar(code, 139);
    command(shiftF(1), {"Y"});
    run();
    EXPECT_EQ(printed(), c.printed);
  }
}

// The sample line holds exactly the codes printview prints after the same download: a code
// it leaves out would be missing from the sample, a control sent in it would move the paper.
TEST_F(NormalTest, PrintFontSendsTheCodesPrintviewPrintsAfterTheDownload) {
  reset(kFx);
  for (int code = 0; code < 256; ++code) addChar(code, 139, kTopLeft);
  command(f(1), {"", "", "", ""});  // every setting
  run();
  const Bytes download = printed();
  pc().printer_device.bytes.clear();
  command(shiftF(1), {"Y"});
  run();
  const Bytes line = printed();
  ASSERT_GE(line.size(), 2u);
  const std::set<int> sent(line.begin(), line.end() - 2);
  for (int code = 0; code < 256; ++code) {
    std::vector<std::uint8_t> stream(download.begin(), download.end());
    // The line's end follows, so that a lone ESC is no truncated command.
    for (int b : {code, 13, 10}) stream.push_back(static_cast<std::uint8_t>(b));
    const printview::Paper paper = printview::interpret(stream, printview::Family::kFx);
    ASSERT_TRUE(paper.errors.empty()) << code;
    EXPECT_EQ(!paper.dots.empty(), sent.count(code) == 1) << "code " << code;
  }
}

// The three replies follow each other on one editor, so the table must come through all of them in
// its stored order, 66 before 65.
TEST_F(NormalTest, PrintFontReportsAnEmptyFontACancelAndNoDownload) {
  command(shiftF(1), {"Y"});
  run();
  EXPECT_EQ(prompt(), "   NO CHARACTERS IN FONT");
  addChar(66, 139);
  addChar(65, 139);
  struct Case {
    std::string_view reply;
    std::string_view prompt;
  };
  for (const Case& c : {Case{"N", "YOU MUST DOWNLOAD FONT FIRST"}, Case{"\\", ""},
                        Case{"", "DID YOU DOWNLOAD FONT FIRST (Y OR N)?   ERROR  5"}}) {
    command(shiftF(1), {c.reply});
    run();
    EXPECT_EQ(prompt(), c.prompt);
  }
  EXPECT_EQ(printed(), Bytes{});
  EXPECT_EQ(codes(), (Bytes{66, 65}));  // not sorted: nothing was printed
}

TEST_F(NormalTest, GraphicsFontPrintsLinesOfUpTo80Characters) {
  struct Case {
    int chars;
    Bytes line_lengths;  // characters in each printed line
  };
  // The cases lie around the limit of 80: 81 characters spill one onto a second line, and 257 make
  // three full lines and one of 17.
  for (const Case& c : {Case{1, {1}}, Case{71, {71}}, Case{80, {80}}, Case{81, {80, 1}},
                        Case{257, {80, 80, 80, 17}}}) {
    SCOPED_TRACE(c.chars);
    reset(kFx);
    // Codes in falling order, each character's columns its code: the sort must turn them.
    for (int i = 0; i < c.chars; ++i) {
      // With 257 characters the first code is 256 % 256 = 0 and the rest fall from 255 to 0, so
      // code 0 is there twice.
      const int code = (c.chars - 1 - i) % 256;
      addChar(code, 5, {code, code, code, code, code, code, code, code, code, code, code});
    }
    pc().key(shiftF(4));
    run();
    Bytes expected;
    int next = 0;
    for (int n : c.line_lengths) {
      // A full line has 880 columns, sent as 112, 3 because 3 * 256 + 112 = 880. All eleven
      // columns are sent even though these characters have width 5.
      const int count = 11 * n;
      expected = join({expected, {27, 76, count % 256, count / 256}});
      for (int i = 0; i < n; ++i, ++next)
        expected = join({expected, Bytes(11, editor().font().at(next, 3))});
      expected = join({expected, kEnd});
    }
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(prompt(), "");
    // The expected bytes were read from the table after the run, so they would match in any order.
    // Finding code 0 in slot 0 shows that the table was sorted.
    EXPECT_EQ(editor().font().at(0, 3), 0);
  }
}

// 71 * 11 = 781 columns = 3 * 256 + 13, so the low count byte is 13. If it were sent as text it
// would gain a 10, and the printer would take 10 for the high byte.
TEST_F(NormalTest, GraphicsFontOf71CharactersKeepsItsCountByte13Alone) {
  for (int i = 0; i < 71; ++i) addChar(i, 139);
  pc().key(shiftF(4));
  run();
  const Bytes p = printed();
  ASSERT_EQ(p.size(), 4U + 781U + 2U);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 5), (Bytes{27, 76, 13, 3, 0}));
}

TEST_F(NormalTest, GraphicsFontReportsAnEmptyFontWithoutLeadingBlanks) {
  pc().key(shiftF(4));
  run();
  EXPECT_EQ(prompt(), "NO CHARACTERS IN FONT");
  EXPECT_EQ(printed(), Bytes{});
  addChar(65, 139);
  // The printer now fails with error 71. The message is added to the text already on the line, and
  // the loop goes on.
  pc().printer_device.fail_with = 71;
  pc().key(shiftF(4));
  run();
  EXPECT_EQ(prompt(), "PRINTING...   ERROR  71");
}

}  // namespace
}  // namespace normal_test
