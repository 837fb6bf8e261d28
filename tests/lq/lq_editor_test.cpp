// The LQ editor's start-up, matrix, spacing questions and the commands between the matrix and
// the font table.
#include <algorithm>
#include <string>
#include <vector>

#include "lq_fixture.h"
#include "textio/forms.h"

namespace lqtest {
namespace {

// The text of a matrix row as drawn: marks at 43 + j * step, nothing else right of column 42.
std::string matrixRow(const std::string& marks, int step) {
  // The 42 blanks fill screen columns 1 to 42, so the first mark lands on 43. With marks "*." and
  // step 4 the result is 42 blanks, "*", three blanks and ".", which puts the marks at 43 and 47.
  // With step 1 nothing goes between them. No blanks follow the last mark, because rows read back
  // from the fake screen are compared without trailing blanks.
  std::string row(42, ' ');
  for (std::size_t j = 0; j < marks.size(); ++j) {
    if (j > 0) row += std::string(static_cast<std::size_t>(step - 1), ' ');
    row += marks[j];
  }
  return row;
}

TEST(LqStartUp, AsksTheFontTypeAfterTheScreenAndAgainUntilItIsOneToThree) {
  struct Case {
    std::vector<std::string> replies;
    int step;
    int columns;
  };
  // The last reply of each case is the one accepted, and those before it must each bring the
  // question back. Step and columns belong together: 9 columns at step 4 end at screen column 75,
  // 29 at step 1 end at 71, and 37 at step 1 end at 79.
  const Case cases[] = {
      {{"0", "4", "", "x", "\\", "-1", "99999", "1"}, 4, 9},
      {{"2"}, 1, 29},
      {{"3"}, 1, 37},
      {{"2.6"}, 1, 37},  // rounded to 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replies.back());
    fake::Pc pc;
    for (const auto& r : c.replies) pc.line(r);
    // Left wraps to the type's last column, where Insert sets a dot.
    pc.key(kLeft).key(kInsert);
    // True means the editor was still waiting for input when the queued keys ran out. If one of
    // the refused replies were accepted, the later ones would be left over as editing keys and the
    // checks below would see the wrong type.
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { lq::runEditor(pc.machine); }));
    const std::string empty(static_cast<std::size_t>(c.columns), '.');
    std::string first = empty;
    first.back() = '*';
    // The title is 25 characters long, so substr(25) takes the rest of the row from where the
    // title ends and keeps the marks at 43. The other rows do the same with the length of their
    // own text, such as 28 for the F1 line.
    EXPECT_EQ(pc.row(1), "LQ1500 GLYPHCRAFT     2.3" + matrixRow(first, c.step).substr(25));
    EXPECT_EQ(pc.row(2), std::string(matrix::kNotice) +
                             matrixRow(empty, c.step).substr(matrix::kNotice.size()));
    EXPECT_EQ(pc.row(4), "F1=  Download Font And Print" + matrixRow(empty, c.step).substr(28));
    EXPECT_EQ(pc.row(24), matrixRow(empty, c.step));
    EXPECT_EQ(pc.row(25), "");
    EXPECT_EQ(pc.screen.visibleCursorRow(), 1);
    // Insert leaves the cursor on the dot it sets. For the first case that is 43 + 8 * 4 = 75.
    EXPECT_EQ(pc.screen.visibleCursorCol(), 43 + (c.columns - 1) * c.step);
  }
}

