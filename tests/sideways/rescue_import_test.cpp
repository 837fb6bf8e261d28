// The sideways editor's font kept when the program is ended from outside, and fonts of other
// formats loaded with F3.
#include <gtest/gtest.h>

#include "font/damaged_fonts.h"
#include "font/editor_endings.h"
#include "sideways/font_codec.h"
#include "sideways_fixture.h"

namespace sideways_test {
namespace {

using editor_endings::EndingPc;
using pc::keys::f;

// Drives the sideways editor with queued keys, then checks the files left, the message on row 25
// and the glyph table. The rescue tests queue an edit; the helper here puts the startup answers
// ahead of it, runs the editor until the hangup and returns the rescued file's name, empty when
// nothing was rescued. The import tests build an editor for a given font type and load files
// through F3.
std::string runToHangup(EndingPc& p, int font_type) {
  // Each push_front goes ahead of the one before, so the answers stand here in reverse: the editor
  // reads N, Enter, the type, Enter, then the test's own keys. The type must be a single digit.
  p.pc.console.keys.push_front(pc::Key::ordinary(pc::keys::kEnter));
  p.pc.console.keys.push_front(pc::Key::ordinary(static_cast<std::uint8_t>('0' + font_type)));
  p.pc.console.keys.push_front(pc::Key::ordinary(pc::keys::kEnter));
  p.pc.console.keys.push_front(pc::Key::ordinary('N'));
  return editor_endings::rescuedByHangup([&] { sideways::runEditor(p.machine); });
}

TEST(SidewaysRescue, TheFileNamesItsFontTypeAndEachStartNotesIt) {
  EndingPc p(editor_endings::hangUp);
  p.pc.key(pc::keys::kInsert).key(f(6)).line("65");
  EXPECT_EQ(runToHangup(p, 6), "glyphcraft-rescue-sideways-6.fnt");
  sideways::codec::Font font{};
  font[65][0] = 128;
  EXPECT_EQ(p.pc.fs.files.at("glyphcraft-rescue-sideways-6.fnt"),
            sideways::codec::encode(font, 17));

  struct Case {
    int type;
    std::string note;
  };
  for (const Case& c :
       {Case{6, "RESCUED FONT: glyphcraft-rescue-sideways-6.fnt (LOAD IT WITH F3)"},
        Case{2, "RESCUED FONT: glyphcraft-rescue-sideways-6.fnt (FONT TYPE 6: LOAD WITH F3)"}}) {
    EndingPc next(editor_endings::hangUp);
    // The new start gets the disk with the rescue file on it, yet rescues nothing itself, since no
    // edit is queued.
    next.pc.fs.files = p.pc.fs.files;
    EXPECT_EQ(runToHangup(next, c.type), "");
    EXPECT_EQ(next.pc.row(25), c.note);
  }
}

TEST(SidewaysRescue, ASavedOrLoadedFontIsNotRescued) {
  for (const char* command : {"save", "load"}) {
    SCOPED_TRACE(command);
    EndingPc p(editor_endings::hangUp);
    p.pc.fs.files["OLD.FNT"] = std::string(100, '\x02');
    // The edit comes first, so that without the save or load after it there would be a font to
    // rescue.
    p.pc.key(pc::keys::kInsert).key(f(6)).line("65");
    p.pc.key(std::string(command) == "save" ? f(5) : f(3)).line("OLD.FNT");
    EXPECT_EQ(runToHangup(p, 1), "");
    EXPECT_EQ(p.pc.fs.files.count("glyphcraft-rescue-sideways-1.fnt"), 0U);
  }
}

TEST_F(SidewaysTest, ForeignFontsAreImportedForTheFontTypeAndOwnFilesLoadAsBefore) {
  editor_endings::FakeImport import;
  sideways::codec::Entry entry{};
  entry[11] = 4;
  import.fonts["\x72\xb5\x4a\x86"] = {{ sideways::codec::toRecord(66, entry, 12) }};
  auto e = editor(3);
  pc().machine.fonts = &import;
  pc().fs.files["A.PSF"] = "\x72\xb5\x4a\x86";
  pc().fs.files["OWN.FNT"] = "ABC";  // printable bytes of the editor's own layout
  pc().line("A.PSF");
  command(*e, f(3));
  EXPECT_EQ(e->table().at(66, 11), 4);
  EXPECT_EQ(pc().row(25), "A.PSF: IMPORTED 1");
  pc().line("OWN.FNT");
  command(*e, f(3));
  EXPECT_EQ(e->table().at(0, 0), 'A');
  EXPECT_EQ(e->table().at(0, 2), 'C');
  EXPECT_EQ(e->table().at(66, 11), 4);  // beyond the file's end: kept
  using Asked = std::vector<std::pair<std::string, pc::FontLayout>>;
  const pc::FontLayout layout{pc::EditorLayout::kSideways, 3};
  // The importer is asked about the editor's own file too; it has no entry for ABC, and the bytes
  // then load in the editor's layout.
  EXPECT_EQ(import.asked, (Asked{{"\x72\xb5\x4a\x86", layout}, {"ABC", layout}}));
}

// The editor of the font type, its screen drawn, on `host`.
std::unique_ptr<sideways::SidewaysEditor> editorOn(damaged::HostPc& host, int type) {
  auto e = std::make_unique<sideways::SidewaysEditor>(host.machine, false, type);
  e->drawEditorScreen();
  e->eraseMatrix();
  return e;
}

TEST(SidewaysImport, ADamagedForeignFontIsRefusedAndTheFontStays) {
  const damaged::WorkingFolder folder;
  const std::vector<damaged::File> files = damaged::writeFiles(folder);
  for (const int type : {1, 6}) {
    SCOPED_TRACE(type);
    damaged::HostPc host;
    const auto e = editorOn(host, type);
    // One byte in each of ten codes, at differing rows: (60, 5), (65, 10), (66, 0), (69, 3).
    for (int code = 60; code < 70; ++code) e->table().at(code, code % 11) = 0x5A;
    // The lambda returns the table by value, so a copy taken before a load can't change with it.
    damaged::expectEachKeepsTheFont(
        host, *e, [&] { return e->table(); }, files);
  }
}

TEST(SidewaysImport, OneAtTheLengthOfAFileOfTheEditorsIsItsOwn) {
  // Begins with the PSF1 magic and is no PSF: a TINY font, which a LARGE one loads shifted,
  // with the end mark or without.
  const std::string data = "\x36\x04" + std::string(2816 - 2, '\x11');
  // 2816 bytes are 256 characters of 11; the end mark makes 2817.
  for (const std::string& file : {data, data + '\x1a'}) {
    SCOPED_TRACE(file.size());
    const damaged::WorkingFolder folder;
    folder.write("OWN.PSF", file);
    damaged::HostPc host;
    const auto e = editorOn(host, 5);
    host.pc.key(f(3)).line("OWN.PSF");
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { e->run(); }));
    EXPECT_EQ(host.pc.row(25), "");
    EXPECT_EQ(e->table().at(0, 0), 0x36);
    // Byte 14 falls in code 0 here; at 11 bytes a character it would be byte 3 of code 1.
    EXPECT_EQ(e->table().at(0, 14), 0x11);
  }
}

}  // namespace
}  // namespace sideways_test
