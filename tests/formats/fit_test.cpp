// Fonts fitted to the printer's dots: the rules on small glyphs, and real console and outline
// fonts printed and measured on printview's paper.
#include "formats/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "fake_pc.h"
#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/foreign_fonts.h"
#include "formats/outline.h"
#include "launcher/convert_command.h"
#include "launcher/print_command.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "printhead/print_head.h"
#include "printview/interpreter.h"
#include "twopass/font_codec.h"
#include "twopass/twopass_editor.h"

namespace {

namespace fs = std::filesystem;
using fixtures::glyph;
using formats::Layout;

const fs::path kTerminus16 = "/usr/share/consolefonts/Uni2-Terminus16.psf.gz";
const fs::path kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// ---- the rules ----

// A square-pixel font of one glyph: a 3 by 3 block standing on the baseline, or `rows`.
formats::GlyphSet squareFont(std::initializer_list<std::string_view> rows, int y_offset = 0) {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  set.glyphs = {glyph(65, rows, 0, y_offset, static_cast<int>(rows.begin()->size()))};
  return set;
}

// The upright rows of the written character, as '#' and '.'.
std::string writtenPicture(const formats::GlyphSet& set, const formats::EditorTarget& t,
                           int* narrowed = nullptr) {
  const formats::EditorOutput out = formats::writeEditorFile(set, t);
  if (narrowed) *narrowed = out.narrowed;
  const formats::GlyphSet back = formats::readEditorFile(out.bytes, t.layout, t.sideways_type);
  const formats::Glyph* g = back.find(65);
  if (g == nullptr) return "missing";
  // Trimmed to the ink, so that the picture shows the scaling alone.
  int left = g->bitmap.width();
  int right = 0;
  int top = g->bitmap.height();
  int bottom = 0;
  for (int y = 0; y < g->bitmap.height(); ++y) {
    for (int x = 0; x < g->bitmap.width(); ++x) {
      if (!g->bitmap.dot(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  std::string out_rows;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) out_rows += g->bitmap.dot(x, y) ? '#' : '.';
    out_rows += '\n';
  }
  return out_rows;
}

TEST(Fitting, EachLayoutWidensBySquarePixelsToItsColumnPitch) {
  const formats::GlyphSet block = squareFont({"###", "#.#", "###"});
  // Fourteen rows: tall enough for the LQ's draft, which draws a font of letters well short of
  // its eighteen rows larger.
  const formats::GlyphSet bar =
      squareFont({"######", "#....#", "#....#", "#....#", "#....#", "#....#", "#....#", "#....#",
                  "#....#", "#....#", "#....#", "#....#", "#....#", "#....#"});
  std::string bar_drawn = "#.#.\n";
  for (int row = 1; row < 14; ++row) bar_drawn += "#..#\n";
  struct Case {
    Layout layout;
    int sideways_type;
    bool square;
    const formats::GlyphSet& font;
    std::string_view picture;
  };
  const Case cases[] = {
      // 120/72: 3 pixels to 5 columns, every other dot of a run as the FX prints them, the
      // same columns in every row.
      {Layout::kFx, 0, false, block, "#.#.#\n#...#\n#.#.#\n"},
      {Layout::kProprinter, 0, false, block, "#.#.#\n#...#\n#.#.#\n"},
      {Layout::kFx, 0, true, block, "###\n#.#\n###\n"},
      // 240/144: the same; 360/180: twice as wide.
      {Layout::kTwoPass, 0, false, block, "#.#.#\n#...#\n#.#.#\n"},
      {Layout::kLq, 0, false, block, "#.#.#\n#...#\n#.#.#\n"},
      {Layout::kLqProportional, 0, false, block, "#.#.#\n#...#\n#.#.#\n"},
      // Draft columns are 1/120 inch, wider than the 1/180 inch rows: 6 pixels to 4.
      {Layout::kLqDraft, 0, false, bar, bar_drawn},
      // Upright, a sideways character's columns are its pins, 1/72 inch, and its rows the print
      // columns, 1/120 inch: 3 pixels to 2 pins; its head fires neighbouring columns.
      {Layout::kSideways, 5, false, block, "##\n##\n##\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(formats::layoutName(c.layout)) + (c.square ? " square" : ""));
    formats::EditorTarget t;
    t.layout = c.layout;
    t.sideways_type = c.sideways_type;
    t.square_dots = c.square;
    EXPECT_EQ(writtenPicture(c.font, t), c.picture);
  }
}

TEST(Fitting, ATooWideGlyphIsNarrowedToTheMatrixAndCounted) {
  // 8 pixels would be 13 FX columns; the matrix has 11.
  formats::EditorTarget fx;
  int narrowed = 0;
  EXPECT_EQ(writtenPicture(squareFont({"#......#"}), fx, &narrowed), "#.........#\n");
  EXPECT_EQ(narrowed, 1);
  // 6 pixels fit as 10, the right pixel's two columns printing as one.
  EXPECT_EQ(writtenPicture(squareFont({"#....#"}), fx, &narrowed), "#.......#\n");
  EXPECT_EQ(narrowed, 0);
}

TEST(Fitting, TheFontsBaselineStandsOnTheEditorsBaseline) {
  // A descender two pixels below the baseline, a font's ascent of 6 of the matrix's 7 or 12 or 18.
  const formats::GlyphSet set = squareFont({"#", "#", "#"}, -2);
  struct Case {
    Layout layout;
    int ascent;  // rows of the matrix above its baseline
  };
  for (const Case& c : {Case{Layout::kFx, 7}, Case{Layout::kTwoPass, 12}, Case{Layout::kLq, 18}}) {
    SCOPED_TRACE(std::string(formats::layoutName(c.layout)));
    formats::EditorTarget t;
    t.layout = c.layout;
    t.square_dots = true;
    const formats::EditorOutput out = formats::writeEditorFile(set, t);
    EXPECT_EQ(out.clipped, 0);
    const formats::GlyphSet back = formats::readEditorFile(out.bytes, t.layout);
    const formats::Glyph& g = *back.find(65);
    // Rows from the top of the matrix: the glyph's top one above the baseline's row.
    int top = -1;
    for (int y = 0; y < g.bitmap.height() && top < 0; ++y) {
      for (int x = 0; x < g.bitmap.width(); ++x) top = g.bitmap.dot(x, y) && top < 0 ? y : top;
    }
    // The top pixel's top edge one row above the baseline, as in the source.
    EXPECT_EQ(g.top() - top, 1);
  }
}

// ---- drawing on fewer dots ----

TEST(Resample, EveryStrokeKeepsADotAndStrokesStayApart) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> rows;
    formats::FitScale scale;
    std::string_view picture;
  };
  const Case cases[] = {
      {"a stem one pixel wide, halved",
       {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"},
       {0.5, 0.5, 0.5},
       "#\n#\n#\n#\n#\n"},
      {"a bar one pixel high, halved", {"##########"}, {0.5, 0.5, 0.5}, "#####\n"},
      // Three stems of a w in 8 columns drawn in 5: the gaps between them stay.
      {"three stems to three fifths", {"#..#..#."}, {0.6, 1, 1}, "#.#.#\n"},
      {"one dot a pixel", {"#.#", ".#."}, {1, 1, 1}, "#.#\n.#.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const formats::Glyph g = glyph(65, c.rows, 0, 0, static_cast<int>(c.rows.begin()->size()));
    EXPECT_EQ(fixtures::picture(formats::resample(g, c.scale).bitmap), c.picture);
  }
}

TEST(Resample, TheLettersRowsGoAboveAndBelowTheBaselineApart) {
  // Ten rows above the baseline and three below, as Terminus 16 stands, into the FX's seven
  // and two.
  formats::Glyph g;
  g.code = 'g';
  g.bitmap = formats::Bitmap(1, 13);
  for (int y = 0; y < 13; ++y) g.bitmap.set(0, y);
  g.y_offset = -3;
  const formats::RowScale scale = formats::rowScale({10, 3}, 7, 2);
  EXPECT_DOUBLE_EQ(scale.up, 0.7);
  EXPECT_DOUBLE_EQ(scale.down, 2.0 / 3);
  const formats::LetterInk fitted =
      *formats::glyphInk(formats::resample(g, {scale.up, scale.up, scale.down}));
  EXPECT_EQ(fitted.top, 7);
  EXPECT_EQ(fitted.depth, 2);
  // Descenders never grow against the letters, and a font that fits is left as it is.
  EXPECT_DOUBLE_EQ(formats::rowScale({14, 1}, 7, 2).down, 0.5);
  EXPECT_FALSE(formats::rowScale({7, 2}, 7, 2).shrinks());
}

TEST(Resample, ASmallFontIsEnlargedOnlyWhenAskedAndWellShortOfTheMatrix) {
  struct Case {
    formats::LetterInk ink;
    bool enlarge;
    double up, down;
  };
  // Terminus 16's letters into the LQ's eighteen rows and six; descenders no deeper than six.
  const Case cases[] = {
      {{10, 3}, true, 1.8, 1.8},
      {{10, 4}, true, 1.8, 1.5},
      {{10, 3}, false, 1, 1},
      {{14, 3}, true, 1, 1},  // three quarters of the rows and more: as drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ink.top) + " up, " + std::to_string(c.ink.depth) + " down");
    const formats::RowScale s = formats::rowScale(c.ink, 18, 6, c.enlarge);
    EXPECT_DOUBLE_EQ(s.up, c.up);
    EXPECT_DOUBLE_EQ(s.down, c.down);
  }
}

TEST(Resample, AGlyphTallerThanItsLettersIsDrawnWhole) {
  struct Case {
    formats::LetterInk glyph;
    int ascent, descent, rows;
  };
  // An accented capital above the letters, a box-drawing character through the whole cell, and
  // one that would take the FX's seven rows above and two below at once: eight pins at most.
  for (const Case& c : {Case{{9, 0}, 7, 2, 8}, Case{{12, 4}, 7, 2, 8}, Case{{7, 2}, 7, 2, 8},
                        Case{{30, 10}, 18, 6, 24}}) {
    SCOPED_TRACE(std::to_string(c.glyph.top) + " up, " + std::to_string(c.glyph.depth) + " down");
    const formats::RowScale s = formats::glyphScale({1, 1}, c.glyph, c.ascent, c.descent, c.rows);
    const long above = std::lround(c.glyph.top * s.up);
    const long below = std::lround(c.glyph.depth * s.down);
    EXPECT_LE(above, c.ascent);
    EXPECT_LE(below, c.descent);
    EXPECT_LE(above + below, c.rows);
    EXPECT_GE(above + below, c.rows - 1);  // smaller than it must be by a row at most
  }
}

TEST(RowPlan, MergesTheRowsTheLettersLoseLeastBy) {
  // A thick top bar, a stem, a bar: four rows into three. Rounding would merge the stem with a
  // bar; the plan gives up the second row of the thick bar.
  formats::GlyphSet set;
  set.glyphs = {glyph('E', {"####", "####", "#...", "####"}, 0, 0, 5)};
  const formats::RowScale scale{0.75, 0.75};
  const formats::RowPlan plan = formats::planRows(set, {4, 0}, scale);
  EXPECT_EQ(plan.up, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_TRUE(plan.down.empty());
  EXPECT_EQ(fixtures::picture(formats::resample(set.glyphs[0], {1, 0.75, 0.75}, &plan).bitmap),
            "####\n#...\n####\n");
}

TEST(RowPlan, AGlyphWhoseGapTheFontsPlanClosesGivesUpRowsOfItsOwn) {
  // The font's plan gives up the second row of the E's thick bar; an ! drawn by it would lose
  // the blank row above its dot's second row and read as an l.
  formats::GlyphSet set;
  set.glyphs = {glyph('E', {"####", "####", "#...", "####"}, 0, 0, 5)};
  const formats::RowScale scale{0.75, 0.75};
  const formats::RowPlan font = formats::planRows(set, {4, 0}, scale);
  const formats::Glyph bang = glyph('!', {"#", ".", "#", "#"}, 0, 0, 2);
  const formats::Glyph by_font = formats::resample(bang, {1, 0.75, 0.75}, &font);
  EXPECT_EQ(formats::rowGaps(bang), 1);
  EXPECT_EQ(formats::rowGaps(by_font), 0);
  const formats::RowPlan own = formats::planGlyphRows(bang, {4, 0}, scale);
  EXPECT_EQ(fixtures::picture(formats::resample(bang, {1, 0.75, 0.75}, &own).bitmap), "#\n.\n#\n");
}

TEST(RowPlan, NarrowerColumnsKeepTheGapsBetweenStrokes) {
  // An m of three stems with its left bearing, eight columns into five: rounding the edges puts
  // two stems side by side; the plan gives up the bearing and a column of each counter.
  formats::GlyphSet set;
  set.glyphs = {glyph('m', {".#######", ".#..#..#", ".#..#..#"}, 0, 0, 8)};
  formats::RowPlan plan;
  plan.across = formats::planColumns(set, 0.6);
  ASSERT_EQ(plan.across.size(), 8u);
  const formats::FitScale scale{0.6, 1, 1};
  EXPECT_NE(fixtures::picture(formats::resample(set.glyphs[0], scale).bitmap),
            "#####\n#.#.#\n#.#.#\n");
  EXPECT_EQ(fixtures::picture(formats::resample(set.glyphs[0], scale, &plan).bitmap),
            "#####\n#.#.#\n#.#.#\n");
  // Drawn no narrower, a font has no plan of its columns.
  EXPECT_TRUE(formats::planColumns(set, 1).empty());
}

TEST(HeadRule, RunsKeepEveryOtherColumnFromTheOriginAndABlankColumnFollows) {
  struct Case {
    std::string_view row;
    int x_offset;
    int advance;
    std::string_view kept;
    int kept_advance;
  };
  const Case cases[] = {
      {"#####", 0, 6, "#.#.#", 6},
      // The columns kept are those an even number from the origin, in every row alike.
      {"#####", 1, 7, ".#.#.", 7},
      {"#.#.#", 0, 6, "#.#.#", 6},  // single dots stay
      // Ink in the advance's last column would meet the next character's first: one more.
      {"##.##", 0, 5, "#...#", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + std::to_string(c.x_offset));
    formats::Glyph g = glyph(65, {c.row}, c.x_offset, 0, c.advance);
    formats::keepHeadRule(g);
    EXPECT_EQ(fixtures::picture(g.bitmap), std::string(c.kept) + "\n");
    EXPECT_EQ(g.advance, c.kept_advance);
  }
}

TEST(Fitting, ATallFontIsDrawnToTheRowsAndTheReportSaysSo) {
  // Capitals 12 rows high and a descender 4 deep, an accented capital 15 high: the FX's 7 and
  // 2, the accent kept.
  formats::GlyphSet set;
  set.ascent = 15;
  set.descent = 4;
  set.glyphs = {
      glyph('H',
            {"#..#", "#..#", "#..#", "#..#", "####", "####", "#..#", "#..#", "#..#", "#..#", "#..#",
             "#..#"},
            0, 0, 5),
      glyph('g', {"####", "#..#", "#..#", "####", "...#", "...#", "...#", "####"}, 0, -4, 5),
      glyph(0x8E,
            {".##.", "....", "####", "#..#", "#..#", "#..#", "####", "#..#", "#..#", "#..#", "#..#",
             "#..#", "#..#", "#..#", "#..#"},
            0, 0, 5)};
  const fixtures::TempDir dir;
  fixtures::writeFile(dir.file("tall.bdf"),
                      formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437)));
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(launcher::runConvert({"convert", "--to", "fx", dir.file("tall.bdf"), dir.file("t.fx")},
                                 in, out, err),
            0)
      << err.str();
  EXPECT_NE(err.str().find("0 clipped, 0 narrowed, 3 scaled from 16 rows to 9"), std::string::npos)
      << err.str();
  const formats::GlyphSet back =
      formats::readEditorFile(fixtures::readFile(dir.file("t.fx")), Layout::kFx);
  // The capital reaches the seventh row and no higher, the descender the two rows below, the
  // accent stays above the capital it stands on.
  const formats::LetterInk h = *formats::glyphInk(*back.find('H'));
  const formats::LetterInk g = *formats::glyphInk(*back.find('g'));
  const formats::LetterInk a = *formats::glyphInk(*back.find(0x8E));
  EXPECT_EQ(h.top, 7);
  EXPECT_EQ(h.depth, 0);
  EXPECT_EQ(g.depth, 2);
  EXPECT_LT(g.top, h.top);
  EXPECT_EQ(a.top, 7);
  EXPECT_EQ(a.depth, 0);
  // Its top row is the accent's, clear of the capital's stems.
  const formats::Bitmap& accented = back.find(0x8E)->bitmap;
  bool stem = false;
  bool accent = false;
  for (int x = 0; x < accented.width(); ++x) {
    (x == 0 ? stem : accent) |= accented.dot(x, 0);
  }
  EXPECT_TRUE(accent && !stem) << fixtures::picture(accented);
}

// ---- real fonts on paper ----

// A glyph's ink in the source: its width and height in pixels and its lowest and highest
// rows, up from the baseline (the lowest pixel's bottom edge, the highest's top edge).
struct SourceInk {
  int width = 0;
  int height = 0;
  int bottom = 0;
  int top = 0;
};

std::optional<SourceInk> sourceInk(const formats::Glyph& g) {
  std::optional<SourceInk> ink;
  int left = 0;
  int right = 0;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      if (!g.bitmap.dot(x, y)) continue;
      const int up = g.top() - y;  // the pixel's top edge
      if (!ink) {
        ink = SourceInk{0, 0, up - 1, up};
        left = right = x;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      ink->bottom = std::min(ink->bottom, up - 1);
      ink->top = std::max(ink->top, up);
    }
  }
  if (ink) {
    ink->width = right - left + 1;
    ink->height = ink->top - ink->bottom;
  }
  return ink;
}

// Dots on paper grouped into glyphs: the dots of each line (by `line_of`) split where a gap
// across is wider than `gap`.
struct PaperInk {
  std::int64_t left = 0, right = 0, top = 0, bottom = 0;  // dot centres
};

template <typename LineOf>
std::map<std::int64_t, std::vector<PaperInk>> glyphsOnPaper(const printview::Paper& paper,
                                                            LineOf line_of, std::int64_t gap) {
  std::map<std::int64_t, std::vector<printview::Dot>> lines;
  for (const printview::Dot& d : paper.dots) lines[line_of(d)].push_back(d);
  std::map<std::int64_t, std::vector<PaperInk>> out;
  for (auto& [line, dots] : lines) {
    std::sort(dots.begin(), dots.end(), [](auto& a, auto& b) { return a.x < b.x; });
    std::vector<PaperInk>& glyphs = out[line];
    for (const printview::Dot& d : dots) {
      if (glyphs.empty() || d.x - glyphs.back().right > gap) {
        glyphs.push_back({d.x, d.x, d.y, d.y});
        continue;
      }
      PaperInk& g = glyphs.back();
      g.right = d.x;
      g.top = std::min(g.top, d.y);
      g.bottom = std::max(g.bottom, d.y);
    }
  }
  return out;
}

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(FittingOnPaper, NoDotOfAFittedFontIsLeftOutByTheHead) {
  // Every printable character after the one before it, with no space between: where the head
  // cannot fire a pin in neighbouring columns, neither a character's own dots nor its first
  // column after the last of the one before may need it to.
  std::string text;
  for (int code = 33; code < 127; ++code) {
    text += static_cast<char>(code);
    if (code % 32 == 0) text += '\n';
  }
  const fs::path fonts[] = {kDejaVuMono, "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz",
                            "/usr/share/fonts/opentype/terminus/terminus-normal.otb"};
  const fixtures::TempDir dir;
  for (const fs::path& font : fonts) {
    if (!fs::exists(font)) {
      ADD_FAILURE() << font << " is missing: make test installs it";
      continue;
    }
    for (const Layout layout : {Layout::kFx, Layout::kProprinter, Layout::kLqDraft, Layout::kLq,
                                Layout::kLqProportional}) {
      const std::string name(formats::layoutName(layout));
      SCOPED_TRACE(name + " " + font.filename().string());
      const std::string prn = dir.file(name + ".prn");
      fs::remove(prn);
      std::istringstream in;
      std::ostringstream out, err;
      ASSERT_EQ(launcher::runPrint(
                    {"print", "--font", font.string(), "--to", name, "--printer", prn, text}, in,
                    out, err, nullptr, nullptr),
                0)
          << err.str();
      const printview::Paper paper =
          printview::interpret(bytesOf(fixtures::readFile(prn)),
                               formats::isLq(layout)           ? printview::Family::kLq1500
                               : layout == Layout::kProprinter ? printview::Family::kProprinter
                                                               : printview::Family::kFx);
      EXPECT_TRUE(paper.errors.empty());
      EXPECT_FALSE(paper.dots.empty());
      EXPECT_TRUE(paper.notes.empty()) << paper.notes.front();
    }
  }
}

TEST(FittingOnPaper, DejaVuSansMonoPrintsAtItsProportionsWithEveryDescenderOnTheLq) {
  if (!fs::exists(kDejaVuMono)) GTEST_SKIP() << kDejaVuMono << " missing (fonts-dejavu-core)";
  const std::string ttf = fixtures::readFile(kDejaVuMono.string());
  formats::EditorTarget lq;
  lq.layout = Layout::kLq;
  const int size = formats::fittingSize(ttf, 18, 6);
  const formats::Rendered source =
      formats::renderOutline(ttf, size, formats::CodePage(formats::CodePage::Kind::kCp437));
  // The largest size whose letters and digits fit 18 and 6 rows.
  const formats::LetterInk letters = *formats::letterInk(source.set);
  EXPECT_LE(letters.top, 18);
  EXPECT_LE(letters.depth, 6);
  const formats::Rendered larger =
      formats::renderOutline(ttf, size + 1, formats::CodePage(formats::CodePage::Kind::kCp437));
  const formats::LetterInk larger_letters = *formats::letterInk(larger.set);
  EXPECT_TRUE(larger_letters.top > 18 || larger_letters.depth > 6);

  // The glyphs that stand taller than the letters (accents, brackets) are drawn smaller, and
  // those wider than the matrix's 29 columns of 1/360 inch narrower: none is clipped.
  const formats::EditorOutput file = formats::writeEditorFile(source.set, lq);
  EXPECT_EQ(file.clipped, 0);
  auto atProportions = [](const SourceInk& ink) {
    return ink.top <= 18 && ink.bottom >= -6 && 2 * ink.width <= 29;
  };
  // Sixteen characters a line, far apart, so that each is a group of dots of its own.
  std::string text;
  std::vector<int> codes;
  std::vector<bool> has(256, false);
  for (const pc::GlyphRecord& r : formats::editorGlyphs(source.set, lq).records) {
    if (r.code >= 32 && r.code < 128) has[static_cast<std::size_t>(r.code)] = true;
  }
  for (int code = 33; code < 127; ++code) {
    codes.push_back(code);
    text += static_cast<char>(code);
    text += codes.size() % 16 == 0 ? "\n" : "   ";
  }
  const launcher::PrintJob job =
      launcher::printJob(Layout::kLq, std::string(font::fontFileData(file.bytes)), has, text);
  EXPECT_EQ(job.from_rom, 0);
  const printview::Paper paper =
      printview::interpret(bytesOf(job.bytes), printview::Family::kLq1500);
  EXPECT_TRUE(paper.errors.empty());
  EXPECT_TRUE(paper.notes.empty()) << paper.notes.front();  // no dot left out
  // Lines 1/6 inch apart; the head's top pin is the top row of the 24.
  constexpr std::int64_t kLine = printview::kUnitsPerInch / 6;
  constexpr std::int64_t kRow = printview::kLqPinPitch;
  constexpr std::int64_t kColumn = printview::kUnitsPerInch / 360;
  const auto lines = glyphsOnPaper(
      paper, [&](const printview::Dot& d) { return d.y / kLine; }, 8 * kColumn * 2);
  std::size_t i = 0;
  for (const auto& [line, glyphs] : lines) {
    for (const PaperInk& on_paper : glyphs) {
      ASSERT_LT(i, codes.size());
      const int code = codes[i++];
      SCOPED_TRACE("code " + std::to_string(code));
      const SourceInk ink = *sourceInk(*source.set.find(code));
      const std::int64_t top_row = (on_paper.top - line * kLine) / kRow;
      const std::int64_t bottom_row = (on_paper.bottom - line * kLine) / kRow;
      if (!atProportions(ink)) {
        EXPECT_GE(top_row, 0);
        EXPECT_LE(bottom_row, 23);
        continue;
      }
      // Across: the source's square pixels are as wide as a row is high, within a dot.
      const std::int64_t width = on_paper.right - on_paper.left + kColumn;
      EXPECT_NEAR(static_cast<double>(width), static_cast<double>(ink.width * kRow),
                  static_cast<double>(paper.dot_diameter));
      // Down: every row, the baseline under the 18th.
      EXPECT_EQ(top_row, 18 - ink.top);
      EXPECT_EQ(bottom_row, 17 - ink.bottom);
    }
  }
  EXPECT_EQ(i, codes.size());
}

TEST(FittingOnPaper, Terminus16PrintsAtItsProportionsFromTheTwoPassEditor) {
  if (!fs::exists(kTerminus16)) GTEST_SKIP() << kTerminus16 << " missing (console-setup)";
  const std::string psf = fixtures::readFile(kTerminus16.string());
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const formats::Source source = formats::readBdfOrPsf(psf, page);
  // The editor loads the console font with F3 and prints its font with F1.
  fake::Pc pc;
  formats::ForeignFonts import;
  pc.machine.fonts = &import;
  pc.fs.files["TER16.PSF"] = psf;
  twopass::TwoPassEditor editor(pc.machine);
  editor.drawEditorScreen();
  editor.eraseMatrix();
  pc.key(pc::keys::f(3)).line("TER16.PSF").key(pc::keys::f(1));
  ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
  const printview::Paper paper =
      printview::interpret(bytesOf(pc.printer_device.bytes), printview::Family::kFx);
  EXPECT_TRUE(paper.errors.empty());
  EXPECT_TRUE(paper.notes.empty()) << paper.notes.front();  // no dot left out

  // 64 characters a band, 24 columns of 1/240 inch each; the bands' rows 1/144 inch apart on
  // average, their passes 1/216 inch apart.
  constexpr std::int64_t kColumn = printhead::kColumn240;
  constexpr std::int64_t kCell = 24 * kColumn;
  constexpr std::int64_t kRow = printhead::kNinePinPitch / 2;
  std::vector<std::int64_t> ys;
  for (const printview::Dot& d : paper.dots) ys.push_back(d.y);
  std::sort(ys.begin(), ys.end());
  std::vector<std::int64_t> band_tops = {ys.front()};
  for (std::size_t k = 1; k < ys.size(); ++k) {
    if (ys[k] - ys[k - 1] > 4 * kRow) band_tops.push_back(ys[k]);
  }
  ASSERT_EQ(band_tops.size(), 4u);
  std::map<int, PaperInk> printed;
  for (const printview::Dot& d : paper.dots) {
    const auto band =
        std::upper_bound(band_tops.begin(), band_tops.end(), d.y) - band_tops.begin() - 1;
    const int code = static_cast<int>(band * 64 + d.x / kCell);
    auto [it, fresh] = printed.try_emplace(code, PaperInk{d.x, d.x, d.y, d.y});
    PaperInk& g = it->second;
    g.left = std::min(g.left, d.x);
    g.right = std::max(g.right, d.x);
    g.top = std::min(g.top, d.y);
    g.bottom = std::max(g.bottom, d.y);
  }
  // Each band's glyphs against the band's lowest: the same drop as in the source.
  std::map<int, std::pair<std::int64_t, int>> lowest;  // band: paper bottom, source bottom
  int measured = 0;
  for (const formats::Glyph& g : source.set.glyphs) {
    const std::optional<SourceInk> ink = sourceInk(g);
    if (!ink) continue;
    SCOPED_TRACE("code " + std::to_string(g.code));
    ASSERT_EQ(printed.count(g.code), 1u);
    const PaperInk& p = printed.at(g.code);
    const std::int64_t width = p.right - p.left + kColumn;
    EXPECT_NEAR(static_cast<double>(width), ink->width * kRow, 2.0 * kRow);
    const std::int64_t height = p.bottom - p.top + kRow;
    EXPECT_NEAR(static_cast<double>(height), ink->height * kRow, kRow);
    auto [low, fresh] = lowest.try_emplace(g.code / 64, std::pair(p.bottom, ink->bottom));
    if (p.bottom > low->second.first) low->second = {p.bottom, ink->bottom};
    ++measured;
  }
  EXPECT_GT(measured, 200);
  for (const formats::Glyph& g : source.set.glyphs) {
    const std::optional<SourceInk> ink = sourceInk(g);
    if (!ink) continue;
    const auto& [paper_low, source_low] = lowest.at(g.code / 64);
    EXPECT_NEAR(static_cast<double>(paper_low - printed.at(g.code).bottom),
                (ink->bottom - source_low) * kRow, kRow)
        << "code " << g.code;
  }
}

}  // namespace