TEST(LqStartUp, ThePanelAndF10) {
  fake::Pc pc;
  pc.line("2").key(f(10));
  // False is the expected result here: F10 ends the editor, so it returns by itself and does not
  // run out of keys.
  EXPECT_FALSE(fake::runUntilKeysRunOut([&] { lq::runEditor(pc.machine); }));
  EXPECT_EQ(pc.row(1), "");  // F10 clears the screen and ends

  // This editor is given its type directly, so no font type question comes first. The matrix is
  // not erased here, so whole rows can be compared with the panel text and no dots stand to the
  // right of it.
  lq::LqEditor editor(pc.machine, FontType::kLetterQuality);
  editor.drawEditorScreen();
  const char* panel[] = {
      "LQ1500 GLYPHCRAFT     2.3",
      "(C) 2026 THE GLYPHCRAFT DEVELOPERS",
      "",
      "F1=  Download Font And Print",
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
      "INS= Turn Dot ON",
      "DEL= Turn Dot OFF",
      "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor",
      "",
      "HIT \\ (RET) To Cancel Command",
  };
  for (int r = 1; r <= 19; ++r) EXPECT_EQ(pc.row(r), panel[r - 1]) << r;
}

TEST(LqPromptLine, ClearsTheWholeRowAndUsesTheLqHandlerTexts) {
  Session s(FontType::kLetterQuality);
  // All 80 columns of the prompt row are filled first, so a clear that stopped short of the right
  // edge would leave an X for the check to find.
  s.pc.screen.locate(25, 1);
  s.pc.screen.writeClipped(std::string(80, 'X'));
  s.pc.key(f(8));
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(), "");

  struct Case {
    std::string reply;
    std::string prompt;
  };
  // The handler's text is added after the question and the typed reply, which both stay on the
  // row. At start-up the same 99999 is just asked again, so the two questions treat a bad number
  // differently.
  const Case cases[] = {
      {"99999", "CHARACTER VALUE IN DECIMAL?99999    ERROR 6"},
      {"", "CHARACTER VALUE IN DECIMAL?    ERROR 5"},  // F4 tests the cancel reply
  };
  for (const Case& c : cases) {
    Session t(FontType::kLetterQuality);
    t.pc.key(f(4)).line(c.reply);
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.prompt(), c.prompt);
  }
}

TEST(LqSpacing, TheWidthQuestionShowsTheTypesMaximum) {
  struct Case {
    FontType type;
    std::string prompt;
  };
  const Case cases[] = {
      {FontType::kDraft, "WIDTH OF CHARACTER [MAX 9]?"},
      {FontType::kLetterQuality, "WIDTH OF CHARACTER [MAX 29]?"},
      {FontType::kProportional, "WIDTH OF CHARACTER [MAX 37]?"},
  };
  for (const Case& c : cases) {
    Session s(c.type);
    // With no spacing replies queued, the keys run out while the width question waits, and the
    // question itself is what remains on the prompt row.
    s.store("65", {});
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), c.prompt);
  }
}

TEST(LqSpacing, TheLimitMessageWaitsForAKey) {
  struct Case {
    FontType type;
    std::vector<std::string> spacing;
    std::string prompt;
  };
  // Draft allows a sum of 12 and letter quality 36, so 9 + 2 + 2 = 13 and 29 + 4 + 4 = 37 are each
  // one too many. The third case adds the keystroke the message waits for and is back at the width
  // question. The last two stop partway to show the order: width, left, right.
  const Case cases[] = {
      {FontType::kDraft,
       {"9", "2", "2"},
       "LEFT + RIGHT + WIDTH MUST BE LESS THAN OR EQUAL TO  12  [HIT ANY KEY]"},
      {FontType::kLetterQuality,
       {"29", "4", "4"},
       "LEFT + RIGHT + WIDTH MUST BE LESS THAN OR EQUAL TO  36  [HIT ANY KEY]"},
      {FontType::kDraft, {"9", "2", "2", kAnyKey}, "WIDTH OF CHARACTER [MAX 9]?"},
      {FontType::kDraft, {"9"}, "VALUE OF LEFT SPACE?"},
      {FontType::kDraft, {"9", "0"}, "VALUE OF RIGHT SPACE?"},
  };
  for (const Case& c : cases) {
    Session s(c.type);
    s.store("65", c.spacing);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), c.prompt);
    // The slot count moves only after the whole dialogue is accepted, so stopping at a question or
    // at the limit message leaves the font empty.
    EXPECT_EQ(s.lastSlot(), -1);
  }
}

