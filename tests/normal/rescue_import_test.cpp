// The normal editor's font kept when the program is ended from outside, and fonts of other
// formats loaded with F3.
#include <gtest/gtest.h>

#include "font/damaged_fonts.h"
#include "font/editor_endings.h"
#include "normal/font_codec.h"
#include "normal_fixture.h"

namespace normal_test {
namespace {

using editor_endings::EndingPc;
using pc::keys::f;

constexpr const char* kRescue = "glyphcraft-rescue-normal.fnt";

// The start-up answers for the FX or the Proprinter, then the keys of `commands`.
void startUp(fake::Pc& pc, PrinterKind kind) {
  pc.line("N").line(kind == kPro ? "Y" : "N");
}

// Runs the whole program on the typed keys until the hangup ends it. The result is the name of the
// rescue file, or an empty string when none was written.
std::string endWithHangup(EndingPc& p) {
  return editor_endings::rescuedByHangup([&] { normal::runEditor(p.machine); });
}

// The Proprinter's own file form keeps the shift but not the width, so the rescue uses FX commands
// for both kinds and loses nothing.
TEST(NormalRescue, AChangedFontIsWrittenAsFxCommandsWhateverThePrinterKind) {
  for (PrinterKind kind : {kFx, kPro}) {
    SCOPED_TRACE(kind == kFx ? "FX" : "Proprinter");
    EndingPc p(editor_endings::hangUp);
    startUp(p.pc, kind);
    // A width of 7 is more than a Proprinter file keeps (an empty reply reuses the value F4
    // remembered and asks the width), yet it is kept.
    p.pc.key(pc::keys::kInsert).key(f(4)).line("120");
    p.pc.key(f(6)).line("").line("7").line("Y");
    // A typed value makes the FX ask for a width, where the empty reply gives 11. The Proprinter
    // does not ask here, so a reply too many would shift the rest of the dialogue.
    p.pc.key(f(6)).line("66");
    if (kind == kFx) p.pc.line("");
    p.pc.line("N");
    EXPECT_EQ(endWithHangup(p), kRescue);
    // Y to the last question gives attribute 7, the bare width; N gives 128 + 11 = 139. The rescue
    // is in code order, although 120 was stored first. Both characters hold the one dot set at the
    // top left.
    const std::vector<normal::codec::Character> expected = {{66, 139, {128}}, {120, 7, {128}}};
    EXPECT_EQ(p.pc.fs.files.at(kRescue),
              normal::codec::encodeFx(expected, normal::codec::kNoFxSettings));
  }
}

// A rescue is due only for changes that exist nowhere else. A load discards the character stored
// before it, and a download merely reorders the table, so neither may leave a rescue file.
TEST(NormalRescue, NothingIsWrittenWhenTheFontWasSavedOrLoadedSince) {
  struct Case {
    const char* what;
    std::function<void(fake::Pc&)> keys;
  };
  const std::vector<Case> cases = {
      {"untouched", [](fake::Pc&) {}},
      {"saved",
       [](fake::Pc& pc) {
         pc.key(f(6)).line("65").line("").line("N");
         pc.key(f(5)).line("F.FNT").line("N").line("N").line("N").line("N");
       }},
      {"loaded",
       [](fake::Pc& pc) {
         pc.key(f(6)).line("65").line("").line("N");
         pc.key(f(3)).line("OTHER.FNT");
       }},
      {"sorted by a download",
       [](fake::Pc& pc) {
         pc.key(f(3)).line("OTHER.FNT");
         pc.key(f(1)).line("N").line("N").line("N").line("N");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingPc p(editor_endings::hangUp);
    // The codes are listed as 70, 65, so the download in the last case has something to sort.
    p.pc.fs.files["OTHER.FNT"] =
        normal::codec::encodeFx({{{70, 139, {}}, {65, 139, {}}}}, normal::codec::kNoFxSettings);
    startUp(p.pc, kFx);
    c.keys(p.pc);
    EXPECT_EQ(endWithHangup(p), "");
    EXPECT_EQ(p.pc.fs.files.count(kRescue), 0U);
  }
}

// Three program starts share one set of files: the first fails and leaves the rescue, the second
// announces it, and the third loads it.
TEST(NormalRescue, AFatalFaultNamesTheRescueAndTheNextStartSaysItIsThere) {
  EndingPc p([] { throw std::logic_error("table broken"); });
  startUp(p.pc, kFx);
  p.pc.key(f(6)).line("65").line("").line("N");
  // A std::logic_error is not a std::runtime_error, so this catch is reached only if runEditor
  // replaces the fault with one that carries both the old text and the file name.
  try {
    normal::runEditor(p.machine);
    FAIL() << "the fault was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string("table broken; the unsaved font was written to ") + kRescue);
  }
  EndingPc next(editor_endings::hangUp);
  // Only the files pass from one run to the next, as on a real restart.
  next.pc.fs.files = p.pc.fs.files;
  startUp(next.pc, kFx);
  // The old rescue file lies there, but this run changed nothing and so writes none.
  EXPECT_EQ(endWithHangup(next), "");
  EXPECT_EQ(next.pc.row(25), "RESCUED FONT: glyphcraft-rescue-normal.fnt (LOAD IT WITH F3)");
  // Loaded, it is the font again.
  EndingPc again(editor_endings::hangUp);
  again.pc.fs.files = p.pc.fs.files;
  startUp(again.pc, kFx);
  // F4 finds code 65 with its full width of 11, which shows that the character came back. A font
  // loaded from the rescue counts as unchanged, so the hangup writes no second one.
  again.pc.key(f(3)).line(kRescue).key(f(4)).line("65");
  EXPECT_EQ(endWithHangup(again), "");
  EXPECT_EQ(again.pc.row(25), "CHARACTER VALUE IN DECIMAL IS  65       WIDTH IS  11  DOTS");
}

// The import hands over finished records, and the editor stores them alike for both printer kinds.
// Only the layout passed to the import differs.
TEST_F(NormalTest, ForeignFontsAreImportedIntoThePrinterKindsLayout) {
  editor_endings::FakeImport import;
  const std::vector<normal::codec::Character> font = {{65, 139, {1, 2, 3}}, {66, 8, {4}}};
  const std::string psf = "\x36\x04 not a printer file";
  import.fonts[psf] = {{ normal::codec::toRecord(font[0]), normal::codec::toRecord(font[1]) }};
  for (PrinterKind kind : {kFx, kPro}) {
    reset(kind);
    // reset builds a new PC, so the import has to be attached again each time round the loop.
    pc().machine.fonts = &import;
    pc().fs.files["CONSOLE.PSF"] = psf;
    pc().fs.files["OWN.FNT"] = normal::codec::encodeFx({{{67, 139, {9}}}}, {});
    command(f(3), {"CONSOLE.PSF"});
    run();
    EXPECT_EQ(prompt(), "CONSOLE.PSF: IMPORTED 2");
    ASSERT_EQ(editor().state().last_slot, 1);
    EXPECT_EQ(record(0), join({{27, 38, 0, 65, 65, 139, 1, 2, 3}, Bytes(8, 0)}));
    EXPECT_EQ(record(1), join({{27, 38, 0, 66, 66, 8, 4}, Bytes(10, 0)}));
    // A file in the editor's own layout, the import knowing nothing of it, loads as before.
    command(f(3), {"OWN.FNT"});
    run();
    ASSERT_EQ(editor().state().last_slot, 0);
    EXPECT_EQ(record(0), join({{27, 38, 0, 67, 67, 139, 9}, Bytes(10, 0)}));
    const pc::FontLayout layout{kind == kFx ? pc::EditorLayout::kFx
                                            : pc::EditorLayout::kProprinter};
    // Both files were offered to the import, the editor's own among them: its own reading comes
    // into play after the import has declined.
    ASSERT_EQ(import.asked.size(), 2U);
    EXPECT_EQ(import.asked[0], std::make_pair(psf, layout));
    import.asked.clear();
  }
}

TEST_F(NormalTest, AnImportThatGivesNothingKeepsTheFontAndSaysWhy) {
  editor_endings::FakeImport import;
  import.signature = "STARTFONT";
  import.why = "BDF line 2: no ENDFONT";
  import.refused = {"STARTFONT refused"};
  pc::ImportedFont clipped{{normal::codec::toRecord({65, 139, {1}})}, 183, 12, 3};
  import.fonts["STARTFONT clipped"] = clipped;
  const struct {
    std::string file;
    std::string said;  // on row 25
    bool kept;         // the font in memory as it was
  } cases[] = {
      // Damaged, and no command of the editor's in it either.
      {"STARTFONT damaged", "F: BDF LINE 2: NO ENDFONT ERROR 62", true},
      {"STARTFONT refused", "F: BDF LINE 2: NO ENDFONT ERROR 62", true},
      // Damaged as BDF, with the editor's commands after it: the editor's files begin with
      // theirs, so this is nobody's font and a command found in it would cost the font.
      {"STARTFONT own" + normal::codec::encodeFx({{{67, 139, {9}}}}, {}),
       "F: BDF LINE 2: NO ENDFONT ERROR 62", true},
      {"STARTFONT clipped", "F: IMPORTED 1, 183 CLIPPED, 12 MISSING, 3 LEFT OUT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    reset(kFx);
    pc().machine.fonts = &import;
    addChar(70, 139);
    const Bytes before = record(0);
    pc().fs.files["F"] = c.file;
    command(f(3), {"F"});
    run();
    EXPECT_EQ(prompt(), c.said);
    EXPECT_EQ(editor().state().last_slot, 0);
    EXPECT_EQ(record(0) == before, c.kept);
  }
}

TEST_F(NormalTest, ALongFileIsReadOnlyUpToTheBoundAndCtrlCStopsIt) {
  // Foreign bytes past the bound hide a command there.
  const std::string junk(normal::codec::kReadLimit, 'x');
  pc().fs.files["BIG"] = junk + toString(join({{27, 38, 0, 65, 65, 139}, Bytes(11, 1), {26}}));
  addChar(70, 139);
  command(f(3), {"BIG"});
  run();
  EXPECT_EQ(prompt(), "");
  // Character 70 is gone and no error is shown: a file without commands in the part that is read
  // empties the font.
  EXPECT_EQ(editor().state().last_slot, -1);

  EndingPc p(editor_endings::hangUp);
  p.pc.fs.files["BIG"] = pc().fs.files["BIG"];
  p.console.break_at_check = 3;
  startUp(p.pc, kFx);
  p.pc.key(f(3)).line("BIG");
  // The break must leave runEditor as an exception and not turn into a message on the prompt line,
  // and the font file must be closed on the way out.
  EXPECT_THROW(normal::runEditor(p.machine), pc::Break);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

TEST(NormalImport, ADamagedForeignFontIsRefusedAndTheFontStays) {
  // Among them a gzip stream that ends early, once read as commands found in its noise.
  const damaged::WorkingFolder folder;
  const std::vector<damaged::File> files = damaged::writeFiles(folder);
  for (PrinterKind kind : {kFx, kPro}) {
    SCOPED_TRACE(kind == kFx ? "FX" : "Proprinter");
    damaged::HostPc host;
    normal::NormalEditor editor(host.machine, false, kind);
    editor.drawEditorScreen();
    editor.eraseMatrix();
    for (int slot = 0; slot < 3; ++slot) {
      const std::array<std::uint8_t, 11> columns = {static_cast<std::uint8_t>(slot + 1), 0x5A};
      normal::writeRecord(editor.font(), slot, 65 + slot, 139, columns);
    }
    editor.state().last_slot = 2;
    damaged::expectEachKeepsTheFont(
        host, editor, [&] { return editor.font(); }, files);
  }
}

}  // namespace
}  // namespace normal_test
