// The LQ editor's printer commands (F1, F2) and its font file (F5, F3).
#include <string>
#include <vector>

#include "lq_fixture.h"

namespace lqtest {
namespace {

// This opens the stream for letter quality. Draft has 0 as its last byte, and proportional sends
// 27, 112, 1 instead, which the cases below write out in full.
const std::string kLqMode = bytes({27, 120, 1});
const std::string kActivate = bytes({27, 37, 1, 0});
const std::string kCopyRom = bytes({27, 58, 0, 0, 0});
const std::string kCrLf = "\r\n";

// Code 65, left space 1, width 2, right space 1.
const std::string kCharA = defineCommand(65, 1, 2, 1, {128, 0, 0, 0, 0, 1});

// The record holds the same values as kCharA, so a stream or a reloaded slot can be compared with
// that constant. The two have to be changed together. Its dots are row 0 of column 0 and row 23 of
// column 1.
void addCharA(Session& s) {
  s.addRecord(65, 1, 2, 1, {128, 0, 0, 0, 0, 1});
}

TEST(LqDownload, SendsTheModeTheAnsweredCommandsTheDefinesAndTheCodes) {
  struct Case {
    FontType type;
    std::string activate, copy;
    std::string expected;
  };
  // The order is fixed: mode, activate, copy, the defines, and then a line of the stored codes as
  // text. Each answer adds its own command only for a capital Y. A backslash at the second
  // question counts as a no and does not cancel, so the activate command already agreed to and the
  // font are still sent.
  const Case cases[] = {
      {FontType::kLetterQuality, "Y", "Y", kLqMode + kActivate + kCopyRom + kCharA + "A\r\n"},
      {FontType::kLetterQuality, "N", "N", kLqMode + kCharA + "A\r\n"},
      {FontType::kLetterQuality, "", "", kLqMode + kCharA + "A\r\n"},
      {FontType::kLetterQuality, "y", "Y", kLqMode + kCopyRom + kCharA + "A\r\n"},
      {FontType::kLetterQuality, "Y", "\\", kLqMode + kActivate + kCharA + "A\r\n"},
      {FontType::kDraft, "N", "N", bytes({27, 120, 0}) + kCharA + "A\r\n"},
      {FontType::kProportional, "Y", "N", bytes({27, 112, 1}) + kActivate + kCharA + "A\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activate + "/" + c.copy);
    Session s(c.type);
    addCharA(s);
    s.pc.key(f(1)).line(c.activate).line(c.copy);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.pc.printer_device.bytes, c.expected);
    EXPECT_EQ(s.prompt(), "");
  }
}

TEST(LqDownload, KeepsTableOrderAndDataBytesUnchanged) {
  Session s(FontType::kLetterQuality);
  // Bytes 13 and 26 occur here as columns and as a left space, and must go out as they are, with
  // no line feed added and no early end. The second record has width 0, so it is just its eight
  // header bytes. The last line reads FA because 70 was stored before 65.
  s.addRecord(70, 0, 1, 0, {13, 13, 26});
  s.addRecord(65, 13, 0, 0);
  s.pc.key(f(1)).line("N").line("N");
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.pc.printer_device.bytes, kLqMode + defineCommand(70, 0, 1, 0, {13, 13, 26}) +
                                           defineCommand(65, 13, 0, 0) + "FA\r\n");