TEST(LqSpacing, StoresWhatTheQuestionsAcceptAndAsksAgainOtherwise) {
  struct Case {
    const char* what;
    FontType type;
    std::vector<std::string> spacing;
    int left, width, right;
  };
  // Replies are typed as width, left, right, while the expected fields follow the record's order
  // of left, width, right. A sum equal to the limit is accepted, as in 9 + 2 + 1 = 12 and 29 + 3 +
  // 4 = 36. A value out of range repeats just its own question, but a sum over the limit starts
  // again from the width. Proportional refuses 38, takes 37 and stores 0 for both spaces.
  const Case cases[] = {
      {"draft at the limit", FontType::kDraft, {"9", "2", "1"}, 2, 9, 1},
      {"draft over the limit, then all three again",
       FontType::kDraft,
       {"9", "2", "2", kAnyKey, "8", "3", "1"},
       3,
       8,
       1},
      {"draft width 10, then width 0", FontType::kDraft, {"10", "0", "0", "0"}, 0, 0, 0},
      {"empty width reply is 0", FontType::kLetterQuality, {"", "1", "1"}, 1, 0, 1},
      {"letter quality over 36",
       FontType::kLetterQuality,
       {"29", "4", "4", kAnyKey, "29", "3", "4"},
       3,
       29,
       4},
      {"negative values are asked again",
       FontType::kLetterQuality,
       {"-1", "3", "-2", "1", "-5", "2"},
       1,
       3,
       2},
      {"proportional asks only the width", FontType::kProportional, {"38", "37"}, 0, 37, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(c.type);
    s.store("65", c.spacing);
    ASSERT_TRUE(s.run());
    ASSERT_EQ(s.lastSlot(), 0);
    EXPECT_EQ(s.recordOf(0), defineCommand(65, c.left, c.width, c.right));
    EXPECT_EQ(s.prompt(), "");
  }
}

TEST(LqSaveCharacter, PacksEachColumnIntoATripletTopBandFirst) {
  struct Case {
    int row, col;
    std::vector<int> triplet;  // of column `col`, stored with width col + 1
  };
  // Row r goes into byte r / 8 of its column as the bit 128 >> (r % 8). Row 7 is therefore 1 in
  // the first byte, row 8 is 128 in the second and row 23 is 1 in the third. The cases take both
  // ends of each band, then a middle column and the last one of letter quality.
  const Case cases[] = {
      {0, 0, {128, 0, 0}},  {7, 0, {1, 0, 0}},  {8, 0, {0, 128, 0}}, {15, 0, {0, 1, 0}},
      {16, 0, {0, 0, 128}}, {23, 0, {0, 0, 1}}, {0, 2, {128, 0, 0}}, {23, 28, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    Session s(FontType::kLetterQuality);
    s.dot(c.row, c.col);
    // Three zero bytes for each earlier column move the expected triplet to its place. For column
    // 2 that is six zeros and then 128, 0, 0.
    std::vector<int> columns(static_cast<std::size_t>(3 * c.col), 0);
    columns.insert(columns.end(), c.triplet.begin(), c.triplet.end());
    s.store("65", {std::to_string(c.col + 1), "0", "0"});
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.recordOf(0), defineCommand(65, 0, c.col + 1, 0, columns));
  }
}

TEST(LqSaveCharacter, ValueRepliesAndTheFullFont) {
  struct Case {
    std::string reply;
    std::string prompt;
    int last_slot;
  };
  // Codes outside 0 to 255 are refused with a message. A reply that starts with a backslash
  // cancels, even with digits after it. &H41 is hexadecimal for 65 and is accepted, so only that
  // case goes on to the width question.
  const Case cases[] = {
      {"256", "   ERROR", -1}, {"-1", "   ERROR", -1}, {"\\", "", -1},
      {"\\65", "", -1},        {"&H41", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Session s(FontType::kProportional);
    s.pc.key(f(6)).line(c.reply);
    if (c.last_slot == 0) s.pc.line("1");
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), c.prompt);
    EXPECT_EQ(s.lastSlot(), c.last_slot);
  }

  // A failed spacing dialogue counts no slot.
  Session s(FontType::kProportional);
  // The width 99999 breaks off the first store, and the loop carries on with the next command.
  // Code 66 must then land in slot 0; had the failed store counted its slot, 66 would be in slot 1
  // behind a half-filled record.
  s.store("65", {"99999"}).store("66", {"1"});
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.lastSlot(), 0);
  EXPECT_EQ(s.recordOf(0), defineCommand(66, 0, 1, 0));

  // All 129 slots in use: a new code is refused before any spacing question, a stored one
  // can still be replaced.
  Session full(FontType::kProportional);
  // Codes 0 to 128 go into the slots of the same number, so the last slot in use is 128. Code 200
  // is not among them and needs a new slot, while 128 is found in its own slot and needs none.
  for (int code = 0; code < 129; ++code) full.addRecord(code, 0, 1, 0);
  full.store("200", {});
  ASSERT_TRUE(full.run());
  EXPECT_EQ(full.prompt(), "   FONT IS FULL");
  EXPECT_EQ(full.lastSlot(), 128);
  // The same editor is run a second time with new keys, since running out of keys leaves its font
  // and state as they were.
  full.store("128", {"Y", "2"});
  ASSERT_TRUE(full.run());
  EXPECT_EQ(full.recordOf(128), defineCommand(128, 0, 2, 0));
}

