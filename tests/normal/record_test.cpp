/*
 * Checks how characters travel between the dot matrix and the records of a font table: storing
 * packs the dots, sorting reorders the records, review steps through them on the prompt line and
 * showing unpacks one again. The editor holds the matrix and `last_slot`, the index of the last
 * used slot, while the records sit in a separate table passed to each call, so the two have to
 * agree. Replies are queued on the fake PC before the call that reads them.
 */
#include "normal/record.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_pc.h"
#include "test_editor.h"

namespace {

using normal::record::kAttribute;
using normal::record::kCode;
using normal::record::kFirstColumn;

struct FontTest : ::testing::Test {
  fake::Pc pc;
  testing_support::TestEditor editor{pc.machine, false};
  std::unique_ptr<font::FontStorage> table = std::make_unique<font::FontStorage>();

  void SetUp() override {
    editor.drawEditorScreen();
    editor.eraseMatrix();
  }
  // Stores a one-dot character: the dot at (row, col).
  void storeDot(int code, int row, int col) {
    // Without this, dots of the previous call would be packed into the new record too.
    editor.matrix().clear(7, 10);
    editor.matrix().set(row, col, true);
    // Width 11 plus 128 makes the attribute 139.
    normal::storeCharacter(editor, *table, code, 11, 128);
  }
  std::vector<int> codes() const {
    std::vector<int> c;
    for (int s = 0; s <= editor.state().last_slot; ++s) c.push_back(table->at(s, kCode));
    return c;
  }
};

TEST_F(FontTest, PackingPutsRow0InBit7AndKeepsAll11Columns) {
  editor.matrix().set(0, 0, true);
  normal::storeCharacter(editor, *table, 65, 5, 0);
  editor.matrix().clear(7, 10);
  editor.matrix().set(7, 10, true);
  normal::storeCharacter(editor, *table, 66, 11, 128);
  const auto& a = table->record(0);
  EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 7),
            (std::vector<int>{27, 38, 0, 65, 65, 5, 128}));
  // Columns beyond the width of 5 are stored as well, up to position 6 + 10 = 16.
  for (int p = 7; p <= 16; ++p) EXPECT_EQ(a[p], 0) << p;
  EXPECT_EQ(table->at(1, kAttribute), 139);
  EXPECT_EQ(table->at(1, 16), 1);
  EXPECT_EQ(table->at(1, kFirstColumn), 0);
  EXPECT_EQ(editor.state().last_slot, 1);
}

TEST_F(FontTest, DuplicateIsReplacedInPlaceOnlyForExactlyY) {
  storeDot(65, 0, 0);
  storeDot(66, 0, 0);
  struct Case {
    const char* reply;
    int first_column;
  };
  // The dot moves from row 0 (128) to row 1 (64), so the first column tells whether the record was
  // replaced. "Y" comes last because it changes the record the other cases expect untouched.
  for (const Case c : {Case{"y", 128}, Case{"N", 128}, Case{"", 128}, Case{"Y", 64}}) {
    pc.line(c.reply);
    storeDot(65, 1, 0);
    EXPECT_EQ(table->at(0, kFirstColumn), c.first_column) << c.reply;
    EXPECT_EQ(editor.state().last_slot, 1) << c.reply;
  }
  EXPECT_EQ(pc.row(25), "");
}

TEST_F(FontTest, FullTableRefusesANewCode) {
  editor.state().last_slot = 256;
  // Slots 0 to 256 are all in use, and none holds 65, so the store can't turn into a replacement.
  for (int s = 0; s <= 256; ++s) table->at(s, kCode) = 7;
  storeDot(65, 0, 0);
  EXPECT_EQ(editor.state().last_slot, 256);
  EXPECT_EQ(pc.row(25), "   FONT IS FULL");
}

