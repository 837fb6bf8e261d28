// The rescue of an unsaved font when a run ends from outside or by a fault.
#include "font/rescue.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_pc.h"
#include "pc/error.h"

namespace {

// This is the first name tried. The fake file system adds ".1", ".2" and so on when it is taken.
constexpr const char* kStem = "glyphcraft-rescue-test.fnt";

struct RescueTest : ::testing::Test {
  fake::Pc pc;
  // An empty optional means there is nothing to save.
  std::optional<std::string> unsaved = std::string("FONT\x1a");

  void runEndingWith(const std::function<void()>& end) {
    // The callback reads `unsaved` when it is called, so a test can change the field between runs.
    font::runRescuing(pc.machine, kStem, end, [&] { return unsaved; });
  }
};

TEST_F(RescueTest, AHangupWithAChangedFontWritesTheRescueAndNamesIt) {
  pc.fs.files[kStem] = "an older rescue";
  try {
    // The hang-up must come out again with its signal unchanged and the rescue's name added. The
    // older rescue holds the stem, so the new one goes to ".1" and overwrites nothing.
    runEndingWith([] { throw pc::Hangup(15); });
    FAIL() << "the hang-up was swallowed";
  } catch (const pc::Hangup& h) {
    EXPECT_EQ(h.signal(), 15);
    EXPECT_EQ(h.rescued(), std::string(kStem) + ".1");
  }
  EXPECT_EQ(pc.fs.files[std::string(kStem) + ".1"], "FONT\x1a");
  EXPECT_EQ(pc.fs.files[kStem], "an older rescue");
}

TEST_F(RescueTest, AFatalFaultGoesOnWithAMessageNamingTheFile) {
  try {
    // std::logic_error is not a std::runtime_error, so the handler below catches only the new
    // exception that joins the old message to the file's name.
    runEndingWith([] { throw std::logic_error("broken table"); });
    FAIL() << "the fault was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string("broken table; the unsaved font was written to ") + kStem);
  }
  EXPECT_EQ(pc.fs.files.at(kStem), "FONT\x1a");
}

TEST_F(RescueTest, NothingIsWrittenForAnUnchangedFontABreakOrANormalEnd) {
  runEndingWith([] {});
  // The font still counts as unsaved here, so it is the kind of ending that prevents a rescue.
  EXPECT_THROW(runEndingWith([] { throw pc::Break(); }), pc::Break);
  unsaved.reset();
  try {
    runEndingWith([] { throw pc::Hangup(1); });
  } catch (const pc::Hangup& h) {
    EXPECT_EQ(h.rescued(), "");
  }
  // With nothing to rescue, a fault keeps its own type and is not turned into a runtime_error.
  EXPECT_THROW(runEndingWith([] { throw std::out_of_range("x"); }), std::out_of_range);
  EXPECT_TRUE(pc.fs.files.empty());
}

TEST_F(RescueTest, OpenFilesAreDroppedAndARescueThatCannotBeWrittenIsSaid) {
  pc.files.openForWriting(1, "HALF");
  // Set after HALF is opened, so that only the rescue fails.
  pc.fs.fail_open_with = 61;
  try {
    runEndingWith([] { throw std::runtime_error("fault"); });
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "fault; the unsaved font could not be written to a rescue file");
  }
  EXPECT_FALSE(pc.files.isOpen(1));
  EXPECT_TRUE(pc.fs.files.empty());  // the half-written file was not put in place
  // A rescue that fails must not hide the hang-up itself.
  EXPECT_THROW(runEndingWith([] { throw pc::Hangup(1); }), pc::Hangup);
}

TEST(RescueNote, NamesTheFileOnOneLineCutInTheMiddle) {
  EXPECT_EQ(font::rescueNote("glyphcraft-rescue-normal.fnt"),
            "RESCUED FONT: glyphcraft-rescue-normal.fnt (LOAD IT WITH F3)");
  const std::string far = "/home/somebody/with/a/rather/long/home/folder/glyphcraft-rescue-lq.fnt";
  const std::string note = font::rescueNote(far);
  // The fixed words take 32 columns, which leaves 48 for the path: 21 from its start, three dots
  // and the 24 of the file name.
  EXPECT_EQ(note.size(), 80U);
  EXPECT_EQ(note,
            "RESCUED FONT: /home/somebody/with/a...glyphcraft-rescue-lq.fnt (LOAD IT WITH F3)");
}

TEST(RescueNote, AppearsOnRow25OnlyWhenARescueFileIsThere) {
  fake::Pc pc;
  textio::Dialog dialog(pc.screen, pc.console);
  font::announceRescue(pc.machine, dialog, kStem);
  // Without a rescue file the row is left untouched.
  EXPECT_EQ(pc.row(25), "");
  pc.fs.files[kStem] = "x";
  font::announceRescue(pc.machine, dialog, kStem);
  EXPECT_EQ(pc.row(25), std::string("RESCUED FONT: ") + kStem + " (LOAD IT WITH F3)");
}

}  // namespace