TEST(LqSaveCharacter, TheDuplicateQuestion) {
  struct Case {
    std::string reply;
    bool replaced;
  };
  // Only a capital Y on its own overwrites. Any other reply here, the empty one included, ends the
  // command with the old record untouched and no spacing question.
  const Case cases[] = {{"Y", true}, {"y", false}, {"N", false}, {"", false}, {"YES", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Session s(FontType::kLetterQuality);
    // Code 70 takes slot 0, so the duplicate is in slot 1. This shows that the slot where the code
    // was found is rewritten, and not simply the first one.
    s.addRecord(70, 0, 1, 0);
    s.addRecord(65, 1, 1, 1, {128, 0, 0});
    s.dot(23, 0);
    s.dot(23, 1);
    s.store("65", {c.reply});
    if (c.replaced) s.replies({"2", "0", "3"});
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.lastSlot(), 1);
    EXPECT_EQ(s.recordOf(1), c.replaced ? defineCommand(65, 0, 2, 3, {0, 0, 1, 0, 0, 1})
                                        : defineCommand(65, 1, 1, 1, {128, 0, 0}));
    EXPECT_EQ(s.prompt(), "");
  }
  Session s(FontType::kLetterQuality);
  s.addRecord(65, 1, 1, 1);
  s.store("65", {});
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(), "   DUPLICATE FOUND, OVERWRITE (Y/N)?");
}

