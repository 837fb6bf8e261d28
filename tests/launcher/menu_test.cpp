/*
 * Drives the menu on a fake machine: typed keys go in, and the tests read back the screen and the
 * list of starts. The starter launches nothing; it notes the choice and the message rows at that
 * moment, then returns a prepared reply, which the menu shows as its message. A run ends when the
 * menu returns or when the keys are used up, and the result of run tells the two apart.
 */
#include "launcher/menu.h"

#include <gtest/gtest.h>

#include "fake_pc.h"
#include "pc/error.h"

namespace {

// Records what the menu starts and the message rows the menu showed at that moment; each start
// reports the next of `replies`.
class RecordingStarter : public launcher::Starter {
 public:
  // Keeps a reference, so the machine has to outlive the starter.
  explicit RecordingStarter(const fake::Pc& pc) : pc_(pc) {}
  std::vector<std::string> start(const launcher::EditorChoice& choice) override {
    started.push_back(std::string(choice.program) + ":" + std::to_string(choice.selector));
    // The bar separates the two message rows, so a lone "|" means that both were blank.
    shown.push_back(pc_.row(launcher::kMessageRow) + "|" + pc_.row(launcher::kMessageRow + 1));
    // Once the replies are used up, or if none were set, each start counts as a clean end with
    // nothing to report.
    if (replies.empty()) return {};
    // Copied before the erase below, which destroys the element it came from.
    std::vector<std::string> reply = replies.front();
    replies.erase(replies.begin());
    return reply;
  }
  std::vector<std::string> started;
  std::vector<std::string> shown;
  std::vector<std::vector<std::string>> replies;

 private:
  const fake::Pc& pc_;
};

const launcher::MenuInfo kInfo{"1.0.0", "lpt1.prn"};

struct MenuRun {
  // Members are built in the order of declaration, so pc has to stand before the starter that
  // refers to it.
  fake::Pc pc;
  RecordingStarter starter{pc};
  // Types `keys`; true when the menu returned (Q) before they ran out.
  bool run(std::string_view keys) {
    pc.type(keys);
    return !fake::runUntilKeysRunOut(
        [&] { launcher::runMenu(pc.screen, pc.console, starter, kInfo); });
  }
};

TEST(MenuTest, ShowsEveryEditorAndThePrompt) {
  MenuRun menu;
  // With no keys the menu draws itself and is stopped at its first wait, which leaves the screen
  // to be looked at.
  EXPECT_FALSE(menu.run(""));
  const std::string screen = menu.pc.screenText();
  for (const char* line :
       {"GLYPHCRAFT", "1  Normal editor (Epson FX, IBM Proprinter)",
        "2  Two-pass letter-quality editor", "3  LQ-1500 editor", "4  Sideways editor", "Q  Quit",
        "Press 1, 2, 3, 4 or Q:", "Printer output: lpt1.prn"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line;
  }
  // The cursor waits right after the prompt.
  EXPECT_EQ(menu.pc.screen.visibleCursorRow(), launcher::kPromptRow);
  const std::size_t prompt_at =
      menu.pc.screen.rowText(launcher::kPromptRow).find(launcher::kPrompt);
  ASSERT_NE(prompt_at, std::string::npos);
  // The offset counts from 0 and the added 1 makes it a column counted from 1: a prompt of 10
  // characters at offset 16 wants the cursor in column 27.
  EXPECT_EQ(prompt_at + launcher::kPrompt.size() + 1,
            static_cast<std::size_t>(menu.pc.screen.visibleCursorCol()));
}

TEST(MenuTest, EachKeyStartsItsEditorWithItsSelector) {
  const struct {
    char key;
    std::string expected;
  } cases[] = {{'1', "pinfont:1"}, {'2', "pinfont:2"}, {'3', "lqfont:0"}, {'4', "pinfont:4"}};
  for (const auto& c : cases) {
    MenuRun menu;
    EXPECT_FALSE(menu.run(std::string(1, c.key)));
    EXPECT_EQ(menu.starter.started, std::vector<std::string>{c.expected}) << c.key;
  }
}

TEST(MenuTest, ComesBackAfterAnEditorAndStartsTheNext) {
  MenuRun menu;
  // The second start shows that the menu reads keys again after an editor, and true shows that Q
  // ended it.
  EXPECT_TRUE(menu.run("14Q"));
  EXPECT_EQ(menu.starter.started, (std::vector<std::string>{"pinfont:1", "pinfont:4"}));
}

TEST(MenuTest, QuitKeysEndTheMenuAndOtherKeysStartNothing) {
  for (const char* keys : {"Q", "q", "x5 0Q"}) {
    MenuRun menu;
    EXPECT_TRUE(menu.run(keys)) << keys;
    EXPECT_TRUE(menu.starter.started.empty()) << keys;
  }
  MenuRun menu;
  menu.pc.key(pc::keys::f(1));  // extended key 59 is not the ordinary ';' key
  EXPECT_FALSE(menu.run(""));
  EXPECT_TRUE(menu.starter.started.empty());
  EXPECT_NE(menu.pc.row(launcher::kMessageRow).find("leave with Q"), std::string::npos);
}

TEST(MenuTest, CtrlCBreaks) {
  MenuRun menu;
  menu.pc.console.keys.push_back(pc::Key::ordinary(pc::keys::kCtrlC));
  // Calls runMenu directly, so that the exception meets EXPECT_THROW without passing through run.
  EXPECT_THROW(launcher::runMenu(menu.pc.screen, menu.pc.console, menu.starter, kInfo), pc::Break);
}

TEST(MenuTest, WhatTheStarterReportsStaysOnTheMenuUntilTheNextStart) {
  MenuRun menu;
  // One reply for each press of 3: two lines, then a clean end. The first reply is seen in what
  // the second start recorded, as the rows are noted before the menu gets the new reply.
  menu.starter.replies = {
      {"lqfont ended with exit status 1.", "lqfont: the terminal has gone away"}, {}};
  EXPECT_FALSE(menu.run("33"));
  const std::string indent(16, ' ');
  EXPECT_EQ(menu.starter.shown,
            (std::vector<std::string>{"|", indent + "lqfont ended with exit status 1.|" + indent +
                                               "lqfont: the terminal has gone away"}));
  // After a clean end the menu is whole again and the message rows are blank.
  EXPECT_EQ(menu.pc.row(launcher::kMessageRow), "");
  EXPECT_EQ(menu.pc.row(launcher::kMessageRow + 1), "");
  EXPECT_NE(menu.pc.screenText().find("4  Sideways editor"), std::string::npos);
}

TEST(MenuTest, AMessageTooLongForItsPlaceStartsAtTheLeftEdgeWhole) {
  MenuRun menu;
  const std::string long_line =
      "pinfont: Glyphcraft needs a terminal on its standard input and output";
  // The line has 69 characters; behind the indent of 16 that shorter messages get, it would reach
  // column 85.
  menu.starter.replies = {{long_line}};
  EXPECT_FALSE(menu.run("1"));
  EXPECT_EQ(menu.pc.row(launcher::kMessageRow), long_line);
}

}  // namespace
