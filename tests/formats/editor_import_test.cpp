// The editors' Load Font From Disk with the real import: a console font loaded with F3 and
// saved again with F5 is the file the converter makes of it, for every editor and layout.
#include <gtest/gtest.h>

#include <functional>

#include "fake_pc.h"
#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/foreign_fonts.h"
#include "formats/psf.h"
#include "lq/lq_editor.h"
#include "normal/normal_editor.h"
#include "sideways/sideways_editor.h"
#include "twopass/twopass_editor.h"

namespace {

using pc::keys::f;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// A console font of 8x8 glyphs for the PC's codes 65 (A), 66 (B) and 201 (U+2554).
std::string consoleFont() {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  set.glyphs = {fixtures::glyph(65,
                                {"..##....", ".#..#...", "#....#..", "######..", "#....#..",
                                 "#....#..", "........", "........"},
                                0, -2, 8),
                fixtures::glyph(66,
                                {"#####...", "#....#..", "#####...", "#....#..", "#####...",
                                 "........", "........", "........"},
                                0, -2, 8),
                fixtures::glyph(201,
                                {"########", "#.......", "#.######", "#.#.....", "#.#.....",
                                 "#.#.....", "#.#.....", "#.#....."},
                                0, -2, 8)};
  return formats::writePsf2(set, formats::CodePage(formats::CodePage::Kind::kCp437)).bytes;
}

using pc::EditorLayout;

struct Case {
  pc::FontLayout layout;
  std::function<void(pc::Machine&)> run;
  std::vector<std::string> start_up;      // replies before the editing loop
  std::vector<std::string> save_replies;  // after the file name
};

TEST(EditorImport, AConsoleFontLoadedAndSavedIsTheImportsFile) {
  const Case cases[] = {
      {{EditorLayout::kFx}, normal::runEditor, {"N", "N"}, {"", "", "", ""}},
      {{EditorLayout::kProprinter}, normal::runEditor, {"N", "Y"}, {"", "", ""}},
      {{EditorLayout::kTwoPass}, twopass::runEditor, {}, {}},
      {{EditorLayout::kSideways, 1}, sideways::runEditor, {"N", "1"}, {}},
      {{EditorLayout::kSideways, 5}, sideways::runEditor, {"N", "5"}, {}},
      {{EditorLayout::kLqDraft}, lq::runEditor, {"1"}, {"N", "N"}},
      {{EditorLayout::kLq}, lq::runEditor, {"2"}, {"N", "N"}},
      {{EditorLayout::kLqProportional}, lq::runEditor, {"3"}, {"N", "N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(formats::layoutName(c.layout.layout));
    fake::Pc pc;
    formats::ForeignFonts fonts;
    pc.machine.fonts = &fonts;
    pc.fs.files["VGA8.PSF"] = consoleFont();
    for (const std::string& reply : c.start_up) pc.line(reply);
    pc.key(f(3)).line("VGA8.PSF");
    pc.key(f(5)).line("OUT.FNT");
    for (const std::string& reply : c.save_replies) pc.line(reply);
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { c.run(pc.machine); }));
    const formats::Source font = formats::readBdfOrPsf(consoleFont(), kPc);
    ASSERT_EQ(pc.fs.files.count("OUT.FNT"), 1u) << pc.screenText();
    EXPECT_EQ(pc.fs.files.at("OUT.FNT"),
              formats::writeEditorFile(font.set, formats::targetFor(c.layout)).bytes);
  }
}

}  // namespace
