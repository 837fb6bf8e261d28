/*
 * Exercises the editors' prompt line against a fake PC. A test queues its keystrokes first,
 * because a prompt call reads from that queue until Enter, and then compares the returned reply
 * with what row 25 shows. The two can differ: a reply may be up to 255 characters long while the
 * row has 80 columns, so a long echo shows only its end behind the mark \xae. A message said
 * straight after it shortens the echo further to make room.
 */
#include "textio/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_pc.h"
#include "pc/error.h"

namespace {

using pc::keys::kBackspace;
using pc::keys::kDelete;
using pc::keys::kEscape;
using pc::keys::kLeft;

// GoogleTest builds a new fixture for each test, so no keys or screen text carry over. The fake PC
// has to be declared before the dialog, which is initialised from its screen and console.
struct DialogTest : ::testing::Test {
  fake::Pc pc;
  textio::Dialog dialog{pc.screen, pc.console};
  void ordinary(std::uint8_t b) { pc.console.keys.push_back(pc::Key::ordinary(b)); }
};

TEST_F(DialogTest, LinePromptKeepsBlanksAndLeavesTheCursorAfterTheReply) {
  dialog.clearPromptLine();
  pc.line("  abc ");
  EXPECT_EQ(dialog.linePrompt("NAME?"), "  abc ");
  // The prompt takes 5 columns and the reply 6, its blanks included, which puts the cursor at
  // column 12. The reply's trailing blank is why four blanks, not three, stand before CHARACTER
  // below.
  EXPECT_EQ(pc.row(25), "NAME?  abc");
  EXPECT_EQ(pc.screen.cursorRow(), 25);
  EXPECT_EQ(pc.screen.cursorCol(), 12);
  dialog.say("   CHARACTER NOT FOUND");
  EXPECT_EQ(pc.row(25), "NAME?  abc    CHARACTER NOT FOUND");
}

TEST_F(DialogTest, LineEditingKeys) {
  pc.type("abcd");
  ordinary(kBackspace);                   // abc
  pc.key(kLeft).key(kLeft).key(kDelete);  // ac, cursor after a
  pc.type("X");                           // aXc
  pc.line("");
  EXPECT_EQ(dialog.readLine(), "aXc");
  pc.type("junk");
  // Escape throws away what was typed but keeps the same read going, so only the text after it is
  // returned.
  ordinary(kEscape);
  pc.line("ok");
  EXPECT_EQ(dialog.readLine(), "ok");
}

TEST_F(DialogTest, RepliesStopAt255CharactersAndNeverScroll) {
  pc.screen.locate(1, 1);
  pc.screen.writeItem("TOP");
  dialog.clearPromptLine();
  pc.line(std::string(300, '7'));
  const std::string reply = dialog.linePrompt("VALUE?");
  EXPECT_EQ(reply, std::string(255, '7'));
  EXPECT_EQ(pc.row(1), "TOP");
  EXPECT_EQ(pc.screen.cursorRow(), 25);
  // The echo shows the end of the reply behind the cut mark; the message after it is whole.
  EXPECT_EQ(pc.screen.rowText(25), "VALUE?\xae" + std::string(73, '7'));
  // The message is 12 columns wide and the echo gives up as many: 6 for the prompt, 1 for the
  // mark, 61 digits and 12 make 80.
  dialog.say("    ERROR 6 ");
  EXPECT_EQ(pc.screen.rowText(25), "VALUE?\xae" + std::string(61, '7') + "    ERROR 6 ");
}

// Replies and messages that passed column 80 together in the four editors.
TEST_F(DialogTest, AMessageAfterALongReplyIsShownWhole) {
  struct Case {
    const char* prompt;
    std::string reply;
    const char* message;
  };
  const Case cases[] = {
      {"PRINTER FORMAT.....FILE NAME FOR LOAD?", "fonts/gothic_v2.fnt",
       "   FONT FILE READ ERROR  62 "},
      {"PRINTER FORMAT.....FILE NAME FOR LOAD?", "fonts/my_gothic_italic_v3.fnt",
       "   FILE NOT FOUND"},
      {"STARTING CHARACTER VALUE IN DECIMAL?", std::string(41, '9'), "    ERROR 6 "},
      {"FILE NAME FOR LOAD?", "fonts/my-very-long-sideways-font-name.sw",
       "   FILE NOT FOUND   ERROR  53 "},
      {"FONT FILE NAME FOR LOAD?", "projects/fonts/letter-quality-serif-v2.lq",
       "   NO CHARACTERS IN FONT"},
      // Exactly to column 80: nothing is cut.
      {"VALUE?", std::string(62, '1'), "    ERROR 6 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    dialog.clearPromptLine();
    pc.line(c.reply);
    EXPECT_EQ(dialog.linePrompt(c.prompt), c.reply);
    dialog.say(c.message);
    const std::string prompt = c.prompt;
    const std::string message = c.message;
    // In the first case 80 - 38 - 28 leaves 14 columns for a reply of 19, so the mark and the last
    // 13 characters, gothic_v2.fnt, are expected. The subtraction is unsigned: prompt and message
    // together must stay under 80 columns in a new case.
    const std::size_t room = 80 - prompt.size() - message.size();
    const std::string echo =
        c.reply.size() <= room ? c.reply : "\xae" + c.reply.substr(c.reply.size() - (room - 1));
    std::string expected = prompt + echo + message;
    expected.resize(80, ' ');
    EXPECT_EQ(pc.screen.rowText(25), expected);
  }
}

TEST_F(DialogTest, AMessageSaidInPartsStillFits) {
  dialog.clearPromptLine();
  pc.line(std::string(60, 'a') + "END");
  dialog.linePrompt("FILE NAME FOR SAVE?");
  // The reply of 63 is cut again for each part: 80 - 19 - 8 leaves 53 columns after the first, and
  // 49 after the second, which hold the mark and 48 characters.
  dialog.say("   ERROR");
  dialog.say(" 61 ");
  EXPECT_EQ(pc.screen.rowText(25),
            "FILE NAME FOR SAVE?\xae" + std::string(45, 'a') + "END   ERROR 61 ");
  EXPECT_EQ(pc.screen.cursorCol(), 80);
}

TEST_F(DialogTest, WhatDoesNotFitTheLineEndsInTheCutMarkAtColumn80) {
  const std::string a70(70, 'a');
  struct Case {
    const char* what;
    std::string prompt;  // answered with `reply` when not empty
    std::string reply;
    std::vector<std::string> said;
    std::string row;
  };
  // The dots take columns 78 to 80, over text already shown if need be: 70 + 11 is one column too
  // many, so the last three characters on the row give way. Parts said after the cut change
  // nothing.
  const Case cases[] = {
      {"one long message", "", "", {std::string(90, 'm')}, std::string(77, 'm') + "..."},
      {"exactly to column 80", "", "", {std::string(80, 'm')}, std::string(80, 'm')},
      {"the parts of a message", "", "", {a70, "   ERROR 5 "}, a70 + "   ERRO..."},
      {"a part after a line filled whole",
       "",
       "",
       {std::string(80, 'm'), "X"},
       std::string(77, 'm') + "..."},
      {"more parts after the cut", "", "", {a70, "   ERROR 5 ", "X", "YZ"}, a70 + "   ERRO..."},
      {"a message after a reply, the reply down to its cut mark",
       "NAME?",
       "abc",
       {std::string(80, 'm')},
       "NAME?\xae" + std::string(71, 'm') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog.clearPromptLine();
    if (!c.prompt.empty()) {
      pc.line(c.reply);
      dialog.linePrompt(c.prompt);
    }
    for (const std::string& part : c.said) dialog.say(part);
    EXPECT_EQ(pc.screen.rowText(25), c.row);
    EXPECT_EQ(pc.screen.cursorCol(), 80);
  }
}

TEST_F(DialogTest, OnlyAMessageDirectlyAfterTheReplyMovesIt) {
  dialog.clearPromptLine();
  pc.line(std::string(70, 'b'));
  dialog.linePrompt("NAME?");
  // Written elsewhere on the row: the echo is no longer the reply's own.
  pc.screen.locate(25, 1);
  dialog.say("   FILE NOT FOUND");
  // The message is 17 wide and overwrites the 5 columns of the prompt and 12 of the 70 letters,
  // leaving 58.
  EXPECT_EQ(pc.row(25), "   FILE NOT FOUND" + std::string(58, 'b'));
  // After the prompt line is cleared, a message starts at column 1 as always.
  dialog.clearPromptLine();
  dialog.say("   NO FONT");
  EXPECT_EQ(pc.row(25), "   NO FONT");
}

TEST_F(DialogTest, ClearPromptLineBlanksAllEightyColumns) {
  pc.screen.locate(25, 1);
  pc.screen.writeClipped(std::string(80, 'x'));
  dialog.clearPromptLine();
  EXPECT_EQ(pc.screen.rowText(25), std::string(80, ' '));
  EXPECT_EQ(pc.screen.cursorCol(), 1);
}

TEST_F(DialogTest, TypingPastTheLineShowsTheCutMark) {
  dialog.clearPromptLine();
  pc.type(std::string(80, 'c'));
  // The check runs at the next wait, while the reply is being typed.
  struct Peek : pc::Console {
    fake::Pc* pc;
    std::string row;
    int cursor_col = 0;
    std::optional<pc::Key> readKey(int t) override {
      // The queue is empty once the dialog has taken all 80 letters and asks for another key, so
      // the row is captured before Enter. The Enter queued here then lets the prompt return.
      if (pc->console.keys.empty()) {
        row = pc->screen.rowText(25);
        cursor_col = pc->screen.visibleCursorCol();
        pc->line("");
      }
      return pc->console.readKey(t);
    }
  } peek;
  peek.pc = &pc;
  textio::Dialog d(pc.screen, peek);
  EXPECT_EQ(d.linePrompt("NAME?"), std::string(80, 'c'));
  // Column 80 stays blank for the cursor while typing goes on: 5 + 1 + 73 + 1 = 80.
  EXPECT_EQ(peek.row, "NAME?\xae" + std::string(73, 'c') + " ");
  EXPECT_EQ(peek.cursor_col, 80);
}

TEST_F(DialogTest, AltKeysAndMouseReportsAtAPrompt) {
  dialog.clearPromptLine();
  pc.type("ab");
  // Alt+c is the letter; Alt+Esc does not erase; a mouse report is passed over.
  pc.console.keys.push_back(pc::Key::withAlt(pc::Key::ordinary('c')));
  pc.console.keys.push_back(pc::Key::withAlt(pc::Key::ordinary(kEscape)));
  pc.console.keys.push_back(pc::Key::mouseReport({pc::Mouse::kLeft, pc::Mouse::kPress, 3, 24}));
  // 8-bit meta arrives as the Latin-1 character itself.
  ordinary(241);  // U+00B1
  pc.line("");
  EXPECT_EQ(dialog.linePrompt("?"), "abc\xf1");
  pc.console.keys.push_back(pc::Key::mouseReport({pc::Mouse::kLeft, pc::Mouse::kRelease, 0, 0}));
  pc.type("+");
  EXPECT_EQ(dialog.readByte(), '+');
  pc.console.keys.push_back(pc::Key::mouseReport({pc::Mouse::kRight, pc::Mouse::kPress, 0, 0}));
  pc.key(pc::keys::kUp);
  EXPECT_EQ(dialog.readKey(), pc::Key::ext(pc::keys::kUp));
}

TEST_F(DialogTest, CtrlCWritesBreakAndEndsTheProgram) {
  pc.type("12");
  ordinary(pc::keys::kCtrlC);
  dialog.clearPromptLine();
  EXPECT_THROW(dialog.linePrompt("VALUE?"), pc::Break);
  EXPECT_NE(pc.screenText().find("*Break"), std::string::npos);
}

TEST_F(DialogTest, QuestionPromptAsksAgainAfterRedo) {
  // Each refused answer takes two rows, the question and the redo line, so the third question is
  // on row 5. The comma is refused here, though numberReply reads 12 from the same text.
  pc.line("12,3").line("x").line("7");
  EXPECT_EQ(dialog.questionInteger("ENTER NUMBER"), 7);
  EXPECT_EQ(pc.row(1), "ENTER NUMBER? 12,3");
  EXPECT_EQ(pc.row(2), "?Redo from start");
  EXPECT_EQ(pc.row(3), "ENTER NUMBER? x");
  EXPECT_EQ(pc.row(5), "ENTER NUMBER? 7");
  EXPECT_EQ(pc.screen.cursorRow(), 6);
}

TEST_F(DialogTest, ReadByteSplitsAnExtendedKeyIntoTwoBytes) {
  pc.key(pc::keys::f(1));
  pc.type("+");
  // The zero byte announces an extended key; its code has to be held for the next call, ahead of
  // the plus sign.
  EXPECT_EQ(dialog.readByte(), 0);
  EXPECT_EQ(dialog.readByte(), pc::keys::f(1));
  EXPECT_EQ(dialog.readByte(), '+');
}

TEST(Cancel, BackslashCancelsAndEmptyIsError5) {
  EXPECT_TRUE(textio::isCancel("\\"));
  EXPECT_TRUE(textio::isCancel("\\abc"));
  EXPECT_FALSE(textio::isCancel("65"));
  try {
    textio::isCancel("");
    ADD_FAILURE();
  } catch (const pc::Error& e) {
    EXPECT_EQ(e.number(), 5);
  }
  EXPECT_TRUE(textio::isYes("Y"));
  EXPECT_FALSE(textio::isYes("y"));
  EXPECT_FALSE(textio::isYes(" Y"));
}

}  // namespace
