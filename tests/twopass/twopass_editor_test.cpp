/*
 * Drives the two-pass editor with queued keys on a fake PC and checks its screen, its matrix of 16
 * rows by 24 columns and its font slots. A test queues keys and calls run(), which goes on until
 * they are used up, so the checks see the editor as it waits for the next key. F6 packs the matrix
 * into the 48 bytes of a slot, and F4 and F9 unpack a slot into the matrix. They share the
 * remembered code, which an empty reply to F6 falls back on. Tests that loop over cases call
 * reset() first so that no case sees the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/forms.h"
#include "twopass_fixture.h"

namespace twopass_test {
namespace {

using namespace pc::keys;

const std::string kEmptyRow(24, '.');

TEST_F(TwoPassTest, StartUpAsksNothingAndShowsThePanelAndAnEmptyMatrix) {
  pc().key(kHome);  // one key, so the run stops at the editing loop
  runProgram();
  const std::vector<std::string> panel = {
      "TWO PASS QUALITY GLYPHCRAFT  2.1    (C) 2026 THE GLYPHCRAFT DEVELOPERS",
      "",
      "F1=  Print Font",
      "F2=  Print Current Char On Printer",
      "F3=  Load Font From Disk",
      "F4=  Display Character From Font",
      "F5=  Save Font To Disk",
      "F6=  Save Character To Font",
      "F7=  Redraw Just Dots",
      "F8=  Erase Matrix",
      "F9=  Review Font",
      "F10= Return To Main Menu",
      "",
      "INS= Turn Dot ON    DEL= Turn Dot OFF",
      "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
      "",
      "HIT \\ (RET) To Cancel Command",
  };
  // From row 5 on the matrix begins in column 49, so only the 48 columns to its left are compared
  // with the panel. Rows 1 to 4 are compared whole, because the title runs past column 48.
  for (int r = 1; r <= 17; ++r) {
    std::string left = pc().row(r);
    left.resize(48, ' ');
    std::string expected = panel[static_cast<std::size_t>(r - 1)];
    if (r >= 5) {
      expected.resize(48, ' ');
    } else {
      left = pc().row(r);
    }
    EXPECT_EQ(left, expected) << "row " << r;
  }
  // One cell more than the matrix is wide, to show that nothing is drawn to the right of it.
  for (int r = 5; r <= 20; ++r) EXPECT_EQ(cells(r, 25), kEmptyRow + " ") << "row " << r;
  EXPECT_EQ(pc().row(21), "");
  EXPECT_EQ(prompt(), "");
  EXPECT_EQ(pc().screen.visibleCursorRow(), 5);
  EXPECT_EQ(pc().screen.visibleCursorCol(), 49);
}

TEST_F(TwoPassTest, CursorKeysWrapWithinTheRowOrColumn) {
  struct Case {
    std::vector<std::uint8_t> keys;
    int row;
    int col;
  };
  // The cursor wraps within its own row or column and never moves on to the next one: Right from
  // the last cell (15, 23) gives (15, 0), and Down gives (0, 23).
  const std::vector<Case> cases = {
      {{kUp}, 15, 0},
      {{kLeft}, 0, 23},
      {{kEnd}, 15, 23},
      {{kEnd, kRight}, 15, 0},
      {{kEnd, kDown}, 0, 23},
      {{kEnd, kHome}, 0, 0},
      {{kDown, kDown, kRight}, 2, 1},
  };
  for (const Case& c : cases) {
    reset();
    // The keys go straight to the editor here, without the queue or the editing loop.
    for (std::uint8_t k : c.keys) editor().handleKey(k);
    EXPECT_EQ(editor().state().cursor_row, c.row);
    EXPECT_EQ(editor().state().cursor_col, c.col);
    // In text mode the cursor's x and y are screen column and row, and the matrix starts at column
    // 49, row 5.
    EXPECT_EQ(editor().state().cursor_x, 49 + c.col);
    EXPECT_EQ(editor().state().cursor_y, 5 + c.row);
  }
}

TEST_F(TwoPassTest, InsertAndDeleteMarkTheCellsOfTheWholeMatrix) {
  // End moves to the last cell, where a dot is set; the cell above it is then set and cleared
  // again. Neither key moves the cursor, or Delete would miss the dot.
  pc().key(kEnd).key(kInsert).key(kUp).key(kInsert).key(kDelete);
  run();
  EXPECT_EQ(cells(20), std::string(23, '.') + "*");
  EXPECT_EQ(cells(19), kEmptyRow);
  EXPECT_TRUE(editor().matrix().on(15, 23));
  EXPECT_FALSE(editor().matrix().on(14, 23));
}

TEST_F(TwoPassTest, PackingPutsEvenRowsInTheFirstPassAndOddRowsInTheSecond) {
  // Row i belongs to the first pass if it is even and to the second if it is odd, and it becomes
  // bit 7 - i / 2 of its column's byte. Rows 6, 8 and 12 are therefore bits 4, 3 and 1: 16 + 8 + 2
  // = 26.
  auto& m = editor().matrix();
  m.set(0, 0, true);    // first pass bit 7
  m.set(14, 0, true);   // first pass bit 0
  m.set(1, 5, true);    // second pass bit 7
  m.set(15, 23, true);  // second pass bit 0
  m.set(6, 7, true);
  m.set(8, 7, true);
  m.set(12, 7, true);  // rows 6, 8, 12: the first-pass byte 26
  using twopass::Pass;
  // Rows 0 and 14 are bits 7 and 0: 128 + 1.
  EXPECT_EQ(twopass::passByte(m, 0, Pass::kFirst), 129);
  EXPECT_EQ(twopass::passByte(m, 0, Pass::kSecond), 0);
  EXPECT_EQ(twopass::passByte(m, 5, Pass::kSecond), 128);
  EXPECT_EQ(twopass::passByte(m, 5, Pass::kFirst), 0);
  EXPECT_EQ(twopass::passByte(m, 23, Pass::kSecond), 1);
  EXPECT_EQ(twopass::passByte(m, 7, Pass::kFirst), 26);
}

// The answers to F6 and what each leaves in slot 65 (or the slot named).
TEST_F(TwoPassTest, SaveCharacterToFontValuesAndTheDuplicateQuestion) {
  struct Case {
    std::vector<std::string> replies;
    int slot;
    bool stored;  // the matrix's bytes are in the slot afterwards
    std::string prompt;
  };
  const std::vector<Case> cases = {
      {{"65"}, 65, true, ""},
      {{"255"}, 255, true, ""},
      {{" 6 5"}, 65, true, ""},
      {{"256"}, 256, false, "   ERROR"},
      {{"-1"}, 0, false, "   ERROR"},
      {{"\\"}, 65, false, ""},
      {{"\\65"}, 65, false, ""},
      {{"99999"}, 65, false, "CHARACTER VALUE IN DECIMAL?99999    ERROR 6"},
      // Slot 0 counts as stored from the start, so even a fresh run asks.
      {{"0", "Y"}, 0, true, ""},
      {{"0", "y"}, 0, false, ""},
      {{"0", "YES"}, 0, false, ""},
      {{"0", ""}, 0, false, ""},
      // An empty reply stands for the remembered value, 0 in a fresh run.
      {{"", "Y"}, 0, true, ""},
  };
  for (const Case& c : cases) {
    reset();
    // Two opposite corners, which land in the first and the last byte of the record: row 0, column
    // 0 is bit 7 of byte 0, and row 15, column 23 is bit 0 of byte 24 + 23 = 47.
    editor().matrix().set(0, 0, true);
    editor().matrix().set(15, 23, true);
    // The dots were set in the matrix directly, so it has to be drawn before the screen can be
    // checked at the end.
    editor().drawMatrix();
    pc().key(f(6));
    for (const std::string& r : c.replies) pc().line(r);
    run();
    const std::string trace = c.replies.front() + (c.replies.size() > 1 ? "/" + c.replies[1] : "");
    EXPECT_EQ(prompt(), c.prompt) << trace;
    // 256 names no slot, so there is no single one to look at: all 256 must still be empty.
    if (c.slot > 255) {
      for (int s = 0; s < 256; ++s) ASSERT_EQ(slotBytes(s), std::string(48, '\0')) << trace;
      continue;
    }
    std::string expected(48, '\0');
    if (c.stored) {
      expected[0] = static_cast<char>(128);
      expected[47] = 1;
    }
    EXPECT_EQ(slotBytes(c.slot), expected) << trace;
    // Slot 0 counts as stored even where the reply was refused, so only the other slots show
    // whether F6 stored anything.
    EXPECT_EQ(slotCodeSet(c.slot), c.stored || c.slot == 0) << trace;
    // Neither the matrix nor the cursor moves.
    EXPECT_TRUE(editor().matrix().on(0, 0));
    EXPECT_EQ(cells(5, 1), "*");
  }
}

TEST_F(TwoPassTest, SaveCharacterAsksTheDuplicateQuestionOnlyForAStoredSlot) {
  // The first F6 stores without asking. The second finds slot 65 taken, and the keys run out while
  // its question is on the screen.
  pc().key(f(6)).line("65").key(f(6)).line("65");
  run();
  EXPECT_EQ(prompt(), "   DUPLICATE FOUND, OVERWRITE (Y/N)?");
}

TEST_F(TwoPassTest, SaveCharacterReplacesEveryByteOfTheSlot) {
  putChar(70, patternColumns(1), patternColumns(2));
  editor().matrix().set(3, 4, true);  // second pass, column 4, bit 6
  pc().key(f(6)).line("70").line("Y");
  run();
  // Only the one new dot may remain. If the old pattern were merged instead of replaced, other
  // bytes would differ from 0.
  std::string expected(48, '\0');
  expected[24 + 4] = 64;
  EXPECT_EQ(slotBytes(70), expected);
}

TEST_F(TwoPassTest, EmptyReplyToSaveCharacterUsesTheValueLastAskedFor) {
  struct Case {
    std::uint8_t command;
    std::string value;
    int slot;          // -1: nothing is stored
    int first_byte_2;  // first-pass byte of column 2 in the slot stored
    std::string prompt;
  };
  // The first case keeps the dot at row 2, column 2, because slot 77 is empty and F4 then leaves
  // the matrix alone. Row 2 is bit 6 of the first pass, hence 64.
  const std::vector<Case> cases = {
      {f(4), "77", 77, 64, ""},
      // Review Font replaced the matrix with the empty slot 12.
      {f(9), "12", 12, 0, ""},
      // Values that name no slot are remembered too, and refused when they are used.
      {f(4), "300", -1, 0, "   ERROR"},
      {f(4), "-5", -1, 0, "   ERROR"},
  };
  for (const Case& c : cases) {
    reset();
    editor().matrix().set(2, 2, true);
    pc().key(c.command).line(c.value);
    // Review goes on reading keys until a backslash ends it; without this one it would take the F6
    // that follows.
    if (c.command == f(9)) pc().type("\\");
    pc().key(f(6)).line("");
    run();
    EXPECT_EQ(prompt(), c.prompt) << c.value;
    // Starts at 1 because slot 0 counts as stored in each run.
    for (int s = 1; s < 256; ++s) {
      const bool expect_stored = s == c.slot;
      ASSERT_EQ(slotCodeSet(s), expect_stored) << c.value << " slot " << s;
    }
    if (c.slot >= 0) {
      EXPECT_EQ(slotBytes(c.slot)[2], c.first_byte_2) << c.value;
    }
  }
}

TEST_F(TwoPassTest, DisplayCharacterOfAMissingSlotLeavesTheMatrix) {
  // Values outside 0 to 255 are answered like a slot that was never stored, not with an error.
  for (std::string value : {"66", "300", "-1", "256"}) {
    reset();
    editor().matrix().set(1, 1, true);
    editor().drawMatrix();
    // Moves the cursor off the home position, so that the last check can tell whether the failed
    // display homed it.
    editor().handleKey(kEnd);
    pc().key(f(4)).line(value);
    run();
    EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?" + value + "   CHARACTER NOT FOUND");
    EXPECT_TRUE(editor().matrix().on(1, 1));
    EXPECT_EQ(cells(6, 2), ".*");
    EXPECT_EQ(editor().state().cursor_row, 15);
  }
}

TEST_F(TwoPassTest, DisplayCharacterFillsTheMatrixAndHomesTheCursor) {
  putChar(66, patternColumns(3), patternColumns(4));
  // A dot from before and a cursor in the last corner: both must give way to what F4 loads.
  editor().matrix().set(0, 0, true);
  editor().handleKey(kEnd);
  pc().key(f(4)).line("66");
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL IS  66");
  EXPECT_EQ(editor().state().cursor_row, 0);
  EXPECT_EQ(editor().state().cursor_col, 0);
  EXPECT_EQ(editor().state().remembered, 66);
  // Every cell came from the slot, none from the matrix before.
  const auto rows = cellsOfMatrix();
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 24; ++j) {
      // The reverse of the packing, worked out independently of the editor: row 5 is odd, so it
      // comes from the second-pass columns, bit 7 - 2 = 5.
      const int byte = (i % 2 == 0 ? patternColumns(3) : patternColumns(4))[j];
      ASSERT_EQ(rows[i][j] == '*', ((byte >> (7 - i / 2)) & 1) != 0) << i << "," << j;
    }
    EXPECT_EQ(cells(5 + i), rows[i]) << "screen row " << 5 + i;
  }
}

TEST_F(TwoPassTest, StoredCharacterComesBackCellForCell) {
  auto& m = editor().matrix();
  for (int i = 0; i < 16; ++i) {
    // The pattern repeats every five rows and columns, beginning "*.*.." in row 0, so exchanged
    // rows, columns or passes would show.
    for (int j = 0; j < 24; ++j) m.set(i, j, (i * 7 + j * 3) % 5 < 2);
  }
  const auto before = cellsOfMatrix();
  // F8 erases the matrix in between, so what F4 brings back can only come from slot 200.
  pc().key(f(6)).line("200").key(f(8)).key(f(4)).line("200");
  run();
  EXPECT_EQ(cellsOfMatrix(), before);
}

TEST_F(TwoPassTest, EmptyRepliesAndCancelsOfDisplayAndReview) {
  struct Case {
    std::uint8_t command;
    std::string reply;
    std::string prompt;
  };
  // Unlike F6, these two commands do not fall back on the remembered value: an empty reply is
  // error 5. A reply starting with a backslash cancels and leaves the prompt line blank.
  const std::vector<Case> cases = {
      {f(4), "", "CHARACTER VALUE IN DECIMAL?    ERROR 5"},
      {f(9), "", "STARTING CHARACTER VALUE IN DECIMAL?    ERROR 5"},
      {f(4), "\\", ""},
      {f(9), "\\x", ""},
  };
  for (const Case& c : cases) {
    reset();
    editor().matrix().set(4, 4, true);
    pc().key(c.command).line(c.reply);
    run();
    EXPECT_EQ(prompt(), c.prompt);
    EXPECT_TRUE(editor().matrix().on(4, 4));
  }
}

// Review Font from a start value, then the keys typed; the code it shows at the end.
TEST_F(TwoPassTest, ReviewFontStepsAndWrapsAtTheLastSlotIndex) {
  struct Case {
    std::string start;
    std::string keys;
    int last_slot;
    int shown;
  };
  // Steps wrap between 0 and last_slot, whatever its value: with 2 as the last slot, "+++" from 1
  // visits 2, 0 and 1. In the third case 10 goes through 11, 12 and 11 back to 12.
  const std::vector<Case> cases = {
      {"255", "+", 255, 0}, {"0", "-", 255, 255}, {"10", "++-+", 255, 12}, {"2", "+", 2, 0},
      {"0", "-", 2, 2},     {"1", "+++", 2, 1},   {"254", "++", 255, 0},
  };
  for (const Case& c : cases) {
    reset();
    editor().state().last_slot = c.last_slot;
    // Only the slot expected at the end is filled, so a review that stopped elsewhere would show
    // another matrix.
    putChar(c.shown, patternColumns(c.shown), patternColumns(c.shown + 1));
    pc().key(f(9)).line(c.start).type(c.keys);
    run();
    const std::string trace = c.start + " " + c.keys;
    EXPECT_EQ(prompt(), "CHARACTER VALUE IS " + textio::printForm(c.shown) +
                            "    + TO GO FORWARD, - TO GO BACKWARD ?")
        << trace;
    // The matrix holds the slot shown.
    EXPECT_EQ(editor().matrix().on(0, 0), (patternColumns(c.shown)[0] & 128) != 0) << trace;
    // Stepping does not change the remembered code; it stays the start value that was typed.
    EXPECT_EQ(editor().state().remembered, std::stoi(c.start)) << trace;
  }
}

TEST_F(TwoPassTest, ReviewFontShowsSlotsNeverStoredAsEmptyMatrices) {
  editor().matrix().set(0, 0, true);
  // F4 would refuse this slot and keep the matrix. Review shows it as empty, which also removes
  // the dot set above.
  pc().key(f(9)).line("5");
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IS  5     + TO GO FORWARD, - TO GO BACKWARD ?");
  for (int r = 5; r <= 20; ++r) EXPECT_EQ(cells(r), kEmptyRow);
}

TEST_F(TwoPassTest, ReviewFontOtherKeysAskAgainAndBackslashEndsIt) {
  putChar(7, patternColumns(9), patternColumns(10));
  pc().key(f(9)).line("7").type("x");
  run();
  EXPECT_EQ(prompt(), "+ TO GO FORWARD, - TO GO BACKWARD ?");
  const auto seven = cellsOfMatrix();
  EXPECT_EQ(cells(5), seven[0]);  // still slot 7, not redrawn
  EXPECT_NE(seven[0], kEmptyRow);

  reset();
  putChar(7, patternColumns(9), patternColumns(10));
  editor().handleKey(kEnd);
  // Both "x" and the Right arrow only make the review ask again. The minus then steps from 7 to 6,
  // the backslash ends the review, and the Home behind it is handled by the editor.
  pc().key(f(9)).line("7").type("x").key(kRight).type("-\\").key(kHome);
  run();
  EXPECT_EQ(prompt(), "");
  // The matrix keeps slot 6 (empty), and the cursor moved only by the Home after the review.
  for (int r = 5; r <= 20; ++r) EXPECT_EQ(cells(r), kEmptyRow);
  EXPECT_EQ(editor().state().cursor_row, 0);
  EXPECT_EQ(editor().state().remembered, 7);
}

TEST_F(TwoPassTest, ReviewFontEndingLeavesTheCursorWhereItWas) {
  editor().handleKey(kEnd);
  pc().key(f(9)).line("3").type("+\\");
  run();
  EXPECT_EQ(prompt(), "");
  // Review leaves the cursor in the corner where End put it, while F4 sends it home after loading
  // a character.
  EXPECT_EQ(editor().state().cursor_row, 15);
  EXPECT_EQ(editor().state().cursor_col, 23);
}

TEST_F(TwoPassTest, ReviewFontRefusesAStartOutsideTheVisitedSlots) {
  struct Case {
    std::string start;
    int last_slot;
  };
  // The limit is last_slot and not the size of the font: 3 is refused when the last slot is 2.
  for (const Case& c : {Case{"256", 255}, Case{"-1", 255}, Case{"3", 2}}) {
    reset();
    editor().state().last_slot = c.last_slot;
    editor().matrix().set(9, 9, true);
    // The Home after the refusal is an ordinary editing key, and the message stays on the prompt
    // line through it.
    pc().key(f(9)).line(c.start).key(kHome);
    run();
    EXPECT_EQ(prompt(), "   ERROR") << c.start;
    EXPECT_TRUE(editor().matrix().on(9, 9)) << c.start;
  }
}

TEST_F(TwoPassTest, ShiftF6StartsTheAsmExportAndF10EndsTheProgram) {
  // The keys run out at the file name prompt, so its text shows which command was started.
  pc().key(shiftF(6));
  run();
  EXPECT_EQ(prompt(), "ASM FORMAT.....FILE NAME FOR SAVE?");
  reset();
  // The Esc alternative of Shift+F6, as the terminal's decoder finishes it.
  pc().console.keys.push_back(pc::Key::withAlt(pc::Key::ordinary('^')));
  run();
  EXPECT_EQ(prompt(), "ASM FORMAT.....FILE NAME FOR SAVE?");
  reset();
  pc().key(f(10));
  // False means that run() returned by itself, before the keys ran out, which is how F10 ends the
  // editor.
  EXPECT_FALSE(fake::runUntilKeysRunOut([&] { editor().run(); }));
  // 25 rows without text: the screen is blank when the editor ends.
  EXPECT_EQ(pc().screenText(), std::string(25, '\n'));
}

TEST_F(TwoPassTest, NormalEditorsShiftedCommandsDoNothing) {
  // Gives the matrix something to print, so that the empty printer output below means something.
  editor().matrix().set(0, 0, true);
  pc().key(shiftF(1)).key(shiftF(2)).key(shiftF(4));
  run();
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(prompt(), "");
}

}  // namespace
}  // namespace twopass_test
