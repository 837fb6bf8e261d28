/*
 * Drives the sideways font editor on a fake PC by queuing keys, then compares screen text, font
 * table, dot matrix and pixels with what is expected. Some tests go through the whole program with
 * startUp() and run(), which stops once the queued keys are used up; others build an editor
 * directly with editor(), so that its table and state can be read. Replies to a prompt must be
 * queued before the command key is handled, because handleKey() reads them itself. Loops over
 * independent cases call reset() first, so that no screen, key or printer byte carries over.
 * Matrix cell (0, 0) is at screen row 5, column 49.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sideways_fixture.h"

namespace sideways_test {
namespace {

using namespace pc::keys;

// Bounds are zero-based, while the size line gives counts, columns first: "17  BY  7" means
// last_col 16 and last_row 6, which puts the last cell at screen row 5 + 6 = 11, column 49 + 16 =
// 65.
struct TypeCase {
  int type;
  std::string size_line;  // from column 49 of row 20
  int last_row;
  int last_col;
};

const TypeCase kTypes[] = {
    {1, "TINY   11  BY  4 ", 3, 10},         {2, "VERY SMALL   12  BY  4 ", 3, 11},
    {3, "SMALL   12  BY  5 ", 4, 11},        {4, "NORMAL   15  BY  5 ", 4, 14},
    {5, "LARGE   15  BY  7 ", 6, 14},        {6, "VERY LARGE   17  BY  7 ", 6, 16},
    {7, "LINE DRAWING   17  BY  7 ", 6, 16},
};

TEST_F(SidewaysTest, EachFontTypeHasItsSizeLineBoundsAndEnd) {
  for (const TypeCase& t : kTypes) {
    SCOPED_TRACE(t.size_line);
    reset();
    // End, then moves that would leave the matrix: the cursor stays on the last cell.
    startUp(t.type).key(kEnd).key(kRight).key(kDown);
    run();
    // Column 49 is index 48. rowText() keeps trailing blanks, which the size lines end with,
    // whereas row() drops them.
    EXPECT_EQ(pc().screen.rowText(20).substr(48, t.size_line.size()), t.size_line);
    EXPECT_EQ(pc().screen.visibleCursorRow(), 5 + t.last_row);
    EXPECT_EQ(pc().screen.visibleCursorCol(), 49 + t.last_col);
    // The drawn matrix is exactly last_row + 1 by last_col + 1 empty cells.
    const std::string dots(static_cast<std::size_t>(t.last_col + 1), '.');
    for (int r = 5; r <= 5 + t.last_row; ++r) EXPECT_EQ(pc().row(r).substr(48), dots) << r;
    // The row below the matrix must be blank for 17 columns, the widest type's width. row() would
    // not do here: a row whose text ends before column 49 is too short, and substr(48) on it would
    // throw.
    EXPECT_EQ(pc().screen.rowText(6 + t.last_row).substr(48, 17), std::string(17, ' '));
  }
}

TEST_F(SidewaysTest, StartUpShowsTheHelpPanel) {
  startUp(1);
  run();
  EXPECT_EQ(pc().row(1), "PIVOTYPE GLYPHCRAFT      2.3 (C) 2026 THE GLYPHCRAFT DEVELOPERS");
  EXPECT_EQ(pc().row(2), "");
  EXPECT_EQ(pc().row(3), "F1=  Print Font");
  EXPECT_EQ(pc().row(4).substr(0, 25), "F2=  Test Char On Printer");
  EXPECT_EQ(pc().row(12), "F10= Return To Main Menu");
  EXPECT_EQ(pc().row(14), "CTL F1= Turn Row On");
  EXPECT_EQ(pc().row(17), "CTL F4= Turn Col Off");
  EXPECT_EQ(pc().row(19), "INS= Turn Dot ON    DEL= Turn Dot OFF");
  // Row 20 also carries the size line from column 49 on, so the comparison stops after the 35
  // characters of help text.
  EXPECT_EQ(pc().row(20).substr(0, 35), "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor");
  EXPECT_EQ(pc().row(22), "HIT \\ (RET) To Cancel Command");
  EXPECT_EQ(pc().row(25), "");
  EXPECT_FALSE(pc().screen.graphicsMode());
}

TEST_F(SidewaysTest, LowerCaseYSelectsGraphics) {
  pc().line("y").line("1");
  run();
  EXPECT_TRUE(pc().screen.graphicsMode());
  EXPECT_TRUE(pc().screen.pixelCursorX() == 400 && pc().screen.pixelCursorY() == 40);
}

TEST_F(SidewaysTest, FontTypeMenu) {
  // With the font type left unanswered, the keys run out at the menu's prompt and the menu is
  // still on the screen to be read.
  pc().line("N");
  run();
  EXPECT_EQ(pc().row(4), "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)? N");
  EXPECT_EQ(pc().row(5), "");
  EXPECT_EQ(pc().row(6), "PIVOTYPE FONT TO BUILD:");
  EXPECT_EQ(pc().row(7), "");
  EXPECT_EQ(pc().row(8), "         1=TINY");
  EXPECT_EQ(pc().row(14), "         7=LINE DRAWING");
  EXPECT_EQ(pc().row(15), "");
  EXPECT_EQ(pc().row(16), "ENTER NUMBER OF TYPE OF FONT [1-7]?");
}

// The second menu does not fit below the first, so the screen scrolls. The first prompt was on row
// 16 and the second would fall on row 29; five lines of scrolling leave them on rows 11 and 24.
TEST_F(SidewaysTest, FontTypeOutsideTheMenuAsksAgain) {
  for (const char* answer : {"0", "8"}) {
    SCOPED_TRACE(answer);
    reset();
    pc().line("N").line(answer);
    run();
    EXPECT_EQ(pc().row(11), std::string("ENTER NUMBER OF TYPE OF FONT [1-7]? ") + answer);
    EXPECT_EQ(pc().row(12), "");
    EXPECT_EQ(pc().row(13), "");
    EXPECT_EQ(pc().row(14), "PIVOTYPE FONT TO BUILD:");
    EXPECT_EQ(pc().row(16), "         1=TINY");
    EXPECT_EQ(pc().row(24), "ENTER NUMBER OF TYPE OF FONT [1-7]?");
  }
  reset();
  // Two wrong answers in a row, then a valid one: the size line shows that the program went on to
  // the editor with type 7.
  pc().line("N").line("0").line("8").line("7");
  run();
  EXPECT_EQ(pc().screen.rowText(20).substr(48, 14), "LINE DRAWING  ");
}

TEST_F(SidewaysTest, RowAndColumnKeysSetWholeRowsAndColumns) {
  auto e = editor(1);
  // Cursor to row 1, column 3, and a message that the keys must leave alone.
  for (std::uint8_t k : {kDown, kRight, kRight, kRight}) e->handleKey(k);
  e->dialog().say("KEEP");
  struct Step {
    std::uint8_t key;
    std::vector<std::string> rows;  // screen rows 5-8 from column 49
  };
  // The steps build on each other, so their order matters. After Ctrl-F1 and Ctrl-F2 the row and
  // column form a cross; Ctrl-F3 clears the whole row, including the dot they share, and Ctrl-F4
  // then clears what is left of the column.
  const Step steps[] = {
      {ctrlF(1), {"...........", "***********", "...........", "..........."}},
      {ctrlF(2), {"...*.......", "***********", "...*.......", "...*......."}},
      {ctrlF(3), {"...*.......", "...........", "...*.......", "...*......."}},
      {ctrlF(4), {"...........", "...........", "...........", "..........."}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(int(s.key));
    e->handleKey(s.key);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(pc().row(5 + r).substr(48), s.rows[r]);
    EXPECT_EQ(e->state().cursor_row, 1);
    EXPECT_EQ(e->state().cursor_col, 3);
    EXPECT_EQ(pc().row(25), "KEEP");
  }
}

TEST_F(SidewaysTest, TurnRowAndColumnOnCountTheTypesCells) {
  struct Case {
    int type;
    std::uint8_t key;
    int cells;
  };
  for (const Case& c :
       {Case{1, ctrlF(1), 11}, Case{1, ctrlF(2), 4}, Case{6, ctrlF(1), 17}, Case{6, ctrlF(2), 7}}) {
    reset();
    auto e = editor(c.type);
    e->handleKey(c.key);
    int on = 0;
    // Counts over the whole grid and not just the type's own cells, so a dot set outside the
    // visible matrix would make the total too high.
    for (int i = 0; i < matrix::kGridRows; ++i) {
      for (int j = 0; j < matrix::kGridCols; ++j) on += e->matrix().get(i, j);
    }
    EXPECT_EQ(on, c.cells) << c.type << " " << int(c.key);
  }
}

TEST_F(SidewaysTest, ShiftedFunctionKeysDoNothing) {
  auto e = editor(1);
  const std::string before = pc().screenText();
  for (int n = 1; n <= 10; ++n) e->handleKey(shiftF(n));
  EXPECT_EQ(pc().screenText(), before);
  EXPECT_TRUE(pc().printer_device.bytes.empty());
}

// Matrix columns packed into a table slot: row i is bit 7 - i, bit 0 stays clear.
TEST_F(SidewaysTest, SaveCharacterPacksTheTypesRows) {
  // A full column sets one bit per row from bit 7 down: 4 rows give 128 + 64 + 32 + 16 = 240, 5
  // rows add 8 for 248, and 7 rows add 4 and 2 as well for 254.
  struct Case {
    int type;
    int packed_full_column;
  };
  for (const Case& c : {Case{1, 240}, Case{3, 248}, Case{5, 254}, Case{7, 254}}) {
    reset();
    auto e = editor(c.type);
    e->handleKey(kEnd);
    e->handleKey(ctrlF(2));  // the last column full
    e->handleKey(kHome);
    e->handleKey(kInsert);  // the top dot of column 0
    pc().line("65");
    command(*e, f(6));
    const int last = e->type().columns() - 1;
    // Only row 0 of column 0 is on, and row 0 is bit 7, hence 128.
    EXPECT_EQ(e->table().at(65, 0), 128) << c.type;
    EXPECT_EQ(e->table().at(65, last), c.packed_full_column) << c.type;
    for (int j = 1; j < last; ++j) EXPECT_EQ(e->table().at(65, j), 0);
    EXPECT_EQ(e->currentCode(), 65);
  }
}

// TINY has 11 columns, so saving its empty matrix writes zeros to slots 0 to 10 of code 3. Slots
// 11 to 16 keep the 7 put there by fill(), and so does the neighbouring code 4.
TEST_F(SidewaysTest, SaveCharacterKeepsTheSlotsBeyondTheType) {
  auto e = editor(1);
  fill(*e, 7);
  pc().line("3");
  command(*e, f(6));
  for (int j = 0; j < 11; ++j) EXPECT_EQ(e->table().at(3, j), 0);
  for (int j = 11; j < 17; ++j) EXPECT_EQ(e->table().at(3, j), 7);
  EXPECT_EQ(e->table().at(4, 0), 7);
}

// A slot holding 254 shows as many dots as the type has rows.
TEST_F(SidewaysTest, LoadCharacterUnpacksOnlyTheTypesRows) {
  struct Case {
    int type;
    std::vector<std::string> rows;  // rows 5-11 from column 49, first two columns
  };
  const Case cases[] = {
      {1, {"*.", "*.", "*.", "*.", "  ", "  ", "  "}},
      {5, {"*.", "*.", "*.", "*.", "*.", "*.", "*."}},
  };
  for (const Case& c : cases) {
    reset();
    auto e = editor(c.type);
    e->table().at(200, 0) = 254;
    pc().line("200");
    command(*e, f(4));
    // cells() pads the row with blanks, so the rows below a TINY matrix can be compared too.
    for (int r = 0; r < 7; ++r) EXPECT_EQ(cells(5 + r, 2), c.rows[r]) << c.type;
    EXPECT_EQ(pc().row(25), "CURRENT CHARACTER VALUE IS  200");
    EXPECT_EQ(e->state().remembered, 200);
    // Looks at the matrix itself, including rows that are not drawn. For TINY, 254 has bits 3 to 1
    // set as well, but rows 4 and beyond must stay off.
    for (int i = 0; i < matrix::kGridRows; ++i) {
      EXPECT_EQ(e->matrix().on(i, 0), i <= e->state().last_row) << i;
    }
  }
}

TEST_F(SidewaysTest, LoadCharacterKeepsTheCursorAndRewritesTheSizeLine) {
  auto e = editor(4);
  e->handleKey(kEnd);
  // Row 4 is bit 7 - 4 = 3, which is worth 8; it shows up on screen row 5 + 4 = 9.
  e->table().at(9, 14) = 8;  // row 4 of the last column
  pc().line("9");
  command(*e, f(4));
  EXPECT_EQ(pc().row(9).substr(48), "..............*");
  EXPECT_EQ(e->state().cursor_row, 4);
  EXPECT_EQ(e->state().cursor_col, 14);
  EXPECT_EQ(pc().screen.rowText(20).substr(48, 19), "NORMAL   15  BY  5 ");
}

// Codes outside the table are asked for again; the table is never read or written there.
TEST_F(SidewaysTest, CodesOutsideTheTableAreAskedAgain) {
  struct Case {
    std::uint8_t key;
    std::vector<const char*> replies;
    int code;
  };
  const Case cases[] = {
      {f(6), {"256", "-1", "255"}, 255},
      {f(4), {"300", "-5", "66"}, 66},
      {f(9), {"256", "-1", "70"}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    reset();
    auto e = editor(1);
    for (const char* r : c.replies) pc().line(r);
    // F9 goes on reading step keys after it has a valid code, so it needs a backslash to end it.
    if (c.key == f(9)) pc().type("\\");
    // command() also expects the key queue to be empty afterwards, which shows that the two
    // rejected replies were read and a third one asked for.
    command(*e, c.key);
    EXPECT_EQ(e->currentCode(), c.code);
    // Only F4 changes the remembered code; F6 and F9 leave it at its initial 0, although they do
    // set the current code.
    EXPECT_EQ(e->state().remembered, c.key == f(4) ? c.code : 0);
  }
}

TEST_F(SidewaysTest, EmptyReplyStoresUnderTheRememberedCode) {
  auto e = editor(1);
  e->handleKey(kInsert);
  // Before any Load Character: code 0.
  pc().line("");
  command(*e, f(6));
  EXPECT_EQ(e->table().at(0, 0), 128);
  // Load Character 65 makes 65 the remembered code.
  pc().line("65");
  command(*e, f(4));
  // Loading the empty code 65 has cleared the matrix. Turning on the cursor's row 0 then gives
  // every column the value 128, which is checked in slot 5.
  e->handleKey(ctrlF(1));
  pc().line("");
  command(*e, f(6));
  EXPECT_EQ(e->table().at(65, 5), 128);
  // Review Font does not change it.
  pc().line("70").type("\\");
  command(*e, f(9));
  e->handleKey(kEnd);
  e->handleKey(kInsert);
  pc().line("");
  command(*e, f(6));
  // The dot at the End cell is row 3, column 10, so slot 10 gets bit 7 - 3 = 4, worth 16. It goes
  // to code 65, remembered from F4, and not to code 70, which F9 showed last.
  EXPECT_EQ(e->table().at(65, 10), 16);
  EXPECT_EQ(e->table().at(70, 10), 0);
  EXPECT_EQ(e->currentCode(), 65);
}

TEST_F(SidewaysTest, CancelledCommandsChangeNothing) {
  auto e = editor(1);
  e->handleKey(kInsert);
  pc().line("\\");
  command(*e, f(6));
  // A reply that begins with a backslash cancels even when more text follows it.
  pc().line("\\X");
  command(*e, f(4));
  pc().line("\\");
  command(*e, f(9));
  EXPECT_EQ(e->table().at(0, 0), 0);
  EXPECT_TRUE(e->matrix().on(0, 0));
  EXPECT_EQ(pc().row(25), "");
}

// Unlike F6, which takes an empty reply as the remembered code, F4 and F9 report an error and
// leave the matrix as it was.
TEST_F(SidewaysTest, EmptyReplyToLoadCharacterIsErrorFive) {
  for (std::uint8_t key : {f(4), f(9)}) {
    reset();
    startUp(1).key(kInsert).key(key).line("");
    run();
    const std::string prompt =
        key == f(4) ? "CHARACTER VALUE IN DECIMAL?" : "STARTING CHARACTER VALUE IN DECIMAL?";
    EXPECT_EQ(pc().screen.rowText(25).substr(0, prompt.size() + 12), prompt + "   ERROR  5 ");
    EXPECT_EQ(pc().row(5).substr(48), "*..........");
  }
}

TEST_F(SidewaysTest, ReviewFontStepsAndWraps) {
  struct Case {
    const char* start;
    const char* keys;
    int code;
    std::string prompt;
  };
  const std::string go = "+ TO GO FORWARD, - TO GO BACKWARD ?";
  // "+" after 255 gives 0 and "-" before 0 gives 255. Another key leaves the code alone, but the
  // prompt then comes back without the value, until the next step shows it again.
  const Case cases[] = {
      {"255", "+", 0, "CHARACTER VALUE IS  0     " + go},
      {"0", "-", 255, "CHARACTER VALUE IS  255     " + go},
      {"10", "++-", 11, "CHARACTER VALUE IS  11     " + go},
      {"10", "x", 10, go},
      {"10", "x+", 11, "CHARACTER VALUE IS  11     " + go},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.keys);
    reset();
    auto e = editor(1);
    // The low four bits of each code as column 0's dots.
    for (int code = 0; code < 256; ++code) {
      e->table().at(code, 0) = static_cast<std::int16_t>((code & 15) << 4);
    }
    pc().line(c.start).type(c.keys);
    // No backslash is queued, so the command is stopped while waiting for a key and its last
    // prompt is still on row 25.
    fake::runUntilKeysRunOut([&] { e->handleKey(f(9)); });
    EXPECT_EQ(e->currentCode(), c.code);
    EXPECT_EQ(pc().row(25), c.prompt);
    // Row i shows bit 3 - i of the code: 11 is binary 1011, so rows 0, 2 and 3 are on and row 1 is
    // off.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->matrix().on(i, 0), ((c.code >> (3 - i)) & 1) != 0);
    EXPECT_EQ(e->state().remembered, 0);
  }
}

// Neither byte of F1 steps the code or starts printing: the "-" after it takes 20 to 19, and the
// backslash ends the command and clears row 25.
TEST_F(SidewaysTest, ReviewFontReadsATwoByteKeyAsTwoKeys) {
  auto e = editor(1);
  pc().line("20").key(f(1)).type("-\\");
  command(*e, f(9));
  EXPECT_EQ(e->currentCode(), 19);
  EXPECT_EQ(pc().row(25), "");
  EXPECT_TRUE(pc().printer_device.bytes.empty());
}

// In graphics mode the 17 columns reach past the usual matrix area; a mark that is cleared
// must leave no pixels behind.
TEST_F(SidewaysTest, GraphicsMatrixLeavesNoRemnantOfAClearedMark) {
  // The reference is a second PC showing an untouched empty matrix of the same type. Cases that
  // end with Home put the cursor back on the first cell, where the reference has it.
  fake::Pc reference;
  {
    sideways::SidewaysEditor r(reference.machine, true, 6);
    r.drawEditorScreen();
    r.eraseMatrix();
  }
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
  };
  std::vector<std::uint8_t> all_rows_then_erase;
  for (int r = 0; r < 7; ++r) {
    all_rows_then_erase.push_back(ctrlF(1));
    all_rows_then_erase.push_back(kDown);
  }
  all_rows_then_erase.push_back(f(8));
  const Case cases[] = {
      {"every row on, then Erase Matrix", all_rows_then_erase},
      {"last column on, then off", {kEnd, ctrlF(2), ctrlF(4), kHome}},
      {"last row on, then off", {kEnd, ctrlF(1), ctrlF(3), kHome}},
      {"Ins and Del on the last column",
       {kEnd, kInsert, kLeft, kInsert, kDelete, kRight, kDelete, kHome}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    auto e = editor(6, true);
    for (std::uint8_t k : c.keys) e->handleKey(k);
    int differing = 0;
    // Compares the full screen. The 17th column's centre is at x = 400 + 11 * 16 = 576, so an area
    // sized for a narrower matrix would miss marks there.
    for (int y = 0; y < pc::Screen::kHeightPx; ++y) {
      for (int x = 0; x < pc::Screen::kWidthPx; ++x) {
        if (pc().screen.pixel(x, y) != reference.screen.pixel(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
  // The rightmost mark does reach past pixel 519.
  EXPECT_TRUE(reference.screen.pixel(585, 40));
}

TEST_F(SidewaysTest, F10EndsTheProgramWithAClearScreen) {
  startUp(2).key(f(10)).key(kInsert);
  // False means that the program ended by itself before the keys ran out.
  EXPECT_FALSE(fake::runUntilKeysRunOut([&] { sideways::runEditor(pc().machine); }));
  EXPECT_EQ(pc().screenText(), std::string(25, '\n'));
  // The Insert queued behind F10 is still there, so nothing read a key after F10.
  EXPECT_EQ(pc().console.keys.size(), 1u);
}

}  // namespace
}  // namespace sideways_test