TEST_F(FontTest, SortIsAscendingAndStable) {
  storeDot(66, 0, 0);
  storeDot(65, 0, 0);
  // A second 66, as a loaded file may hold, and a 64.
  editor.state().last_slot = 3;
  table->at(2, kCode) = 66;
  // Tells the two 66s apart: the earlier one has 128 here and must stay in front.
  table->at(2, kFirstColumn) = 99;
  table->at(3, kCode) = 64;
  table->at(0, 18) = 7;  // travels with its record
  normal::sortFont(editor, *table);
  EXPECT_EQ(codes(), (std::vector<int>{64, 65, 66, 66}));
  EXPECT_EQ(table->at(2, kFirstColumn), 128);
  EXPECT_EQ(table->at(2, 18), 7);
  EXPECT_EQ(table->at(3, kFirstColumn), 99);
}

// Review: the reply, then keys, then "\"; the codes the prompt line showed, in order.
struct ReviewCase {
  const char* start;
  const char* keys;
  std::vector<int> shown;
};

class ReviewTest : public FontTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewTest, ShowsCodesInOrder) {
  for (int code : {70, 65, 80}) storeDot(code, 0, 0);
  const ReviewCase& c = GetParam();
  pc.line(c.start);
  std::vector<int> shown;
  // Samples the prompt line each time a key is awaited, so a key that moves nothing records the
  // same code twice. The code starts at offset 19, just after the prefix.
  struct Recorder : pc::Console {
    fake::Pc* pc;
    std::vector<int>* shown;
    std::optional<pc::Key> readKey(int t) override {
      const std::string row = pc->row(25);
      if (row.rfind("CHARACTER VALUE IS ", 0) == 0) shown->push_back(std::stoi(row.substr(19)));
      return pc->console.readKey(t);
    }
  } rec;
  rec.pc = &pc;
  rec.shown = &shown;
  pc.type(c.keys).type("\\");
  pc::Machine m{pc.screen, rec, pc.printer, pc.files};
  testing_support::TestEditor e(m, false);
  // This second editor has its own state, so it must be told how many slots of the shared table
  // are used.
  e.state().last_slot = editor.state().last_slot;
  normal::reviewFont(e, *table);
  EXPECT_EQ(shown, c.shown);
}

// Sorted, the font is 65, 70, 80. A start without a record falls to the next lower code, 72 to 70,
// and 10 wraps round to 80; "+" and "-" wrap at the ends too.
INSTANTIATE_TEST_SUITE_P(Starts, ReviewTest,
                         ::testing::Values(ReviewCase{"", "", {65}}, ReviewCase{"72", "", {70}},
                                           ReviewCase{"10", "", {80}},
                                           ReviewCase{"80", "+", {80, 65}},
                                           ReviewCase{"65", "-x-", {65, 80, 80, 70}},
                                           ReviewCase{"+", "++", {65, 70, 80}}));

TEST_F(FontTest, ReviewOfAnEmptyFontAndOfStartsOutsideTheCodes) {
  normal::reviewFont(editor, *table);
  EXPECT_EQ(pc.row(25), "   NO CHARACTERS IN FONT");
  storeDot(65, 0, 0);
  for (const char* start : {"-1", "256"}) {
    pc.line(start);
    normal::reviewFont(editor, *table);
    EXPECT_EQ(pc.row(25), "   ERROR") << start;
  }
  // The refused start is still remembered.
  EXPECT_EQ(editor.state().remembered, 256);
}

TEST_F(FontTest, ShowCharacterUnpacksEveryCell) {
  storeDot(65, 7, 10);
  // Set after the store, so this dot is only in the matrix and showing the record must clear it.
  editor.matrix().set(0, 0, true);
  normal::showCharacter(editor, *table, 0);
  EXPECT_FALSE(editor.matrix().on(0, 0));
  EXPECT_TRUE(editor.matrix().on(7, 10));
  EXPECT_EQ(pc.row(12), std::string(48, ' ') + "..........*");
}

}  // namespace
