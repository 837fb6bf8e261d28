// The two-pass editor's font kept when the program is ended from outside, and fonts of other
// formats loaded with F3.
#include <gtest/gtest.h>

#include "font/damaged_fonts.h"
#include "font/editor_endings.h"
#include "twopass/font_codec.h"
#include "twopass_fixture.h"

namespace twopass_test {
namespace {

using editor_endings::EndingPc;
using pc::keys::f;

constexpr const char* kRescue = "glyphcraft-rescue-two-pass.fnt";

// Runs the whole editor from its start until the hangup and gives the name of the rescue file, or
// an empty string when nothing was rescued.
std::string runToHangup(EndingPc& p) {
  return editor_endings::rescuedByHangup([&] { twopass::runEditor(p.machine); });
}

TEST(TwoPassRescue, AStoredCharacterIsRescuedAndTheNextStartSaysSo) {
  EndingPc p(editor_endings::hangUp);
  p.pc.key(pc::keys::kInsert).key(f(6)).line("65");
  EXPECT_EQ(runToHangup(p), kRescue);
  twopass::codec::Font font{};
  // Insert marks the top left cell, and the top row is the high bit of a column byte, hence 128 in
  // byte 0 of slot 65. The rest of the expected font stays zero.
  font[65][0] = 128;
  EXPECT_EQ(p.pc.fs.files.at(kRescue), twopass::codec::encode(font));

  EndingPc next(editor_endings::hangUp);
  next.pc.fs.files = p.pc.fs.files;
  // F3 loads the rescued file and F4 brings code 65 back into the matrix, whose first column is
  // screen column 49, index 48 below.
  next.pc.key(f(3)).line(kRescue).key(f(4)).line("65");
  EXPECT_EQ(runToHangup(next), "");  // loaded: nothing is left to rescue
  EXPECT_EQ(next.pc.row(5).substr(48, 2), "*.");
  // Gets no keys, so row 25 still holds the notice from the start when the hangup comes.
  EndingPc third(editor_endings::hangUp);
  third.pc.fs.files = p.pc.fs.files;
  runToHangup(third);
  EXPECT_EQ(third.pc.row(25), "RESCUED FONT: glyphcraft-rescue-two-pass.fnt (LOAD IT WITH F3)");
}

TEST(TwoPassRescue, ASavedFontIsNotRescued) {
  EndingPc p(editor_endings::hangUp);
  p.pc.key(pc::keys::kInsert).key(f(6)).line("65").key(f(5)).line("F.TPF");
  EXPECT_EQ(runToHangup(p), "");
  EXPECT_EQ(p.pc.fs.files.count(kRescue), 0U);
}

TEST_F(TwoPassTest, ForeignFontsAreImportedAndOwnFilesLoadAsBefore) {
  editor_endings::FakeImport import;
  twopass::codec::Record record{};
  record[30] = 7;
  import.fonts["STARTFONT 2.1"] = {{ twopass::codec::toRecord(66, record) }};
  pc().machine.fonts = &import;
  pc().fs.files["A.BDF"] = "STARTFONT 2.1";
  std::string own(12288, '\0');
  own[48 * 67] = 9;
  pc().fs.files["OWN.TPF"] = own;  // printable first bytes would change nothing either
  pc().key(f(3)).line("A.BDF");
  run();
  EXPECT_EQ(prompt(), "A.BDF: IMPORTED 1");
  EXPECT_EQ(editor().font().at(66, twopass::record::kFirstPass + 30), 7);
  pc().key(f(3)).line("OWN.TPF");
  run();
  EXPECT_EQ(editor().font().at(66, twopass::record::kFirstPass + 30), 0);
  EXPECT_EQ(editor().font().at(67, twopass::record::kFirstPass), 9);
  using Asked = std::vector<std::pair<std::string, pc::FontLayout>>;
  const pc::FontLayout layout{pc::EditorLayout::kTwoPass};
  // The importer is asked about both files, the editor's own included, and gets the full contents
  // each time. It knows no font for the second, which then loads as the editor's own.
  EXPECT_EQ(import.asked, (Asked{{"STARTFONT 2.1", layout}, {own, layout}}));
}

TEST(TwoPassImport, ADamagedForeignFontIsRefusedAndTheFontStays) {
  const damaged::WorkingFolder folder;
  const std::vector<damaged::File> files = damaged::writeFiles(folder);
  damaged::HostPc host;
  twopass::TwoPassEditor editor(host.machine);
  editor.drawEditorScreen();
  editor.eraseMatrix();
  // Ten stored characters, each with its byte in another column, from 60 % 24 = 12 to 69 % 24 =
  // 21, so that a slot moved or overwritten would show.
  for (int code = 60; code < 70; ++code) {
    editor.font().at(code, twopass::record::kCode) = static_cast<std::int16_t>(code);
    editor.font().at(code, twopass::record::kFirstPass + code % 24) = 0x5A;
  }
  // The lambda returns by value, so each call gives a copy of the table that a later load cannot
  // change.
  damaged::expectEachKeepsTheFont(
      host, editor, [&] { return editor.font(); }, files);
}

TEST(TwoPassImport, OneAtTheLengthOfAFileOfTheEditorsIsItsOwn) {
  // Begins like a BDF font and is none; with the end mark or without, it is a whole font.
  const std::string data = "STARTFONT 2.1\n" + std::string(12288 - 14, '\x11');
  // The first line is 14 bytes long, which makes the data exactly 12288 bytes, and 12289 with the
  // end mark.
  for (const std::string& file : {data, data + '\x1a'}) {
    SCOPED_TRACE(file.size());
    const damaged::WorkingFolder folder;
    folder.write("OWN.BDF", file);
    damaged::HostPc host;
    twopass::TwoPassEditor editor(host.machine);
    editor.drawEditorScreen();
    editor.eraseMatrix();
    host.pc.key(f(3)).line("OWN.BDF");
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
    EXPECT_EQ(host.pc.row(25), "");
    EXPECT_EQ(editor.font().at(0, twopass::record::kFirstPass), 'S');
    // Byte 47 of slot 255 is 255 * 48 + 47 = 12287, the last data byte.
    EXPECT_EQ(editor.font().at(255, twopass::record::kFirstPass + 47), 0x11);
    EXPECT_EQ(editor.state().last_slot, 255);
  }
}

}  // namespace
}  // namespace twopass_test
