// F6 Save Character To Font and F4 Display Character From Font.
#include <optional>

#include "normal_fixture.h"

namespace normal_test {
namespace {

using pc::keys::f;

// One run of F6: the replies in the order typed, then what is stored. The attribute is the width,
// plus 128 when the character is not shifted: width 5 with Y gives 5, the default width 11 with N
// gives 128 + 11 = 139.
struct StoreCase {
  PrinterKind kind;
  std::vector<std::string_view> replies;
  std::optional<int> code;  // nothing: no record stored
  int attribute;
  std::string_view prompt_after;
};

// A backslash cancels at the value and width questions, even in front of digits. A small y does
// not count as yes, so width 11 with y still gives 139. A bad value ends the command on the FX,
// while the Proprinter asks again: 32 and 127 are turned down before 65 is stored.
TEST_F(NormalTest, SaveCharacterChecksValueWidthAndShift) {
  const std::vector<StoreCase> cases = {
      {kFx, {"255", "", "N"}, 255, 139, ""},
      {kFx, {"65", "5", "Y"}, 65, 5, ""},
      {kFx, {"0", "11", "y"}, 0, 139, ""},
      {kFx, {"abc", "", ""}, 0, 139, ""},
      {kFx, {"65", "", "\\"}, 65, 139, ""},  // "\" at the shift question is "not shifted"
      {kFx, {"256"}, std::nullopt, 0, "   ERROR"},
      {kFx, {"-1"}, std::nullopt, 0, "   ERROR"},
      {kFx, {"65", "4"}, std::nullopt, 0, "   ERROR"},
      {kFx, {"65", "12"}, std::nullopt, 0, "   ERROR"},
      {kFx, {"\\"}, std::nullopt, 0, ""},
      {kFx, {"\\65"}, std::nullopt, 0, ""},
      {kFx, {"65", "\\"}, std::nullopt, 0, ""},
      {kFx, {"99999"}, std::nullopt, 0, "CHARACTER VALUE IN DECIMAL?99999   ERROR  6"},
      // The Proprinter's width is 11 and not asked: "N" answers the shift question.
      {kPro, {"33", "N"}, 33, 139, ""},
      {kPro, {"126", "Y"}, 126, 11, ""},
      {kPro, {"32", "127", "65", "Y"}, 65, 11, ""},
      {kPro, {"32", "\\"}, std::nullopt, 0, ""},
      {kPro, {"200"}, std::nullopt, 0, "VALUE MUST BE 33-126, CHARACTER VALUE IN DECIMAL?"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(c.kind);
    // In a column byte the top dot is 128 and the bottom dot is 1, so this sets two opposite
    // corners of the matrix.
    drawMatrix({128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    pc().key(f(6));
    for (std::string_view r : c.replies) pc().line(r);
    run();
    EXPECT_EQ(prompt(), c.prompt_after);
    if (!c.code) {
      EXPECT_EQ(editor().state().last_slot, -1);
      continue;
    }
    ASSERT_EQ(editor().state().last_slot, 0);
    // The record has the same form for both printer kinds: six header bytes with the code twice,
    // then eleven columns.
    EXPECT_EQ(record(0), join({{27, 38, 0, *c.code, *c.code, c.attribute},
                               {128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}));
  }
}

TEST_F(NormalTest, EmptyValueReusesTheRememberedValueAndAsksTheWidth) {
  struct Case {
    PrinterKind kind;
    std::string_view remembered;  // typed at F4, which finds nothing
    std::vector<std::string_view> replies;
    std::optional<int> code;
    int attribute = 0;
  };
  const std::vector<Case> cases = {
      {kFx, "200", {"", "7", "N"}, 200, 135},
      {kPro, "65", {"", "7", "N"}, 65, 135},  // the width is asked on this path even for the PRO
      {kPro, "65", {"20", "", "", "Y"}, 65, 11},
      // Remembered values the printer kind cannot take are refused.
      {kFx, "300", {""}, std::nullopt},
      {kPro, "200", {""}, std::nullopt},
      {kPro, "0", {"20", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    reset(c.kind);
    // The font is empty, so F4 only leaves its number behind as the remembered value. In the third
    // case F6 then turns down 20, takes 65 for the empty reply and 11 for the empty width.
    command(f(4), {c.remembered});
    pc().key(f(6));
    for (std::string_view r : c.replies) pc().line(r);
    run();
    if (!c.code) {
      EXPECT_EQ(prompt(), "   ERROR");
      EXPECT_EQ(editor().state().last_slot, -1);
      continue;
    }
    ASSERT_EQ(editor().state().last_slot, 0);
    // Byte 3 of a record is the code and byte 5 the attribute.
    EXPECT_EQ(editor().font().at(0, 3), *c.code);
    EXPECT_EQ(editor().font().at(0, 5), c.attribute);
  }
}

TEST_F(NormalTest, SaveCharacterAsksBeforeReplacingADuplicate) {
  command(f(6), {"65", "", "N"});
  run();
  drawMatrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255});
  command(f(6), {"65", "9", "N"});
  run();
  EXPECT_EQ(prompt(), "   DUPLICATE FOUND, OVERWRITE (Y/N)?");
  // The run before ended at the unanswered question, so F6 and its replies are typed again from
  // the start. N keeps the first record, saved from an empty matrix; Y below puts width 9 (128 + 9
  // = 137) and the new column into the same slot.
  command(f(6), {"65", "9", "N", "N"});
  run();
  EXPECT_EQ(record(0), join({{27, 38, 0, 65, 65, 139}, Bytes(11, 0)}));
  command(f(6), {"65", "9", "N", "Y"});
  run();
  EXPECT_EQ(prompt(), "");
  ASSERT_EQ(editor().state().last_slot, 0);
  EXPECT_EQ(record(0), join({{27, 38, 0, 65, 65, 137}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}}));
}

TEST_F(NormalTest, SaveCharacterLeavesTheCursorAndAFullFontRefusesANewCode) {
  pc().key(pc::keys::kDown).key(pc::keys::kRight);
  // Slots 0 to 256 are now taken. None holds code 65, so the save has no duplicate to overwrite
  // and would need a new slot.
  for (int s = 0; s < 257; ++s) addChar(1, 139);  // as a file of 257 commands leaves it
  command(f(6), {"65", "", "N"});
  run();
  EXPECT_EQ(prompt(), "   FONT IS FULL");
  EXPECT_EQ(editor().state().last_slot, 256);
  EXPECT_EQ(editor().state().cursor_row, 1);
  EXPECT_EQ(editor().state().cursor_col, 1);
}

TEST_F(NormalTest, DisplayCharacterReportsOrShowsAndHomesTheCursor) {
  command(f(4), {"65"});
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?65   NO CHARACTERS IN FONT");
  EXPECT_EQ(editor().state().remembered, 65);

  addChar(66, 9, {255, 129, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  command(f(4), {"67"});
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?67   CHARACTER NOT FOUND");
  EXPECT_EQ(editor().state().remembered, 67);
  EXPECT_FALSE(editor().matrix().on(0, 0));

  pc().key(pc::keys::kEnd);
  command(f(4), {"66"});
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL IS  66       WIDTH IS  9  DOTS");
  EXPECT_EQ(editor().state().remembered, 66);
  EXPECT_EQ(editor().state().cursor_row, 0);
  EXPECT_EQ(editor().state().cursor_col, 0);
  // Column 0 all on, column 1 the top and bottom dots, column 10 the bottom dot.
  EXPECT_EQ(pc().row(5).substr(48), "**.........");
  EXPECT_EQ(pc().row(6).substr(48), "*..........");
  // Screen row 5 holds matrix row 0, so row 12 is the bottom row. Column 10 lies right of the
  // width 9 and is shown all the same.
  EXPECT_EQ(pc().row(12).substr(48), "**........*");
}

TEST_F(NormalTest, DisplayCharacterCancelsAndTreatsAnEmptyReplyAsError5) {
  // All of column 0 is on in this character, so the dot at (0, 0) would give away that it was
  // displayed. An empty reply is an error here, while at F6 it stands for the remembered value.
  addChar(65, 139, {255});
  command(f(4), {"\\"});
  run();
  EXPECT_EQ(prompt(), "");
  command(f(4), {""});
  run();
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL?   ERROR  5");
  EXPECT_EQ(editor().state().remembered, 0);
  EXPECT_FALSE(editor().matrix().on(0, 0));
}

// The whole program: start-up answers, dots set with the keys, stored, shown again.
TEST_F(NormalTest, StoredCharacterComesBackAfterTheMatrixIsErased) {
  pc().line("N").line("N");
  pc().key(pc::keys::kInsert).key(pc::keys::kDown).key(pc::keys::kRight).key(pc::keys::kInsert);
  command(f(6), {"72", "6", "Y"});
  pc().key(f(8));
  command(f(4), {"72"});
  fake::Pc& p = pc();
  // runEditor() gets only the machine, not the fixture's editor, so the result is read from the
  // screen.
  ASSERT_TRUE(fake::runUntilKeysRunOut([&] { normal::runEditor(p.machine); }));
  EXPECT_EQ(prompt(), "CHARACTER VALUE IN DECIMAL IS  72       WIDTH IS  6  DOTS");
  EXPECT_EQ(pc().row(5).substr(48), "*..........");
  EXPECT_EQ(pc().row(6).substr(48), ".*.........");
}

}  // namespace
}  // namespace normal_test
