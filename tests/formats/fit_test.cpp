// Fonts fitted to the printer's dots: the rules on small glyphs, and real console and outline
// fonts printed and measured on printview's paper.
#include "formats/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "fake_pc.h"
#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/foreign_fonts.h"
#include "formats/outline.h"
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
  const formats::GlyphSet bar = squareFont({"######", "#....#"});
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
      {Layout::kLqDraft, 0, false, bar, "#.#.\n#..#\n"},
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