  // An empty font is refused before the two questions, and not even the mode bytes reach the
  // printer.
  Session empty(FontType::kLetterQuality);
  empty.pc.key(f(1));
  ASSERT_TRUE(empty.run());
  EXPECT_EQ(empty.prompt(), "   NO FONT");
  EXPECT_EQ(empty.pc.printer_device.bytes, "");
}

TEST(LqPrintCurrentChar, DefinesTheMatrixUnderTheTypedCodeAndPrintsIt) {
  struct Case {
    const char* what;
    FontType type;
    std::vector<std::pair<int, int>> dots;
    std::vector<std::string> replies;
    std::string expected;
  };
  // After the define, the activate command is sent without a question, then a line end, the
  // character itself and another line end. Code 32 prints as a space.
  const std::string tail32 = kActivate + kCrLf + " \r\n";
  const std::string tail65 = kActivate + kCrLf + "A\r\n";
  // Unlike F6, this command asks again for 31 and 128. With width 0 the dot at row 0 is not sent,
  // as there is no column to hold it. In the draft case rows 4, 5 and 7 add up to 8 + 4 + 1 = 13,
  // and row 16 is 128 in the third byte. Its first spacing, 2 + 13 + 0 = 15, is over 12, so a
  // keystroke and three new replies follow.
  const Case cases[] = {
      {"empty matrix, width 1",
       FontType::kLetterQuality,
       {},
       {"32", "1", "0", "0"},
       kLqMode + defineCommand(32, 0, 1, 0) + tail32},
      {"31 and 128 are asked again",
       FontType::kLetterQuality,
       {},
       {"31", "128", "32", "1", "0", "0"},
       kLqMode + defineCommand(32, 0, 1, 0) + tail32},
      {"width 0",
       FontType::kLetterQuality,
       {{0, 0}},
       {"65", "0", "0", "0"},
       kLqMode + defineCommand(65, 0, 0, 0) + tail65},
      {"a column byte 13 goes out alone",
       FontType::kDraft,
       {{4, 0}, {5, 0}, {7, 0}, {16, 1}},
       {"65", "2", "13", "0", kAnyKey, "2", "3", "1"},
       bytes({27, 120, 0}) + defineCommand(65, 3, 2, 1, {13, 0, 0, 0, 0, 128}) + tail65},
      {"proportional",
       FontType::kProportional,
       {{23, 1}},
       {"65", "2"},
       bytes({27, 112, 1}) + defineCommand(65, 0, 2, 0, {0, 0, 0, 0, 0, 1}) + tail65},
      {"cancel", FontType::kLetterQuality, {}, {"\\"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(c.type);
    for (auto [r, col] : c.dots) s.dot(r, col);
    s.pc.key(f(2));
    s.replies(c.replies);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.pc.printer_device.bytes, c.expected);
    EXPECT_EQ(s.prompt(), "");
    // Printing takes the matrix straight to the printer, so the font gains no slot.
    EXPECT_EQ(s.lastSlot(), -1);
  }
}

TEST(LqPrintCurrentChar, PrinterFailuresGoToTheHandler) {
  Session s(FontType::kLetterQuality);
  // The error text stands after the last spacing reply, which shows that all the questions are
  // answered before the printer failure is reported.
  s.pc.printer_device.fail_with = 68;
  s.pc.key(f(2)).line("65").line("1").line("0").line("0");
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(), "VALUE OF RIGHT SPACE?0    ERROR 68");

  Session t(FontType::kLetterQuality);
  // An empty code goes to the handler and ends the command, whereas an out-of-range one is asked
  // again.
  t.pc.key(f(2)).line("");
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.prompt(), "CHARACTER VALUE IN DECIMAL?    ERROR 5");
}

TEST(LqSaveFont, WritesTheDownloadStreamAndTheEndMark) {
  struct Case {
    FontType type;
    std::string activate, copy;
    std::string expected;
  };
  const std::string end = bytes({26});
  // The stream is the same as for F1 up to the defines, but one byte 26 takes the place of the
  // line of codes. A lower-case y is again a no.
  const Case cases[] = {
      {FontType::kLetterQuality, "N", "N", kLqMode + kCharA + end},
      {FontType::kLetterQuality, "Y", "Y", kLqMode + kActivate + kCopyRom + kCharA + end},
      {FontType::kLetterQuality, "", "y", kLqMode + kCharA + end},
      {FontType::kLetterQuality, "Y", "N", kLqMode + kActivate + kCharA + end},
      {FontType::kDraft, "N", "Y", bytes({27, 120, 0}) + kCopyRom + kCharA + end},
      {FontType::kProportional, "N", "N", bytes({27, 112, 1}) + kCharA + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activate + "/" + c.copy);
    Session s(c.type);
    addCharA(s);
    // An older file under the same name has to be replaced whole, with none of its bytes left.
    s.pc.fs.files["A.LQF"] = "OLD";
    s.pc.key(f(5)).line("A.LQF").line(c.activate).line(c.copy);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.pc.fs.files["A.LQF"], c.expected);
    EXPECT_EQ(s.prompt(), "");
  }
}