TEST(LqDisplayCharacter, ShowsTheSpacingAndFillsColumnsUpToTheWidth) {
  Session s(FontType::kDraft);
  // Width 9 needs 3 * 9 = 27 column bytes. Byte 8 + 3 * j is the top band of column j, and 128
  // there is row 0, so this character fills the whole first row.
  s.addRecord(70, 0, 9, 0, std::vector<int>(27, 0));
  for (int j = 0; j < 9; ++j) s.editor->font().at(0, 8 + 3 * j) = 128;  // row 0 on
  s.addRecord(71, 2, 5, 1, {0, 0, 1});                                  // row 23 of column 0
  s.pc.key(f(4)).line("70").key(f(4)).line("71");
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.prompt(),
            "WIDTH OF CHARACTER = 5   VALUE OF LEFT SPACE= 2   VALUE OF RIGHT SPACE= 1");
  // Columns 5 to 8 keep the dots of the wider character shown before.
  EXPECT_EQ(s.pc.row(1).substr(42), matrixRow(".....****", 4).substr(42));
  EXPECT_EQ(s.pc.row(24).substr(42), matrixRow("*........", 4).substr(42));
  EXPECT_EQ(s.editor->state().remembered, 71);
  EXPECT_EQ(s.editor->state().cursor_col, 0);

  struct Case {
    int records;
    std::string reply;
    std::string prompt;
  };
  // F4 looks at the font after the code is typed, so even an empty font shows the reply before its
  // message. F9 refuses an empty font before it asks for anything.
  const Case cases[] = {
      {0, "65", "CHARACTER VALUE IN DECIMAL?65   NO CHARACTERS IN FONT"},
      {1, "66", "CHARACTER VALUE IN DECIMAL?66   CHARACTER NOT FOUND"},
      {1, "\\", ""},
      {1, "65", "WIDTH OF CHARACTER = 29   VALUE OF LEFT SPACE= 3   VALUE OF RIGHT SPACE= 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Session t(FontType::kLetterQuality);
    if (c.records) t.addRecord(65, 3, 29, 4);
    t.pc.key(f(4)).line(c.reply);
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.prompt(), c.prompt);
  }
}

TEST(LqDisplayCharacter, GivesBackWhatWasStoredAndItsCodeForAnEmptyStoreReply) {
  Session s(FontType::kProportional);
  std::vector<std::pair<int, int>> dots;
  // The columns are 3, 10, 17 and so on modulo 37, which differ for all 24 rows, so swapped rows,
  // bits or columns would show. The extra dot at row 0, column 36 makes the first row reach the
  // last column, giving marks at 3 and 36.
  for (int i = 0; i < 24; ++i) dots.emplace_back(i, (i * 7 + 3) % 37);
  dots.emplace_back(0, 36);
  for (auto [r, c] : dots) s.dot(r, c);
  s.store("66", {"37"});
  // F8 empties the matrix between storing and showing, so the dots found afterwards can only have
  // come from the stored record.
  s.pc.key(f(8)).key(f(4)).line("66");
  ASSERT_TRUE(s.run());
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 37; ++j) {
      const bool on = std::find(dots.begin(), dots.end(), std::make_pair(i, j)) != dots.end();
      EXPECT_EQ(s.editor->matrix().on(i, j), on) << i << "," << j;
    }
  }
  EXPECT_EQ(s.pc.row(1).substr(42), std::string(3, '.') + "*" + std::string(32, '.') + "*");

  // The value typed at F4 or F9 is reused by an empty store reply; one outside 0-255 could
  // never be downloaded or saved, so it is refused as a typed one is.
  for (int key : {4, 9}) {
    Session t(FontType::kLetterQuality);
    t.addRecord(65, 0, 1, 0);
    // No character 300 is found, yet the value is still remembered. The empty store reply then
    // brings it back, and the range test has to catch it there. The spacing replies left in the
    // queue change neither the message nor the font.
    t.pc.key(f(key)).line("300");
    t.store("", {"1", "0", "0"});
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.prompt(), "   ERROR");
    EXPECT_EQ(t.lastSlot(), 0);
  }
  Session u(FontType::kLetterQuality);
  u.addRecord(66, 0, 1, 0);
  u.pc.key(f(4)).line("66");
  // The remembered 66 is already stored, so the duplicate question comes first and Y answers it.
  // The record is replaced in slot 0 and no slot is added.
  u.store("", {"Y", "1", "0", "0"});
  ASSERT_TRUE(u.run());
  EXPECT_EQ(u.lastSlot(), 0);
  EXPECT_EQ(u.prompt(), "");
}

// Three characters stored in the order 70, 65, 80, each with one dot of its own in column 0.
void reviewFont(Session& s) {
  s.addRecord(70, 0, 1, 0, {128, 0, 0});  // row 0
  s.addRecord(65, 0, 1, 0, {64, 0, 0});   // row 1
  s.addRecord(80, 0, 1, 0, {32, 0, 0});   // row 2
}

