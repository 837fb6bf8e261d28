// Whole font files read and written through the PC's file numbers.
#include "font/font_file.h"

#include <gtest/gtest.h>

#include "font/editor_endings.h"

namespace {

using editor_endings::EndingPc;
using editor_endings::FakeImport;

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
    const font::FileBytes got = font::readFontFile(p.machine, 1, "F", "fx", c.limit);
    EXPECT_EQ(got.bytes, c.bytes);
    EXPECT_EQ(got.whole, c.whole);
    EXPECT_FALSE(p.pc.files.isOpen(1));
  }
  EXPECT_THROW(font::readFontFile(p.machine, 1, "MISSING", "fx", 10), pc::Error);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

TEST(FontFile, AForeignFontIsReadAsItsConversionToTheEditorsLayout) {
  EndingPc p(editor_endings::hangUp);
  FakeImport import;
  import.fonts["A.BDF"] = "converted";
  p.machine.fonts = &import;
  p.pc.fs.files["A.BDF"] = "STARTFONT 2.1";
  p.pc.fs.files["OWN"] = "own bytes";
  EXPECT_EQ(font::readFontFile(p.machine, 1, "A.BDF", "sideways-3", 100).bytes, "converted");
  EXPECT_EQ(font::readFontFile(p.machine, 1, "OWN", "lq", 100).bytes, "own bytes");
  using Asked = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(import.asked, (Asked{{"A.BDF", "sideways-3"}, {"OWN", "lq"}}));
}

TEST(FontFile, CtrlCStopsALongReadAndClosesTheFile) {
  EndingPc p(editor_endings::hangUp);
  p.pc.fs.files["BIG"] = std::string(50000, 'x');
  EXPECT_EQ(font::readFontFile(p.machine, 1, "BIG", "fx", 60000).bytes.size(), 50000U);
  EXPECT_GE(p.console.interrupt_checks, 10);
  p.console.interrupt_checks = 0;
  p.console.break_at_check = 2;
  EXPECT_THROW(font::readFontFile(p.machine, 1, "BIG", "fx", 60000), pc::Break);
  EXPECT_FALSE(p.pc.files.isOpen(1));
}

TEST(FontFile, WritingPutsTheBytesBeforeTheEndMarkThatTheCloseAdds) {
  fake::Pc pc;
  font::writeFontFile(pc.files, 1, "OUT", std::string("\x1b&\x1a", 3));
  EXPECT_EQ(pc.fs.files.at("OUT"), std::string("\x1b&\x1a", 3));
  EXPECT_FALSE(pc.files.isOpen(1));
}

}  // namespace