TEST(LqSaveFont, RefusalsAndFailuresLeaveNoNewFile) {
  struct Case {
    const char* what;
    bool with_font;
    std::vector<std::string> replies;
    std::string prompt;
  };
  // With both answers Y the file needs 3 + 4 + 5 + 14 + 1 = 27 bytes and the disk has room for 10.
  // An empty font is refused before the name is asked.
  const Case cases[] = {
      {"empty font", false, {}, "   NO FONT"},
      {"cancel", true, {"\\"}, ""},
      {"empty name", true, {""}, "FILE NAME FOR SAVE?    ERROR 5"},
      // The file is written once every question is answered.
      {"disk full", true, {"A.LQF", "Y", "Y"}, "    ERROR 61"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(FontType::kLetterQuality);
    if (c.with_font) addCharA(s);
    s.pc.fs.files["A.LQF"] = "OLD";
    s.pc.fs.disk_free = 10;
    s.pc.key(f(5));
    s.replies(c.replies);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), c.prompt);
    // The whole file table is compared, so besides the old content being kept, no partial file
    // under another name may remain.
    EXPECT_EQ(s.pc.fs.files, (std::map<std::string, std::string>{{"A.LQF", "OLD"}}));
  }
}

TEST(LqLoadFont, ReadsTheDefineCommandsBackWhateverTheType) {
  // Saved and loaded in one run, under every type.
  for (FontType type : {FontType::kDraft, FontType::kLetterQuality, FontType::kProportional}) {
    for (const char* answer : {"Y", "N"}) {
      Session s(type);
      addCharA(s);
      // This record uses 26, 13 and 10 as code, spaces and columns. It reads back correctly only
      // if the loader takes the columns by count from the width and does not stop at a 26 or treat
      // 13 and 10 as line ends.
      s.addRecord(26, 13, 1, 26, {26, 13, 10});
      s.pc.key(f(5)).line("A.LQF").line(answer).line(answer);
      s.pc.key(f(3)).line("A.LQF");
      ASSERT_TRUE(s.run());
      EXPECT_EQ(s.prompt(), "");
      // Two slots, not four: the load replaces the font that was just saved. With the answer Y the
      // file also has the activate and copy commands before the defines, and they must be passed
      // over.
      ASSERT_EQ(s.lastSlot(), 1);
      EXPECT_EQ(s.recordOf(0), kCharA);
      EXPECT_EQ(s.recordOf(1), defineCommand(26, 13, 1, 26, {26, 13, 10}));
    }
  }

  // A draft file under letter quality keeps its widths and spaces.
  Session s(FontType::kLetterQuality);
  s.pc.fs.files["D.LQF"] = bytes({27, 120, 0}) + defineCommand(66, 2, 9, 1) + bytes({26});
  s.pc.key(f(3)).line("D.LQF").key(f(4)).line("66");
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(),
            "WIDTH OF CHARACTER = 9   VALUE OF LEFT SPACE= 2   VALUE OF RIGHT SPACE= 1");
  // The file's draft mode bytes are passed over too, so loading does not switch the editor's type.
  EXPECT_EQ(s.editor->fontType(), FontType::kLetterQuality);
}

