// The LQ editor's font kept when the program is ended from outside, and fonts of other formats
// loaded with F3.
#include <gtest/gtest.h>

#include "font/damaged_fonts.h"
#include "font/editor_endings.h"
#include "lq/font_codec.h"
#include "lq_fixture.h"

namespace lqtest {
namespace {

using editor_endings::EndingPc;
using lq::FontType;
using pc::keys::f;

constexpr const char* kRescue = "glyphcraft-rescue-lq.fnt";

// Gives the name of the rescue file written at the hang-up, or an empty string when nothing was
// rescued.
std::string runToHangup(EndingPc& p) {
  return editor_endings::rescuedByHangup([&] { lq::runEditor(p.machine); });
}

TEST(LqRescue, AStoredCharacterIsRescuedInTheFontTypesModeWithoutSettings) {
  EndingPc p(editor_endings::hangUp);
  p.pc.line("1");  // draft
  // One dot is drawn before F6 stores it as 65. The replies 2, 1, 1 are width, left and right,
  // while the expected record below holds left 1, width 2, right 1; the dot is the top bit of its
  // first byte, 128.
  p.pc.key(pc::keys::kInsert).key(f(6)).line("65").line("2").line("1").line("1");
  EXPECT_EQ(runToHangup(p), kRescue);
  lq::codec::Character c{65, 1, 2, 1, {128}};
  EXPECT_EQ(p.pc.fs.files.at(kRescue),
            lq::codec::encode({{c}}, lq::codec::Settings{FontType::kDraft, false, false}));

  // A second PC starts with the files the first one left behind, so the rescue file is already
  // there when a font type is picked.
  EndingPc next(editor_endings::hangUp);
  next.pc.fs.files = p.pc.fs.files;
  next.pc.line("3");
  EXPECT_EQ(runToHangup(next), "");  // nothing changed: the type alone is no change
  EXPECT_EQ(next.pc.row(25), "RESCUED FONT: glyphcraft-rescue-lq.fnt (LOAD IT WITH F3)");
}

TEST(LqRescue, ASavedOrLoadedFontIsNotRescued) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "load");
    EndingPc p(editor_endings::hangUp);
    p.pc.fs.files["OLD.LQF"] = defineCommand(66, 0, 1, 0) + bytes({26});
    p.pc.line("2");
    // The store leaves an unsaved change. Without it the empty result below would hold even if
    // neither F5 nor F3 cleared that state.
    p.pc.key(f(6)).line("65").line("1").line("0").line("0");
    if (save) {
      p.pc.key(f(5)).line("NEW.LQF").line("Y").line("N");
    } else {
      p.pc.key(f(3)).line("OLD.LQF");
    }
    EXPECT_EQ(runToHangup(p), "");
    EXPECT_EQ(p.pc.fs.files.count(kRescue), 0U);
  }
}

TEST(LqImport, ForeignFontsAreImportedForTheFontTypeAndOwnFilesLoadAsBefore) {
  struct Case {
    FontType type;
    pc::EditorLayout layout;
  };
  for (const Case& c : {Case{FontType::kDraft, pc::EditorLayout::kLqDraft},
                        Case{FontType::kLetterQuality, pc::EditorLayout::kLq},
                        Case{FontType::kProportional, pc::EditorLayout::kLqProportional}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Session s(c.type);
    // The fake finds fonts by the whole content of a file, so OWN.LQF has no entry here and must
    // load as the editor's own format.
    editor_endings::FakeImport import;
    import.fonts["STARTFONT 2.1\n"] = {{ { 70, 0, 0, 1, 0, { 1, 2, 3 } } }};
    s.pc.machine.fonts = &import;
    s.pc.fs.files["A.BDF"] = "STARTFONT 2.1\n";
    s.pc.fs.files["OWN.LQF"] = "LQ FONT\r\n" + defineCommand(71, 0, 1, 0, {4, 5, 6});
    s.pc.key(f(3)).line("A.BDF");
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.prompt(), "A.BDF: IMPORTED 1");
    // Slots count from 0, so a last slot of 0 means exactly one character.
    ASSERT_EQ(s.lastSlot(), 0);
    EXPECT_EQ(s.recordOf(0), defineCommand(70, 0, 1, 0, {1, 2, 3}));
    s.pc.key(f(3)).line("OWN.LQF");
    ASSERT_TRUE(s.run());
    // The second load replaces the first: slot 0 now holds 71, not 70.
    EXPECT_EQ(s.recordOf(0), defineCommand(71, 0, 1, 0, {4, 5, 6}));
    using Asked = std::vector<std::pair<std::string, pc::FontLayout>>;
    // Both files are offered to the importer, the editor's own too, each with just the layout of
    // the current font type.
    EXPECT_EQ(import.asked,
              (Asked{{"STARTFONT 2.1\n", {c.layout}}, {s.pc.fs.files["OWN.LQF"], {c.layout}}}));
  }
}

TEST(LqImport, ADamagedForeignFontIsRefusedAndTheFontStays) {
  // A gzip stream that ends early was once read as commands: "FONT FILE READ ERROR 2".
  const damaged::WorkingFolder folder;
  const std::vector<damaged::File> files = damaged::writeFiles(folder);
  for (const FontType type : {FontType::kDraft, FontType::kProportional}) {
    SCOPED_TRACE(static_cast<int>(type));
    damaged::HostPc host;
    lq::LqEditor editor(host.machine, type);
    editor.drawEditorScreen();
    editor.eraseMatrix();
    for (int slot = 0; slot < 3; ++slot) {
      // Width 2 makes each record 8 + 3 * 2 = 14 bytes, and the first column byte, 1 to 3, tells
      // the slots apart.
      const std::string command = defineCommand(65 + slot, 1, 2, 1, {slot + 1, 0x5A});
      for (std::size_t k = 0; k < command.size(); ++k) {
        editor.font().at(slot, static_cast<int>(k)) = static_cast<std::uint8_t>(command[k]);
      }
    }
    // Writing into the table does not move this index; 2 is the last of three slots, not their
    // count.
    editor.state().last_slot = 2;
    // The lambda returns the font by value, so each call yields a copy that later loads cannot
    // alter.
    damaged::expectEachKeepsTheFont(
        host, editor, [&] { return editor.font(); }, files);
  }
}

}  // namespace
}  // namespace lqtest
