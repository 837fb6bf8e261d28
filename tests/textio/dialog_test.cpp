#include "textio/dialog.h"

#include <gtest/gtest.h>

#include "fake_pc.h"
#include "pc/error.h"

namespace {

using pc::keys::kBackspace;
using pc::keys::kDelete;
using pc::keys::kEscape;
using pc::keys::kLeft;

struct DialogTest : ::testing::Test {
  fake::Pc pc;
  textio::Dialog dialog{pc.screen, pc.console, 70};
  void ordinary(std::uint8_t b) { pc.console.keys.push_back(pc::Key::ordinary(b)); }
};

TEST_F(DialogTest, LinePromptKeepsBlanksAndLeavesTheCursorAfterTheReply) {
  dialog.clearPromptLine();
  pc.line("  abc ");
  EXPECT_EQ(dialog.linePrompt("NAME?"), "  abc ");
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
  // A message after a long reply is still on the screen, whole.
  dialog.say("    ERROR 6 ");
  EXPECT_EQ(pc.row(25), "VALUE?" + std::string(42, '7') + "    ERROR 6");
}

TEST_F(DialogTest, CtrlCWritesBreakAndEndsTheProgram) {
  pc.type("12");
  ordinary(pc::keys::kCtrlC);
  dialog.clearPromptLine();
  EXPECT_THROW(dialog.linePrompt("VALUE?"), pc::Break);
  EXPECT_NE(pc.screenText().find("*Break"), std::string::npos);
}

TEST_F(DialogTest, QuestionPromptAsksAgainAfterRedo) {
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
