// F5 Save Font To Disk and F3 Load Font From Disk.
#include "normal_fixture.h"
#include "textio/forms.h"

namespace normal_test {
namespace {

using pc::keys::f;

// Five drawn columns and six blank ones. Row 0 sits in bit 7, so 136 = 128 + 8 sets rows 0 and 4.
const Columns kA = {62, 72, 136, 72, 62, 0, 0, 0, 0, 0, 0};
// All columns are nonzero and different, so a column that is dropped, moved or blanked shows up in
// a byte comparison.
const Columns kFull = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// One save dialogue and the whole file it must produce. The replies are those after the file name:
// the FX cases type four, the Proprinter cases three, or two when the first is N.
struct LayoutCase {
  PrinterKind kind;
  std::vector<std::string_view> replies;
  Bytes expected;
};

// The replies decide which setting commands precede the characters, and a refused setting adds no
// bytes. The same character 65 is used throughout, so the cases differ in that head alone.
TEST_F(NormalTest, SavedFilesAreTheDownloadStreamThenByte26) {
  // Attribute 139 is 128 + 11: the low seven bits hold the width, and bit 7 tells a normal
  // character from a descender.
  const Bytes fx65 = join({{27, 38, 0, 65, 65, 139}, columnBytes(kFull)});
  // The count 15, 0 equals the bytes that follow it: 20, the code, two attribute bytes and 11
  // columns. Attribute 139 of the table becomes 0 here.
  const Bytes pro65 = join({{27, 61, 15, 0, 20, 65, 0, 0}, columnBytes(kFull)});
  const std::vector<LayoutCase> cases = {
      {kFx,
       {"", "", "", ""},
       join({{27, 37, 1, 0, 27, 54, 27, 58, 0, 0, 0, 27, 73, 49}, fx65, {26}})},
      {kFx, {"N", "N", "N", "N"}, join({fx65, {26}})},
      {kFx, {"N", "", "N", "Y"}, join({{27, 54, 27, 73, 49}, fx65, {26}})},
      {kPro, {"", "", ""}, join({{27, 61, 0, 0, 27, 73, 4}, pro65, {26}})},
      {kPro, {"N", "N"}, join({{27, 73, 0}, pro65, {26}})},
      {kPro, {"", "", "Y"}, join({{27, 61, 0, 0, 27, 73, 6}, pro65, {26}})},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(c.kind);
    // Codes 127 and 32 lie just outside 33 to 126. The expected stream holds 65 alone, so a
    // Proprinter save has to leave both out without an error.
    if (c.kind == kPro) addChar(127, 139, kFull);
    addChar(65, 139, kFull);
    if (c.kind == kPro) addChar(32, 139, kFull);
    pc().key(f(5)).line("FONT.PRN");
    for (std::string_view r : c.replies) pc().line(r);
    run();
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(file("FONT.PRN"), c.expected);
    // The file has the bytes of a download, but none of them may reach the printer.
    EXPECT_EQ(printed(), Bytes{});
  }
}

// Code 66 is stored first and must come out second. A narrow character still takes a full 17
// bytes, so the commands in a file keep one length.
TEST_F(NormalTest, SavedFxCommandsCarryElevenColumnsZeroRightOfTheWidthAndComeSorted) {
  addChar(66, 5, kFull);
  addChar(65, 139, kFull);
  command(f(5), {"F", "N", "N", "N", "N"});
  run();
  // Attribute 5 means width 5 without the shift bit: of the columns 1 to 11 in the table, 1 to 5
  // are written and the last six go out as 0.
  EXPECT_EQ(file("F"), join({{27, 38, 0, 65, 65, 139},
                             columnBytes(kFull),
                             {27, 38, 0, 66, 66, 5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 26}}));
}

// The steps share one editor and build on each other: the font is empty at first, then holds code
// 65 for the cancel and for both kinds of failure.
TEST_F(NormalTest, SaveReportsAnEmptyFontACancelAndFailures) {
  command(f(5), {"F"});
  run();
  EXPECT_EQ(prompt(), "   NO FONT");
  EXPECT_TRUE(pc().fs.files.empty());

  addChar(65, 139, kFull);
  // The reply is a backslash followed by F. The leading backslash cancels even with text after it,
  // and no file F is created.
  command(f(5), {"\\F"});
  run();
  EXPECT_EQ(prompt(), "");
  EXPECT_TRUE(pc().fs.files.empty());

  // An empty name is not a cancel: it ends in error 5, added behind the question still on the
  // line.
  command(f(5), {""});
  run();
  EXPECT_EQ(prompt(), "FILE NAME FOR SAVE?   ERROR  5");

  // A full disk leaves the earlier file as it was, and the next save works.
  pc().fs.files["F"] = "old";
  // The save needs 6 + 11 + 1 = 18 bytes, so 10 free bytes cannot hold it and error 61 follows.
  pc().fs.disk_free = 10;
  command(f(5), {"F", "N", "N", "N", "N"});
  run();
  EXPECT_EQ(prompt(), "   ERROR  61");
  EXPECT_EQ(pc().fs.files["F"], "old");
  pc().fs.disk_free.reset();
  command(f(5), {"F", "N", "N", "N", "N"});
  run();
  EXPECT_EQ(file("F").size(), 18U);
}

// Save, then load into the same editor: the font must come back record for record.
TEST_F(NormalTest, SavedFontsLoadBackWholeIncludingColumnBytes13And26) {
  struct Char {
    int code;
    int attribute;
    Columns columns;
  };
  // Byte 26 is also the end mark of a file. With this character a reader that stopped at the first
  // 26 would lose columns.
  const Columns all26 = {26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26};
  const Columns all13 = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
  for (PrinterKind kind : {kFx, kPro}) {
    // The Proprinter file holds codes 33 to 126 only; the FX file any code, 13 and 26 too.
    const std::vector<Char> chars = kind == kFx ? std::vector<Char>{{26, 139, kMixedColumns},
                                                                    {13, 11, kMixedColumns},
                                                                    {65, 139, kA},
                                                                    {126, 139, all26},
                                                                    {34, 8, all13}}
                                                : std::vector<Char>{{40, 139, kMixedColumns},
                                                                    {39, 11, kMixedColumns},
                                                                    {65, 139, kA},
                                                                    {126, 139, all26},
                                                                    {34, 8, all13}};
    // Empty replies put setting commands at the head of the file and N leaves settings out, so the
    // load must find the characters with and without other commands before them.
    for (const auto& replies : {std::vector<std::string_view>{"", "", "", ""},
                                std::vector<std::string_view>{"N", "N", "N", "N"}}) {
      SCOPED_TRACE(::testing::PrintToString(replies));
      reset(kind);
      for (const Char& c : chars) addChar(c.code, c.attribute, c.columns);
      pc().key(f(5)).line("ROUND");
      for (std::size_t i = 0; i < (kind == kFx ? 4U : 3U); ++i) pc().line(replies[i]);
      run();
      std::vector<Bytes> saved;
      // Read after the save, which has sorted the table. The slot by slot comparison below relies
      // on the table and the file having the same order.
      for (int s = 0; s <= editor().state().last_slot; ++s) saved.push_back(record(s));
      // Garbage in every slot, so that nothing can survive from before the load.
      for (int s = 0; s < 8; ++s) {
        for (int p = 0; p < 17; ++p) editor().font().at(s, p) = 99;
      }
      command(f(3), {"ROUND"});
      run();
      EXPECT_EQ(prompt(), "");
      // An assertion that ends the test, because the loop below indexes saved by slot and would
      // run past its end if the load gave more records.
      ASSERT_EQ(editor().state().last_slot, static_cast<int>(saved.size()) - 1);
      for (int s = 0; s <= editor().state().last_slot; ++s) {
        Bytes want = saved[static_cast<std::size_t>(s)];
        if (kind == kPro) {
          // Code 34 goes in with width 8 and comes back as 11, while 139 and 11 return unchanged.
          want[5] = want[5] > 127 ? 139 : 11;  // the Proprinter keeps only the shift
        } else {
          // Columns right of the width are not in an FX file and load as 0.
          for (int j = want[5] & 127; j < 11; ++j) want[static_cast<std::size_t>(6 + j)] = 0;
        }
        EXPECT_EQ(record(s), want) << "slot " << s;
      }
    }
  }
}

// Each file is damaged at one point, and both the error number and the number of slots taken must
// tell how far the reading came.
TEST_F(NormalTest, LoadReportsEachReadError) {
  const Bytes fx = {27, 38, 0, 65, 65, 139};
  const Bytes pro = {27, 61, 15, 0, 20, 65, 128, 0};
  struct Case {
    Bytes file;
    int error;
    int last_slot;  // the commands read so far, the failed one included
  };
  // An FX command takes its slot as soon as 27, 38 is met, so even that pair alone leaves
  // last_slot at 0. A Proprinter command takes one after its fixed bytes are accepted. Before
  // that, the error number is the byte that did not fit: 27, 61, 16 gives 16. Error 5 means that
  // the file ended too early.
  const std::vector<Case> cases = {
      {{27, 38, 0, 65, 65, 140}, 1, 0},
      {{27, 38, 0, 65, 65, 12}, 1, 0},
      {{27, 38, 1, 65, 65, 139}, 2, 0},
      {{27, 38, 0, 65, 66, 139}, 3, 0},
      {join({fx, {1, 2, 3}}), 5, 0},
      {join({fx, columnBytes(kFull), fx}), 5, 1},
      {{27, 38}, 5, 0},
      // A last byte 26 is the end mark: the file ends inside the command.
      {{27, 38, 0, 26}, 5, 0},
      {join({fx, {1, 2, 3, 26}}), 5, 0},
      {{27, 61, 0, 5}, 0, -1},
      {{27, 61, 16, 0, 20}, 16, -1},
      {{27, 61, 15, 1, 20}, 1, -1},
      {{27, 61, 15, 0, 21}, 21, -1},
      {{27, 61, 26}, 5, -1},
      {{27, 61, 26, 1}, 26, -1},
      {join({pro, {1, 2, 3, 4, 5}}), 5, 0},
      {{27, 61}, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    reset(kFx);
    pc().fs.files["BAD"] = toString(c.file);
    command(f(3), {"BAD"});
    command(f(3), {"BAD"});  // the file was closed: a second load opens it again
    run();
    // numberText puts a blank before a number that is not negative, so error 5 reads as ERROR, two
    // blanks and 5.
    EXPECT_EQ(prompt(), "PRINTER FORMAT.....FILE NAME FOR LOAD?BAD   FONT FILE READ ERROR " +
                            textio::numberText(c.error));
    EXPECT_EQ(editor().state().last_slot, c.last_slot);
  }
}

TEST_F(NormalTest, LoadKeepsWhatWasReadBeforeAnError) {
  addChar(90, 139, kA);  // slot 1 held this before the load
  // This one lands in slot 1, where the broken second command will be read. Its 7s would show in
  // the record if the load did not clear old columns.
  addChar(91, 139, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  // The second command stops after two of its eleven columns, with no end mark.
  pc().fs.files["PART"] = toString(
      join({{27, 38, 0, 65, 65, 139}, columnBytes(kFull), {27, 38, 0, 66, 66, 139, 9, 8}}));
  command(f(3), {"PART"});
  run();
  ASSERT_EQ(editor().state().last_slot, 1);
  EXPECT_EQ(record(0), join({{27, 38, 0, 65, 65, 139}, columnBytes(kFull)}));
  // Read up to the end of the file; the columns it never reached are blank.
  EXPECT_EQ(record(1), join({{27, 38, 0, 66, 66, 139, 9, 8}, Bytes(9, 0)}));
}

// Slot 0 is full of 7s before the load. The file carries five columns for width 5, so the other
// six must be set to 0 and not left from the old character.
TEST_F(NormalTest, NarrowFxCommandsClearTheOtherColumns) {
  addChar(90, 139, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  pc().fs.files["W5"] = toString({27, 38, 0, 65, 65, 5, 1, 2, 3, 4, 5, 26});
  command(f(3), {"W5"});
  run();
  ASSERT_EQ(editor().state().last_slot, 0);
  EXPECT_EQ(record(0), join({{27, 38, 0, 65, 65, 5, 1, 2, 3, 4, 5}, Bytes(6, 0)}));
}

TEST_F(NormalTest, LoadFindsCommandsAmongOtherBytesOfEitherKind) {
  const Bytes fx = join({{27, 38, 0, 66, 66, 139}, columnBytes(kFull)});
  const Bytes pro = join({{27, 61, 15, 0, 20, 65, 0, 0}, columnBytes(kMixedColumns)});
  // The sequence 27, 61, 0, 0 also stands at the head of a Proprinter save and is passed over,
  // whereas 27, 61, 0, 5 would be error 0. The escape bytes are taken in pairs, so no character 70
  // may appear.
  const Bytes file = join({toBytes("HELLO\r\n"),
                           {27, 37, 1, 0, 27, 54, 27, 61, 0, 0},
                           {27, 27, 38, 0, 70, 70, 139},  // the pair 27, 27 hides this 38
                           fx,
                           {13, 10, 0, 255, 26, 27, 73, 4},  // a 26 before the end is data
                           pro,
                           fx,  // the same code again: both are kept
                           {26}});
  for (PrinterKind kind : {kFx, kPro}) {
    reset(kind);
    pc().fs.files["MIX"] = toString(file);
    command(f(3), {"MIX"});
    run();
    EXPECT_EQ(prompt(), "");
    // The records stay in file order, 66, 65, 66: loading neither sorts nor merges equal codes.
    // The Proprinter command is turned into the FX form of record, whichever printer the editor is
    // set to.
    ASSERT_EQ(editor().state().last_slot, 2);
    EXPECT_EQ(record(0), fx);
    EXPECT_EQ(record(1), join({{27, 38, 0, 65, 65, 139}, columnBytes(kMixedColumns)}));
    EXPECT_EQ(record(2), fx);
  }
}

TEST_F(NormalTest, ProprinterAttributesLoadAsThePrintersReadThem) {
  // 0: the top eight wires; any other value a descender, shifted down a dot.
  pc().fs.files["P"] = toString(join({{27, 61, 15, 0, 20, 66, 0, 0},
                                      Bytes(11, 2),
                                      {27, 61, 15, 0, 20, 65, 128, 0},
                                      Bytes(11, 1),
                                      {27, 61, 15, 0, 20, 67, 1, 0},
                                      Bytes(11, 3),
                                      {26}}));
  command(f(3), {"P"});
  // The download sorts the table, so codes() gives 65, 66, 67 although the file has 66 first. With
  // N to all questions the printer gets the define commands and a line end.
  command(f(1), {"N", "N", "N", "N"});
  run();
  EXPECT_EQ(codes(), (Bytes{65, 66, 67}));
  EXPECT_EQ(printed(), join({{27, 38, 0, 65, 65, 11},
                             Bytes(11, 1),
                             {27, 38, 0, 66, 66, 139},
                             Bytes(11, 2),
                             {27, 38, 0, 67, 67, 11},
                             Bytes(11, 3),
                             {13, 10}}));
}

TEST_F(NormalTest, LoadOfAFileWithoutCommandsEmptiesTheFont) {
  addChar(65, 139);
  // A lone 27 at the end is passed over as ordinary data, while 27, 38 at the end would be error
  // 5. No message appears, though the old font is gone.
  for (const Bytes& content : {Bytes{}, Bytes{26}, toBytes("NO COMMANDS HERE"), Bytes{27}}) {
    pc().fs.files["EMPTY"] = toString(content);
    command(f(3), {"EMPTY"});
    run();
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(editor().state().last_slot, -1);
  }
}

TEST_F(NormalTest, LoadStopsWithError4AfterThe257thCommand) {
  Bytes file;
  // Each command is 6 + 11 = 17 bytes. Codes wrap after 255, so the 257th command carries code 0
  // again.
  for (int s = 0; s < 258; ++s) {
    file = join({file, {27, 38, 0, s % 256, s % 256, 139}, Bytes(11, s % 256)});
  }
  // Exactly 256 commands: the last lands in slot 255 and the load ends without an error.
  pc().fs.files["FULL"] = toString(Bytes(file.begin(), file.begin() + 256 * 17));
  command(f(3), {"FULL"});
  run();
  EXPECT_EQ(prompt(), "");
  EXPECT_EQ(editor().state().last_slot, 255);

  pc().fs.files["FULL"] = toString(file);
  command(f(3), {"FULL"});
  run();
  EXPECT_EQ(prompt(), "PRINTER FORMAT.....FILE NAME FOR LOAD?FULL   FONT FILE READ ERROR  4");
  // The 257th command is still stored, in slot 256, before error 4 stops the load; the 258th is
  // not.
  ASSERT_EQ(editor().state().last_slot, 256);
  EXPECT_EQ(record(256), join({{27, 38, 0, 0, 0, 139}, Bytes(11, 0)}));
  EXPECT_EQ(editor().font().at(255, 3), 255);
}

// None of the three ways to fail may touch the table, so the one character added here must still
// be counted at the end.
TEST_F(NormalTest, LoadReportsAMissingFileAndACancelWithTheFontKept) {
  addChar(65, 139, kA);
  command(f(3), {"NOSUCH"});
  run();
  EXPECT_EQ(prompt(), "PRINTER FORMAT.....FILE NAME FOR LOAD?NOSUCH   FILE NOT FOUND");
  command(f(3), {"\\"});
  run();
  EXPECT_EQ(prompt(), "");
  command(f(3), {""});
  run();
  EXPECT_EQ(prompt(), "PRINTER FORMAT.....FILE NAME FOR LOAD?   ERROR  5");
  EXPECT_EQ(editor().state().last_slot, 0);
  // No file was left open by the failures.
  EXPECT_FALSE(pc().files.isOpen(1));
}

}  // namespace
}  // namespace normal_test
