/*
 * Runs the editor selection and the normal editor's start-up on a fake PC, with typed lines queued
 * in advance and the screen read back as text or pixels. The selection tests pass small callbacks
 * in place of real editors and watch which one runs. The start-up tests wrap the fake console in
 * another pc::Console, so that the screen can be captured at an exact moment and the endless
 * editing loop ended by an exception.
 */
#include <gtest/gtest.h>

#include "fake_pc.h"
#include "normal/normal_editor.h"
#include "pinfont/selection.h"

namespace {

TEST(Selection, OtherValuesShowTheSelectorErrorAndReadOneLine) {
  for (int selector : {0, 3, 255}) {
    fake::Pc pc;
    pc.line("anything").line("left over");
    bool ran = false;
    const pinfont::EditorStart mark = [&](pc::Machine&) { ran = true; };
    // The three editors belong to selectors 1, 2 and 4, in that order, so 3 is an error although
    // the list has a third entry.
    pinfont::runSelected(pc.machine, selector, {mark, mark, mark});
    EXPECT_FALSE(ran);
    EXPECT_EQ(pc.row(1), "0:4 ERROR");
    EXPECT_EQ(pc.row(2),
              "PRESS ANY KEY TO CONTINUE"
              "anything");
    // What remains is the nine characters of "left over" and the key that ends the line.
    EXPECT_EQ(pc.console.keys.size(), 10u);  // only the first line was read
  }
}

TEST(Selection, EachSelectorStartsItsEditor) {
  for (int selector : {1, 2, 4}) {
    fake::Pc pc;
    int ran = 0;
    pinfont::runSelected(pc.machine, selector,
                         {[&](pc::Machine&) { ran = 1; }, [&](pc::Machine&) { ran = 2; },
                          [&](pc::Machine&) { ran = 4; }});
    EXPECT_EQ(ran, selector);
  }
}

// All 25 rows, each ended by a newline. The "\x18" pieces stand apart because a hex escape takes
// every hex digit that follows: joined to "F1=", it would swallow the F and the 1.
constexpr const char* kNormalScreen =
    "NORMAL GLYPHCRAFT   2.3     (C) 2026 THE GLYPHCRAFT DEVELOPERS\n"
    "\n"
    "F1=  Download Font To Printer\n"
    "F2=  Print Current Char On Printer\n"
    "F3=  Load Font From Disk                        ...........\n"
    "F4=  Display Character From Font                ...........\n"
    "F5=  Save Font To Disk                          ...........\n"
    "F6=  Save Character To Font                     ...........\n"
    "F7=  Redraw Just Dots                           ...........\n"
    "F8=  Erase Matrix                               ...........\n"
    "F9=  Review Font                                ...........\n"
    "F10= Return To Main Menu                        ...........\n"
    "\n"
    "\x18"
    "F1= Print Font On Printer\n"
    "\x18"
    "F2= Print Current Char Using Graphics\n"
    "\x18"
    "F4= Print Font Using Graphics\n"
    "\n"
    "INS= Turn Dot ON    DEL= Turn Dot OFF\n"
    "\x18\x19\x1a\x1b HOME END To Move Matrix Cursor\n"
    "\n"
    "HIT \\ (RET) To Cancel Command\n"
    "\n\n\n\n";

// Captures the screen the first time the editing loop waits, then ends the run.
struct FirstWait : pc::Console {
  explicit FirstWait(fake::Pc& p) : pc(p) {}
  fake::Pc& pc;
  std::string screen_at_first_idle;
  int cursor_row = 0, cursor_col = 0;
  std::optional<pc::Key> readKey(int t) override { return pc.console.readKey(t); }
  // The exception is what gets control out of the editing loop; runUntilKeysRunOut is expected to
  // report it as true. The screen must be copied before the throw.
  void idle() override {
    screen_at_first_idle = pc.screenText();
    cursor_row = pc.screen.visibleCursorRow();
    cursor_col = pc.screen.visibleCursorCol();
    throw fake::OutOfKeys{};
  }
};

TEST(NormalStartUp, AsksBothQuestionsThenShowsThePanelAndAnEmptyMatrix) {
  fake::Pc pc;
  FirstWait console(pc);
  pc.line("n");
  // Peek at the questions before answering the second one.
  std::string before_second;
  struct Peek : pc::Console {
    fake::Pc* pc;
    FirstWait* inner;
    std::string* seen;
    std::optional<pc::Key> readKey(int t) override {
      // An empty queue means the "n" line has been used up and the second question is waiting. The
      // snapshot fills seen, so this branch runs once and later reads go straight to inner.
      if (seen->empty() && pc->console.keys.empty()) {
        *seen = pc->screenText();
        pc->line("");
      }
      return inner->readKey(t);
    }
    void idle() override { inner->idle(); }
  } peek;
  // The pointers have no initial values and must be set before the editor reads a key.
  peek.pc = &pc;
  peek.inner = &console;
  peek.seen = &before_second;
  pc::Machine m2{pc.screen, peek, pc.printer, pc.files};
  EXPECT_TRUE(fake::runUntilKeysRunOut([&] { normal::runEditor(m2); }));
  // Cuts the text at the first run of five newlines, which drops the blank rows below the
  // questions.
  EXPECT_EQ(before_second.substr(0, before_second.find("\n\n\n\n\n")),
            "NORMAL GLYPHCRAFT   2.3     (C) 2026 THE GLYPHCRAFT DEVELOPERS\n"
            "\n"
            "\n"
            "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)? n\n"
            "\n"
            "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?");
  EXPECT_EQ(console.screen_at_first_idle, kNormalScreen);
  // Row 5, column 49 is the first dot of the matrix: the F3 line, after 48 columns of label and
  // padding.
  EXPECT_EQ(console.cursor_row, 5);
  EXPECT_EQ(console.cursor_col, 49);
  EXPECT_FALSE(pc.screen.graphicsMode());
}

TEST(NormalStartUp, LowerCaseYSelectsGraphicsAndTheMatrixIsDrawnInDots) {
  fake::Pc pc;
  FirstWait console(pc);
  pc::Machine m{pc.screen, console, pc.printer, pc.files};
  pc.line("y").line("Y");
  EXPECT_TRUE(fake::runUntilKeysRunOut([&] { normal::runEditor(m); }));
  EXPECT_TRUE(pc.screen.graphicsMode());
  // The top-left ring and the bottom-right one; the plus cursor on the first cell.
  EXPECT_TRUE(pc.screen.pixel(398, 36));
  EXPECT_TRUE(pc.screen.pixel(400 + 110 + 9, 40 + 56));
  EXPECT_TRUE(pc.screen.pixel(400, 40));
  // Cell (6, 51) starts at pixel (400, 40), since 50 * 8 = 400 and 5 * 8 = 40: the place where the
  // plus cursor was just found.
  EXPECT_EQ(pc.screen.markAtCell(6, 51), pc::Mark::kEmpty);
  EXPECT_EQ(pc.row(1), "NORMAL GLYPHCRAFT   2.3     (C) 2026 THE GLYPHCRAFT DEVELOPERS");
}

}  // namespace