TEST(LqReviewFont, StepsThroughTheSlotsInTableOrderAndWraps) {
  struct Case {
    std::string keys;
    int shown;  // code, or 0: the prompt of an invalid key
    int row;    // the dot of column 0 on screen
  };
  // From 65 in slot 1, + goes to 80 in slot 2 and a second + wraps to 70 in slot 0. In order of
  // code the first + would show 70 instead. After x the character stays and a later + still steps
  // on from it. A shown value of -1 marks the review ended by a backslash, which clears the prompt
  // but leaves the last character's dots.
  const Case cases[] = {
      {"", 65, 1},   {"+", 80, 2}, {"++", 70, 0}, {"++-", 80, 2}, {"-", 70, 0},
      {"--", 80, 2}, {"x", 0, 1},  {"x+", 80, 2}, {"+\\", -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(FontType::kLetterQuality);
    reviewFont(s);
    s.pc.key(f(9)).line("65").type(c.keys);
    ASSERT_TRUE(s.run());
    if (c.shown > 0) {
      EXPECT_EQ(s.prompt(), "CHARACTER VALUE IS " + textio::printForm(c.shown) +
                                "    + TO GO FORWARD, - TO GO BACKWARD ?");
    } else if (c.shown == 0) {
      EXPECT_EQ(s.prompt(), "+ TO GO FORWARD, - TO GO BACKWARD ?");
    } else {
      EXPECT_EQ(s.prompt(), "");
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.pc.row(1 + i).substr(42, 2), i == c.row ? "*." : "..") << i;
    }
    // Stepping does not change the remembered code: it stays the one typed at the start, even when
    // another character is on screen.
    EXPECT_EQ(s.editor->state().remembered, 65);
  }

  // Here the keys are typed as a line in reply to the starting code, not as single keystrokes
  // during the review.
  const Case refused[] = {{"66", 0, 0}, {"\\", 0, 0}};
  for (const Case& c : refused) {
    Session s(FontType::kLetterQuality);
    reviewFont(s);
    s.pc.key(f(9)).line(c.keys);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(),
              c.keys == "66" ? "STARTING CHARACTER VALUE IN DECIMAL?66   CHARACTER NOT FOUND" : "");
  }
  Session empty(FontType::kLetterQuality);
  empty.pc.key(f(9));
  ASSERT_TRUE(empty.run());
  EXPECT_EQ(empty.prompt(), "   NO CHARACTERS IN FONT");
}

TEST(LqMatrix, CursorKeysWrapAtTheTypesLastColumnAndRow23) {
  struct Case {
    FontType type;
    int last_col;
  };
  for (const Case& c : {Case{FontType::kDraft, 8}, Case{FontType::kLetterQuality, 28},
                        Case{FontType::kProportional, 36}}) {
    Session s(c.type);
    // From the top left corner, Up and Left wrap to row 23 and the last column, and Right and Down
    // wrap back again. The row and column count from 0 while the screen position starts at 43 and
    // 1, so End in draft gives 43 + 8 * 4 = 75 and row 24.
    s.editor->handleKey(kUp);
    s.editor->handleKey(kLeft);
    EXPECT_EQ(s.editor->state().cursor_row, 23);
    EXPECT_EQ(s.editor->state().cursor_col, c.last_col);
    s.editor->handleKey(kRight);
    s.editor->handleKey(kDown);
    EXPECT_EQ(s.editor->state().cursor_x, 43);
    EXPECT_EQ(s.editor->state().cursor_y, 1);
    s.editor->handleKey(kEnd);
    EXPECT_EQ(s.editor->state().cursor_x, 43 + c.last_col * lq::params(c.type).step_x);
    EXPECT_EQ(s.editor->state().cursor_y, 24);
  }
}

}  // namespace
}  // namespace lqtest