TEST(LqLoadFont, FileLayoutsAndReadErrors) {
  const std::string a = defineCommand(65, 0, 1, 0, {128, 0, 0});
  // This record is 8 + 6 = 14 bytes long, which the cut cases rely on: 13 bytes lack the last
  // column byte, 10 stop inside the columns and 4 inside the header.
  const std::string b = defineCommand(66, 1, 2, 3, {1, 2, 3, 4, 5, 6});
  const std::string end = bytes({26});
  std::string full;
  for (int k = 0; k < 129; ++k) full += defineCommand(k, 0, 1, 0);
  struct Case {
    const char* what;
    std::string file;
    // After an error this still counts the slot being filled, except when the width is refused: a
    // 38 leaves just the record before it.
    int last_slot;
    std::string error;  // the read error shown after the name
    std::vector<std::string> records;
  };
  // An ESC takes the byte after it along. In 27, 27, 38 the second ESC is used up, so the 38
  // starts no define. A final 26 is removed before the data is read: 13 bytes of b and a 26 leave
  // the sixth column byte missing, which gives error 5. Filling all 129 slots gives error 4 even
  // when nothing follows, but the records are kept.
  const Case cases[] = {
      {"two records", kLqMode + a + b + end, 1, "", {a, b}},
      {"no end mark", kLqMode + a + b, 1, "", {a, b}},
      {"bytes between commands",
       "\r\n" + kLqMode + "\r\nxyz" + bytes({27, 64}) + a + "\r\n" + bytes({27, 27, 38}) + b +
           "\r\n" + end,
       1,
       "",
       {a, b}},
      // Only a last byte 26 is the end mark; one before it is passed over like other bytes.
      {"a 26 between commands", a + end + b + end, 1, "", {a, b}},
      {"ESC takes a 26 with it", bytes({27, 26}) + a + end, 0, "", {a}},
      {"a last column 26 is the end mark", a + b.substr(0, 13) + end, 1, "5", {a, b.substr(0, 13)}},
      {"repeated codes",
       a + defineCommand(65, 0, 2, 0) + end,
       1,
       "",
       {a, defineCommand(65, 0, 2, 0)}},
      {"13 and 26 as data",
       defineCommand(26, 26, 2, 13, {26, 13, 10, 13, 26, 0}) + end,
       0,
       "",
       {defineCommand(26, 26, 2, 13, {26, 13, 10, 13, 26, 0})}},
      {"width 0 with right space 26",
       defineCommand(67, 0, 0, 26) + a,
       1,
       "",
       {defineCommand(67, 0, 0, 26), a}},
      {"129 commands", full, 128, "4", {}},
      {"129 commands and more", full + a + end, 128, "4", {}},
      {"cut inside the columns", a + b.substr(0, 10), 1, "5", {a, b.substr(0, 10)}},
      {"cut inside the header", a + b.substr(0, 4), 1, "5", {a}},
      {"not zero after ESC &", a + bytes({27, 38, 1, 66, 66}) + end, 1, "2", {a}},
      {"codes differ", a + bytes({27, 38, 0, 66, 67, 0, 1, 0, 0, 0, 0}) + end, 1, "3", {a}},
      {"wider than a slot", a + bytes({27, 38, 0, 66, 66, 0, 38, 0}) + end, 0, "1", {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(FontType::kLetterQuality);
    // If the load added to these three records, a file with two would end at slot 4 and not at
    // slot 1.
    for (int k = 0; k < 3; ++k) s.addRecord(100 + k, 0, 1, 0);  // the font the load replaces
    s.pc.fs.files["F"] = c.file;
    s.pc.key(f(3)).line("F");
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), c.error.empty()
                              ? ""
                              : "FONT FILE NAME FOR LOAD?F   FONT FILE READ ERROR  " + c.error);
    EXPECT_EQ(s.lastSlot(), c.last_slot);
    // A cut record is compared over the bytes the file really had, since recordOf gives the full
    // length that the stored width calls for.
    for (std::size_t k = 0; k < c.records.size(); ++k) {
      EXPECT_EQ(s.recordOf(static_cast<int>(k)).substr(0, c.records[k].size()), c.records[k]) << k;
    }
    // This check and the next pick their cases by the text of the description, so rewording it
    // there would silently skip them.
    if (std::string(c.what).rfind("129", 0) == 0) {
      EXPECT_EQ(s.recordOf(128), defineCommand(128, 0, 1, 0));
    }
    if (std::string(c.what) == "a last column 26 is the end mark") {
      // Position 13 is 8 + 5, the last of the six column bytes.
      EXPECT_EQ(s.recordOf(1)[13], '\0');  // the end mark is not stored as a column
    }
    // The file is closed on every path: the next load opens it again.
    s.pc.fs.files["G"] = a;
    s.pc.key(f(3)).line("G");
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.lastSlot(), 0);
  }
}

TEST(LqLoadFont, FindsTheFirstOfRepeatedCodesAndRefusesMissingFiles) {
  Session s(FontType::kLetterQuality);
  // Loading keeps both records of code 65, and the search starts from slot 0, so the width shown
  // is 1 and not 2.
  s.pc.fs.files["F"] = defineCommand(65, 0, 1, 0) + defineCommand(65, 0, 2, 0);
  s.pc.key(f(3)).line("F").key(f(4)).line("65");
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(),
            "WIDTH OF CHARACTER = 1   VALUE OF LEFT SPACE= 0   VALUE OF RIGHT SPACE= 0");

  struct Case {
    std::string reply;
    std::string prompt;
  };
  // A missing file gets the message for an empty font, but the font in memory is not emptied: slot
  // 0 still holds the same record after each of these replies.
  const Case cases[] = {
      {"NOPE", "FONT FILE NAME FOR LOAD?NOPE   NO CHARACTERS IN FONT"},
      {"\\", ""},
      {"", "FONT FILE NAME FOR LOAD?    ERROR 5"},
  };
  for (const Case& c : cases) {
    Session t(FontType::kLetterQuality);
    addCharA(t);
    t.pc.key(f(3)).line(c.reply);
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.prompt(), c.prompt);
    EXPECT_EQ(t.lastSlot(), 0);
    EXPECT_EQ(t.recordOf(0), kCharA);
  }
}

}  // namespace
}  // namespace lqtest
