// Whole font files read and written through the PC's file numbers.
#include "font/font_file.h"

#include <gtest/gtest.h>

#include "font/editor_endings.h"

namespace {

using editor_endings::EndingPc;
using editor_endings::FakeImport;

// This layout stands in wherever a test does not depend on which editor is asking.
const pc::FontLayout kFx{pc::EditorLayout::kFx};
// The files of commands, which have no size of their own.
const font::OwnSizes kCommands{};

// The limit caps the bytes handed back, and `whole` tells whether the file ended within it. With a
// six-byte file, a limit of 6 still counts as whole, so the reader has to notice the end of the
// file and not merely that the limit was reached. A limit of 0 gives no bytes and is not whole,
// because bytes remain.
TEST(FontFile, ReadsUpToTheLimitAndSaysWhetherThatWasTheWholeFile) {
  EndingPc p(editor_endings::hangUp);
  p.pc.fs.files["F"] = "abcdef";
  struct Case {
    std::size_t limit;
    std::string bytes;
    bool whole;
  };
  for (const Case& c : {Case{10, "abcdef", true}, Case{6, "abcdef", true}, Case{4, "abcd", false},
                        Case{0, "", false}}) {
    SCOPED_TRACE(c.limit);
    const font::FileBytes got = font::readFontFile(p.machine, 1, "F", kFx, c.limit, kCommands);
    EXPECT_EQ(got.bytes, c.bytes);
    EXPECT_EQ(got.whole, c.whole);
    // Each case uses number 1 again, so a read has to give the number back whether it stopped at
    // the end or at the limit.
    EXPECT_FALSE(p.pc.files.isOpen(1));
  }
  // A failed open reaches the caller as pc::Error, and it too must leave number 1 free.
  EXPECT_THROW(font::readFontFile(p.machine, 1, "MISSING", kFx, 10, kCommands), pc::Error);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

TEST(FontFile, AForeignFontIsReadWholeAsTheImportsCharactersOfTheEditorsLayout) {
  EndingPc p(editor_endings::hangUp);
  FakeImport import;
  import.signature = "STARTFONT";
  // Longer than the limit: the import is given the whole file all the same.
  const std::string bdf = "STARTFONT 2.1\n" + std::string(200, 'x');
  // The record's contents do not matter to the reader. The test only asks that the import's
  // characters come back unchanged.
  const std::vector<pc::GlyphRecord> glyphs = {{65, 0, 0, 0, 0, {1, 2}}};
  import.fonts[bdf] = {glyphs};
  p.machine.fonts = &import;
  p.pc.fs.files["A.BDF"] = bdf;
  p.pc.fs.files["OWN"] = "own bytes";
  p.pc.fs.files["NOT.BDF"] = "STARTFONT, yet the editor's own";
  const pc::FontLayout sideways{pc::EditorLayout::kSideways, 3};
  // 31 is the length of the bytes in NOT.BDF, so that file counts as one of the editor's own
  // sizes.
  const std::size_t own_size[] = {31};
  const font::FileBytes a = font::readFontFile(p.machine, 1, "A.BDF", sideways, 100, own_size);
  ASSERT_TRUE(a.imported);
  EXPECT_EQ(a.imported->records, glyphs);
  EXPECT_FALSE(p.pc.files.isOpen(1));
  // The import is not asked about a file it cannot read, and one it declines is the editor's.
  const font::FileBytes own =
      font::readFontFile(p.machine, 1, "OWN", {pc::EditorLayout::kLq}, 4, kCommands);
  EXPECT_FALSE(own.imported);
  // Only the first 4 of the 9 bytes fit the limit. OWN does not begin with the import's signature,
  // so it takes the plain path.
  EXPECT_EQ(own.bytes, "own ");
  EXPECT_FALSE(own.whole);
  const font::FileBytes declined =
      font::readFontFile(p.machine, 1, "NOT.BDF", sideways, 9, own_size);
  EXPECT_FALSE(declined.imported);
  // The import has already read this file to its end before declining it, yet the bytes returned
  // start at the beginning again and stop at the limit of 9.
  EXPECT_EQ(declined.bytes, "STARTFONT");
  EXPECT_FALSE(declined.whole);
  EXPECT_FALSE(p.pc.files.isOpen(1));
  using Asked = std::vector<std::pair<std::string, pc::FontLayout>>;
  // OWN is absent because mayRead turned it down. The two files that were offered arrived
  // complete, past the limits of 100 and 9, with the caller's layout, including its second value,
  // unchanged.
  EXPECT_EQ(import.asked, (Asked{{bdf, sideways}, {"STARTFONT, yet the editor's own", sideways}}));
}

// With an empty signature the fake import is offered every file. A refusal carries its reason but
// no bytes, so a caller cannot take the contents for a font by mistake.
TEST(FontFile, AnImportsRefusalAndWhyComeBackWithoutTheBytes) {
  EndingPc p(editor_endings::hangUp);
  FakeImport import;
  import.why = "BDF line 1: no SIZE";
  import.refused = {"REFUSED"};
  p.machine.fonts = &import;
  p.pc.fs.files["R"] = "REFUSED";
  const font::FileBytes r = font::readFontFile(p.machine, 1, "R", kFx, 100, kCommands);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.why, import.why);
  EXPECT_EQ(r.bytes, "");
  // Ctrl-C while the import reads the file.
  p.pc.fs.files["BIG"] = std::string(50000, 'x');
  // FakeImport ignores the console it is given, so the checks have to come from around its
  // reading. The counter runs on from the read of R and the break comes only when it equals 2, so
  // that short read must make fewer than two checks.
  p.console.break_at_check = 2;
  EXPECT_THROW(font::readFontFile(p.machine, 1, "BIG", kFx, 10, kCommands), pc::Break);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

// When the import gives a reason, the file's length decides. One trailing 0x1A may be left out of
// the count, and the rest must equal one of the own sizes. Here 12 bytes, or 12 and the mark,
// pass, while 11 bytes, 12 and another byte, or 12 and two marks are refused. The mark alone
// leaves length 0, which is not in the list, and an empty list matches nothing.
TEST(FontFile, ADamagedForeignFontIsTheEditorsOnlyAtTheSizeOfItsOwnFiles) {
  // Every file here begins like a foreign font and is none: the import says why.
  const std::string data = "STARTFONT 12";
  // The matching size stands between two others, so the whole list has to be searched and not just
  // its first or last entry.
  const std::size_t sizes[] = {3, data.size(), 40};
  const struct {
    std::string what;
    std::string file;
    font::OwnSizes own;
    bool refused;
  } cases[] = {
      {"the size", data, sizes, false},
      {"the size and the end mark", data + "\x1a", sizes, false},
      {"a byte past the size", data + "x", sizes, true},
      {"two past it", data + "\x1a\x1a", sizes, true},
      {"a byte short", data.substr(0, data.size() - 1), sizes, true},
      {"nothing but the end mark", "\x1a", sizes, true},
      {"commands", data, kCommands, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndingPc p(editor_endings::hangUp);
    FakeImport import;
    import.why = "BDF line 1: no SIZE";
    p.machine.fonts = &import;
    p.pc.fs.files["D"] = c.file;
    const font::FileBytes d = font::readFontFile(p.machine, 1, "D", kFx, 100, c.own);
    EXPECT_EQ(d.refused, c.refused);
    // The reason is kept even when the file passes as the editor's own, so it can still be told if
    // the editor's reading fails too.
    EXPECT_EQ(d.why, import.why);
    EXPECT_EQ(d.bytes, c.refused ? "" : c.file);  // for the editor's own reading
    EXPECT_EQ(d.name, "D");
    EXPECT_FALSE(p.pc.files.isOpen(1));
  }
}

// A file that says a length before it is read (its bytes are a few of them), and counts the
// bytes it gave.
class SizedFile : public pc::InputFile {
 public:
  SizedFile(std::uint64_t size, std::size_t& given) : size_(size), given_(given) {}
  std::optional<std::uint8_t> next() override {
    // The count belongs to SizedFiles and is shared by reference, so the 20 bytes are a total over
    // all openings and do not start again with a new SizedFile.
    if (given_ == 20) return std::nullopt;
    ++given_;
    return 'S';
  }
  // The announced size is independent of the 20 bytes really given, which lets a test claim
  // gigabytes without holding them.
  std::optional<std::uint64_t> size() const override { return size_; }

 private:
  std::uint64_t size_;
  std::size_t& given_;
};

class SizedFiles : public fake::FileSystem {
 public:
  std::unique_ptr<pc::InputFile> openRead(const std::string&) override {
    // The size is copied at opening, so a change to `size` affects only files opened later, while
    // `given` goes on counting across them.
    return std::make_unique<SizedFile>(size, given);
  }
  std::uint64_t size = 0;
  std::size_t given = 0;
};

TEST(FontFile, AFilePastTheBoundIsRefusedBeforeAnyOfItIsRead) {
  // The bound belongs to the reader itself and has to hold with an import and without one.
  for (const bool with_import : {false, true}) {
    SCOPED_TRACE(with_import);
    SizedFiles fs;
    pc::Files files(fs);
    fake::Pc pc;
    FakeImport import;
    pc::Machine machine{pc.screen, pc.console, pc.printer, files, with_import ? &import : nullptr};
    fs.size = std::uint64_t{3} << 30;
    const font::FileBytes f = font::readFontFile(machine, 1, "HUGE", kFx, 100, kCommands);
    EXPECT_TRUE(f.refused);
    EXPECT_EQ(f.why, "larger than 32 MiB, more than any font");
    EXPECT_EQ(f.bytes, "");
    // The announced size alone must decide. Reading first and measuring afterwards would leave a
    // count here.
    EXPECT_EQ(fs.given, 0U);
    EXPECT_FALSE(files.isOpen(1));
    // At the bound it is read.
    fs.size = pc::kLargestFontFile;
    // The bound itself is allowed; only a larger size is refused. The fake import declines the
    // file with an empty reason, which is no refusal even though kCommands lists no sizes.
    EXPECT_FALSE(font::readFontFile(machine, 1, "HUGE", kFx, 100, kCommands).refused);
    EXPECT_GT(fs.given, 0U);
  }
}

TEST(FontFile, RowTwentyFiveNamesTheFileWithinItsColumns) {
  const std::string why(200, 'w');
  const struct {
    std::string name;
    std::string message;
    std::string line;
  } cases[] = {
      {"A.BDF", "IMPORTED 2", "A.BDF: IMPORTED 2"},
      {"A.BDF", font::refusalText("no font"), "A.BDF: NO FONT ERROR 62"},
      {"A.BDF", font::refusalText(""), "A.BDF: NOT A FONT THIS EDITOR READS ERROR 62"},
      {"A.BDF", font::refusalText("font \xc3\xa9t\xc3\xa9\n"), "A.BDF: FONT ??T??? ERROR 62"},
      // A long name gives way in its middle; a long reason is cut before its number.
      {std::string(70, 'n') + "TAIL.BDF", font::refusalText(why),
       std::string(5, 'n') + "...L.BDF: " + std::string(52, 'W') + "... ERROR 62"},
      // A path keeps its file name, head and all, beside the start of the path.
      {"/tmp/glyphcraft-fuzz/findings/2027-01-03/" + std::string(20, 'd') + "/own_ztxt_bomb.png",
       font::refusalText("no font"),
       "/tmp/glyphcraft-fuzz/findings..." + std::string(11, 'd') +
           "/own_ztxt_bomb.png: NO FONT ERROR 62"},
  };
  for (const auto& c : cases) {
    const std::string line = font::fileLine(c.name, c.message);
    EXPECT_EQ(line, c.line);
    // The line stays within 79 columns, and the error number at its end survives every cut.
    EXPECT_LT(line.size(), 80U);
  }
}

TEST(FontFile, CtrlCStopsALongReadAndClosesTheFile) {
  EndingPc p(editor_endings::hangUp);
  p.pc.fs.files["BIG"] = std::string(50000, 'x');
  EXPECT_EQ(font::readFontFile(p.machine, 1, "BIG", kFx, 60000, kCommands).bytes.size(), 50000U);
  // No import is set here, so the checks come from the reader's own loop: at least one for every
  // 5000 bytes on average.
  EXPECT_GE(p.console.interrupt_checks, 10);
  // The break is matched by equality, so the count must start again or check 2 would already be
  // past.
  p.console.interrupt_checks = 0;
  p.console.break_at_check = 2;
  EXPECT_THROW(font::readFontFile(p.machine, 1, "BIG", kFx, 60000, kCommands), pc::Break);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

// The bytes already end in 0x1A, and the file must hold just that one: nothing is added,
// translated or dropped on the way out.
TEST(FontFile, WritingPutsTheCodecsWholeFileInPlaceAsItStands) {
  fake::Pc pc;
  font::writeFontFile(pc.files, 1, "OUT", std::string("\x1b&\x1a", 3));
  EXPECT_EQ(pc.fs.files.at("OUT"), std::string("\x1b&\x1a", 3));
  EXPECT_FALSE(pc.files.isOpen(1));
}

}  // namespace
