// The editors' Load Font From Disk with the real import: a console font loaded with F3 and
// saved again with F5 is the file the converter makes of it, for every editor and layout.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "fake_pc.h"
#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/foreign_fonts.h"
#include "formats/gzip.h"
#include "formats/png_writer.h"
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

// The same font in each format the converter reads, and a photograph-like PNG: a sound picture
// that is no sheet, which no editor can use.
std::vector<std::pair<std::string, std::string>> everyFormat() {
  const formats::Source font = formats::readBdfOrPsf(consoleFont(), kPc);
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string_view to : {"bdf", "psf1", "hex", "png", "otb"}) {
    files.emplace_back(to, formats::writeFont(font, *formats::targetNamed(to), kPc).bytes);
  }
  files.emplace_back("psf.gz", formats::gzip(consoleFont()));
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (std::filesystem::exists(dejavu)) {
    files.emplace_back("ttf", fixtures::readFile(dejavu));
  }
  return files;
}

std::string photograph() {
  const std::array<std::uint8_t, 4> rows = {0x40, 0x80, 0x40, 0x80};
  std::string png;
  formats::appendPng({4, 4, 1, rows.data(), 1}, {}, png);
  return png;
}

TEST(EditorImport, EveryFormatLoadsIntoEveryEditorAndAFailureKeepsTheFont) {
  const Case cases[] = {
      {{EditorLayout::kFx}, normal::runEditor, {"N", "N"}, {"", "", "", ""}},
      {{EditorLayout::kTwoPass}, twopass::runEditor, {}, {}},
      {{EditorLayout::kSideways, 6}, sideways::runEditor, {"N", "6"}, {}},
      {{EditorLayout::kLqProportional}, lq::runEditor, {"3"}, {"N", "N"}},
  };
  const auto files = everyFormat();
  for (const Case& c : cases) {
    for (const auto& [format, bytes] : files) {
      SCOPED_TRACE(std::string(formats::layoutName(c.layout.layout)) + " " + format);
      // Run twice: once to see row 25 after the photograph, once to save what is left.
      for (const bool save : {false, true}) {
        fake::Pc pc;
        formats::ForeignFonts fonts;
        pc.machine.fonts = &fonts;
        pc.fs.files["FONT"] = bytes;
        pc.fs.files["PHOTO.PNG"] = photograph();
        for (const std::string& reply : c.start_up) pc.line(reply);
        pc.key(f(3)).line("FONT");
        pc.key(f(3)).line("PHOTO.PNG");
        if (save) pc.key(f(5)).line("OUT.FNT");
        for (const std::string& reply : save ? c.save_replies : std::vector<std::string>{}) {
          pc.line(reply);
        }
        ASSERT_TRUE(fake::runUntilKeysRunOut([&] { c.run(pc.machine); }));
        if (!save) {
          // The photograph is a sound picture of no font: said, and the font stays.
          EXPECT_EQ(pc.row(25).substr(0, 21), "PHOTO.PNG: PNG SHEET:") << pc.row(25);
          continue;
        }
        ASSERT_EQ(pc.fs.files.count("OUT.FNT"), 1u) << pc.screenText();
        const formats::Source saved =
            formats::readFont(pc.fs.files.at("OUT.FNT"), {kPc, 16, true, c.layout.sideways_type});
        EXPECT_NE(saved.set.find(65), nullptr);
        EXPECT_NE(saved.set.find(66), nullptr);
      }
    }
  }
}

TEST(EditorImport, OwnFilesThatBeginLikeForeignFontsLoadAsTheirLayoutSays) {
  // A LARGE sideways font as the editor saves it, its first code's columns 54 and 4 (the PSF1
  // magic); a two-pass file that begins "STARTFONT" and ends early. Such a file is the editor's
  // only at the length of one of its files.
  sideways::codec::Font large{};
  large[0][0] = 54;
  large[0][1] = 4;
  large[1][3] = 0x81;
  const std::string large_file = sideways::codec::encode(large, 15);
  const std::string short_two_pass = "STARTFONT" + std::string(100, '\x11');
  const struct {
    std::string name;
    std::string file;
    std::function<void(pc::Machine&)> run;
    std::vector<std::string> start_up;
    std::string said;  // on row 25 after the load; empty: cleared
    std::size_t kept;  // bytes of the file that come back first in the editor's save
  } cases[] = {
      // Under VERY LARGE: a short file, no error; its codes fill the table from code 0.
      {"VERY LARGE", large_file, sideways::runEditor, {"N", "6"}, "", 3840},
      // Of no length of the editor's files: refused with the reason, and the font (blank at
      // start-up) stays, so that nothing of the file comes back in the save.
      {"LARGE, short",
       large_file.substr(0, 40),
       sideways::runEditor,
       {"N", "5"},
       "F: PSF GLYPHS OF NO HEIGHT ERROR 62",
       0},
      {"two-pass, short", short_two_pass, twopass::runEditor, {}, "F: BDF LINE 1: ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool save : {false, true}) {
      fake::Pc pc;
      formats::ForeignFonts fonts;
      pc.machine.fonts = &fonts;
      pc.fs.files["F"] = c.file;
      for (const std::string& reply : c.start_up) pc.line(reply);
      pc.key(f(3)).line("F");
      if (save) pc.key(f(5)).line("OUT");
      ASSERT_TRUE(fake::runUntilKeysRunOut([&] { c.run(pc.machine); }));
      if (!save) {
        const std::string row = pc.row(25);
        if (c.said.empty()) {
          EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << row;
        } else {
          EXPECT_NE(row.find(c.said), std::string::npos) << row;
        }
        continue;
      }
      ASSERT_EQ(pc.fs.files.count("OUT"), 1u) << pc.screenText();
      EXPECT_EQ(pc.fs.files.at("OUT").substr(0, c.kept), c.file.substr(0, c.kept));
    }
  }
}

}  // namespace
