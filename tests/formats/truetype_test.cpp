// Outline TrueType and WOFF2 fonts of the dots: the contours, the fonts as FreeType draws them
// against their source bitmaps and printview's paper, and the desktop's tools reading them.
#include "formats/truetype.h"

#include <gtest/gtest.h>
#include <woff2/decode.h>
#include <woff2/output.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/dot_outline.h"
#include "formats/editor_fonts.h"
#include "formats/format_error.h"
#include "formats/woff2.h"
#include "launcher/convert_command.h"
#include "normal/font_codec.h"
#include "outline_font_helpers.h"
#include "printview/interpreter.h"
#include "printview/render.h"

namespace {

namespace fs = std::filesystem;
using formats::Contour;
using formats::DotCentre;
using formats::Layout;
using outline_tests::FreeTypeFace;
using outline_tests::Ink;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);
const fs::path kTerminus = "/usr/share/consolefonts/Uni2-Terminus16.psf.gz";
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Twice the signed area the points enclose, taken as a polygon: negative clockwise (y up).
double twiceArea(const Contour& c) {
  double sum = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const formats::OutlinePoint& a = c[i];
    const formats::OutlinePoint& b = c[(i + 1) % c.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

struct Turns {
  int clockwise = 0;
  int anticlockwise = 0;
};

Turns turnsOf(const std::vector<Contour>& contours) {
  Turns t;
  for (const Contour& c : contours) (twiceArea(c) < 0 ? t.clockwise : t.anticlockwise)++;
  return t;
}

int convert(std::vector<std::string> args, std::string* report = nullptr);

// ---- contours ----

TEST(SquareContours, NeighboursShareOneOutlineAndCornersOnlyTouchNever) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> rows;
    int outer, holes, points;
  };
  const Case cases[] = {
      {"one pixel", {"#"}, 1, 0, 4},
      {"a run of three", {"###"}, 1, 0, 4},
      {"a block", {"##", "##"}, 1, 0, 4},
      {"an L", {"#.", "##"}, 1, 0, 6},
      {"a ring", {"###", "#.#", "###"}, 1, 1, 8},
      // Each pixel's shared corner is cut: five points each, and no point in common.
      {"a diagonal", {"#.", ".#"}, 2, 0, 10},
      // Two Ls meeting at two corners: no hole, as the background gets out at the corners.
      {"two corners closing a ring", {"##.", "#.#", ".##"}, 2, 0, 16},
      // One outline that comes back to a corner it cut before.
      {"a ring open at a corner", {"##.", "#.#", "###"}, 1, 0, 12},
  };
  constexpr int kUnit = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const formats::Glyph g = fixtures::glyph(65, c.rows, 0, 0, 1);
    const std::vector<Contour> contours = formats::squareContours(g.bitmap, kUnit, 0, 0);
    const Turns turns = turnsOf(contours);
    EXPECT_EQ(turns.clockwise, c.outer);
    EXPECT_EQ(turns.anticlockwise, c.holes);
    std::set<std::pair<int, int>> seen;
    int points = 0;
    double area = 0;
    for (const Contour& contour : contours) {
      area += -twiceArea(contour) / 2;
      for (const formats::OutlinePoint& p : contour) {
        EXPECT_TRUE(p.on_curve);
        EXPECT_TRUE(seen.emplace(p.x, p.y).second) << "(" << p.x << ", " << p.y << ") twice";
        ++points;
      }
    }
    EXPECT_EQ(points, c.points);
    // The lit pixels' area, less half a unit for each cut corner.
    int lit = 0;
    for (int y = 0; y < g.bitmap.height(); ++y) {
      for (int x = 0; x < g.bitmap.width(); ++x) lit += g.bitmap.dot(x, y) ? 1 : 0;
    }
    EXPECT_NEAR(area, lit * kUnit * kUnit, 2.0);
  }
}

TEST(DotContours, TheUnionOfTheDotsAsArcsOutsideEveryOtherDot) {
  constexpr double kR = 100;  // drawn a unit smaller
  struct Case {
    const char* name;
    std::vector<DotCentre> centres;
    int outer, holes;
  };
  const Case cases[] = {
      {"one dot", {{0, 0}}, 1, 0},
      {"one dot given twice", {{0, 0}, {0, 0}}, 1, 0},
      {"two overlapping", {{0, 0}, {100, 0}}, 1, 0},
      {"two touching at a point", {{0, 0}, {0, 200}}, 2, 0},
      {"a run of overlapping dots", {{0, 0}, {60, 0}, {120, 0}, {180, 0}}, 1, 0},
      {"a ring around a hole", {{0, 0}, {160, 0}, {160, 160}, {0, 160}}, 1, 1},
      {"apart", {{0, 0}, {500, 0}}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Contour> contours = formats::dotContours(c.centres, kR);
    const Turns turns = turnsOf(contours);
    EXPECT_EQ(turns.clockwise, c.outer);
    EXPECT_EQ(turns.anticlockwise, c.holes);
    for (const Contour& contour : contours) {
      for (const formats::OutlinePoint& p : contour) {
        if (!p.on_curve) continue;
        // On one circle and in no other dot.
        double nearest = 1e9;
        for (const DotCentre& d : c.centres) {
          nearest = std::min(nearest, std::hypot(p.x - d.x, p.y - d.y));
        }
        EXPECT_NEAR(nearest, kR - 1, 1.0) << p.x << ", " << p.y;
      }
      // The curve's control points lie just outside the circle, never far.
      for (std::size_t i = 0; i < contour.size(); ++i) {
        const formats::OutlinePoint& p = contour[i];
        if (p.on_curve) continue;
        double nearest = 1e9;
        for (const DotCentre& d : c.centres) {
          nearest = std::min(nearest, std::hypot(p.x - d.x, p.y - d.y));
        }
        EXPECT_LE(nearest, (kR - 1) / std::cos(std::numbers::pi / 8) + 1);
      }
    }
  }
}

// The dots that touch at a point keep apart: no point of one contour reaches the other's.
TEST(DotContours, DotsThatTouchKeepAHairlineApart) {
  const std::vector<Contour> contours = formats::dotContours({{0, 0}, {0, 200}}, 100);
  ASSERT_EQ(contours.size(), 2u);
  int low_top = -1000, high_bottom = 1000;
  for (const Contour& c : contours) {
    int top = -1000, bottom = 1000;
    for (const formats::OutlinePoint& p : c) {
      top = std::max(top, p.y);
      bottom = std::min(bottom, p.y);
    }
    if (bottom < 0) low_top = top;
    if (bottom > 0) high_bottom = bottom;
  }
  EXPECT_GT(high_bottom, low_top);
  EXPECT_LE(high_bottom - low_top, 2);
}

// ---- fonts from the editors' layouts and a console font ----

std::string readAll(const fs::path& p) {
  return fixtures::readFile(p.string());
}

formats::Source foreignSource(const fs::path& path) {
  formats::ReadOptions options{kPc};
  return formats::readFont(readAll(path), options);
}

struct LayoutCase {
  const char* name;
  Layout layout;
  int sideways_type = 0;
};

const LayoutCase kLayouts[] = {
    {"fx", Layout::kFx},
    {"proprinter", Layout::kProprinter},
    {"two-pass", Layout::kTwoPass},
    {"sideways", Layout::kSideways, 4},
    {"lq-draft", Layout::kLqDraft},
    {"lq", Layout::kLq},
    {"lq-proportional", Layout::kLqProportional},
};

// The console font as the editor's file would hold it, read back as convert reads it.
formats::Source editorSource(const formats::GlyphSet& font, const LayoutCase& c) {
  formats::EditorTarget target;
  target.layout = c.layout;
  target.sideways_type = c.sideways_type;
  const formats::EditorOutput file = formats::writeEditorFile(font, target);
  formats::ReadOptions options{kPc};
  options.sideways_type = c.sideways_type;
  return formats::readFont(file.bytes, options);
}

Ink sourceInk(const formats::Glyph& g) {
  Ink ink;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      if (g.bitmap.dot(x, y)) ink.emplace(g.x_offset + x, g.top() - 1 - y);
    }
  }
  return ink;
}

std::string pictureOf(const Ink& ink) {
  if (ink.empty()) return "(no ink)\n";
  int x0 = 1 << 20, x1 = -(1 << 20), y0 = 1 << 20, y1 = -(1 << 20);
  for (const auto& [x, y] : ink) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  std::string out;
  for (int y = y1; y >= y0; --y) {
    for (int x = x0; x <= x1; ++x) out += ink.count({x, y}) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Every glyph under its character, FreeType's picture at the font's own size against the
// source's bitmap dot for dot, and its advance.
void expectSquareGlyphsExact(const formats::GlyphSet& set,
                             const std::optional<formats::EditorGuess>& layout, int cell) {
  formats::TrueTypeOptions options;
  options.dots = formats::DotShape::kSquare;
  options.layout = layout;
  const formats::TrueTypeOutput ttf = formats::writeTrueType(set, kPc, options);
  const FreeTypeFace face(ttf.bytes);
  const int ppem = static_cast<int>(ttf.native_size);
  std::set<char32_t> seen;
  int compared = 0;
  for (const formats::Glyph& g : set.glyphs) {
    const char32_t c = set.by_unicode ? g.unicode.at(0) : kPc.toUnicode(g.code);
    if (!seen.insert(c).second) continue;  // the character's first glyph is the one mapped
    int advance = 0;
    const std::optional<Ink> drawn = face.ink(c, ppem, &advance);
    ASSERT_TRUE(drawn) << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
    const Ink expected = sourceInk(g);
    EXPECT_EQ(*drawn, expected) << "U+" << std::hex << static_cast<unsigned>(c) << "\ndrawn:\n"
                                << pictureOf(*drawn) << "source:\n"
                                << pictureOf(expected);
    EXPECT_EQ(advance, cell > 0 ? cell : g.advance);
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

TEST(SquareDotTrueType, FreeTypeDrawsEveryGlyphAsItsSourceAtTheFontsOwnSize) {
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  const formats::Source console = foreignSource(kTerminus);
  {
    SCOPED_TRACE("the console font, every glyph of it");
    expectSquareGlyphsExact(console.repertoire, std::nullopt, 0);
  }
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    const formats::Source s = editorSource(console.set, c);
    ASSERT_TRUE(s.layout);
    const bool nine_pin = c.layout == Layout::kFx || c.layout == Layout::kProprinter;
    expectSquareGlyphsExact(s.set, s.layout, nine_pin ? 12 : 0);
  }
}

// The printed fonts' metrics in font units, as the head lays the dots: an em of the layout's
// rows at the pin pitch (eight units to the head's 1/2160 inch), the baseline under its
// ascent, lines a sixth of an inch apart, the nine-pin characters in a twelve-column cell and
// the others (LQ proportional ones too) as wide as their own columns.
TEST(PrintedDotTrueType, MetricsComeFromTheLayoutAndTheHeadsPitches) {
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " missing (fonts-dejavu-core)";
  const formats::Source console = foreignSource(kTerminus);
  // A proportional face for the proportional layout, fitted as convert fits it.
  fixtures::TempDir dir;
  ASSERT_EQ(convert({"--to", "lq-proportional", kDejaVuSans.string(), dir.file("p.fnt")}), 0);
  const formats::Source proportional =
      formats::readFont(fixtures::readFile(dir.file("p.fnt")), formats::ReadOptions{kPc});
  struct Case {
    LayoutCase layout;
    int upem, ascender, descender;
    int column;  // font units a column; 0: the cell of 1/10 inch
  };
  const Case cases[] = {
      {{"fx", Layout::kFx}, 2160, 1680, -480, 0},
      {{"two-pass", Layout::kTwoPass}, 1920, 1440, -480, 72},
      {{"lq-draft", Layout::kLqDraft}, 2304, 1728, -576, 144},
      {{"lq-proportional", Layout::kLqProportional}, 2304, 1728, -576, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.name);
    const bool by_width = c.layout.layout == Layout::kLqProportional;
    const formats::Source s = by_width ? proportional : editorSource(console.set, c.layout);
    formats::TrueTypeOptions options;
    options.dots = formats::DotShape::kPrinted;
    options.layout = s.layout;
    const FreeTypeFace face(formats::writeTrueType(s.set, kPc, options).bytes);
    const FT_Face f = face.face();
    EXPECT_EQ(f->units_per_EM, c.upem);
    EXPECT_EQ(f->ascender, c.ascender);
    EXPECT_EQ(f->descender, c.descender);
    EXPECT_EQ(f->height, 2160 / 6 * 8);
    std::set<int> widths;
    for (const formats::Glyph& g : s.set.glyphs) {
      const FT_UInt index = FT_Get_Char_Index(f, kPc.toUnicode(g.code));
      ASSERT_EQ(FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE), 0);
      EXPECT_EQ(f->glyph->advance.x, c.column > 0 ? g.advance * c.column : 2160 / 10 * 8);
      widths.insert(g.advance);
    }
    if (by_width) {
      EXPECT_GT(widths.size(), 5u);
    }
  }
}

// ---- the printed dots against printview's paper ----

// The ink of each character printed on a line of its own, from its first line's top pin
// down one line pitch (1/6 inch), in the page's pixels.
std::vector<Ink> printedLines(const std::string& stream, printview::Family family, int lines) {
  const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
  const printview::Paper paper = printview::interpret(bytes, family);
  EXPECT_TRUE(paper.errors.empty());
  const printview::PageImage page = printview::renderPage(paper, 0, 720);
  constexpr int kPitch = 120;  // 1/6 inch at 720 dpi
  const int first = static_cast<int>(printview::kTopMargin * 720 / printview::kUnitsPerInch);
  std::vector<Ink> out(static_cast<std::size_t>(lines));
  for (int y = 0; y < page.height; ++y) {
    const int line = (y - first + 8) / kPitch;
    if (y - first + 8 < 0 || line >= lines) continue;
    for (int x = 0; x < page.width; ++x) {
      if (page.ink(x, y)) out[static_cast<std::size_t>(line)].emplace(x, -y);
    }
  }
  return out;
}

Ink fromCorner(const Ink& ink) {
  int x0 = 1 << 20, y1 = -(1 << 20);
  for (const auto& [x, y] : ink) {
    x0 = std::min(x0, x);
    y1 = std::max(y1, y);
  }
  Ink out;
  for (const auto& [x, y] : ink) out.emplace(x - x0, y - y1);
  return out;
}

// The pixels of `a` with no pixel of `b` within one pixel of them.
int farFrom(const Ink& a, const Ink& b) {
  int far = 0;
  for (const auto& [x, y] : a) {
    bool near = false;
    for (int dy = -1; dy <= 1 && !near; ++dy) {
      for (int dx = -1; dx <= 1 && !near; ++dx) near = b.count({x + dx, y + dy}) > 0;
    }
    far += near ? 0 : 1;
  }
  return far;
}

// The characters of the editor file `file`, each printed on a line of its own by printview and
// drawn by FreeType from the printed-dot font at the size it has on paper, 720 dpi: every
// pixel of ink of one within a pixel of ink of the other.
void expectLikePaper(std::string file, printview::Family family, std::string_view text) {
  const formats::Source s = formats::readFont(file, formats::ReadOptions{kPc});
  ASSERT_TRUE(s.layout);
  formats::TrueTypeOptions options;
  options.dots = formats::DotShape::kPrinted;
  options.layout = s.layout;
  const formats::TrueTypeOutput ttf = formats::writeTrueType(s.set, kPc, options);
  const FreeTypeFace face(ttf.bytes);
  const int ppem = static_cast<int>(std::lround(ttf.native_size * 720 / 72));

  // The file's end-of-file mark would print as a character: codes 0-31 are printable.
  if (file.ends_with('\x1a')) file.pop_back();
  // The download set, codes 0-31 as controls again, one character a line.
  std::string stream = file + "\x1b%\x01" + std::string(1, '\0') + "\x1bI" + std::string(1, '\0');
  for (char ch : text) stream += std::string(1, ch) + "\r\n";
  const std::vector<Ink> paper = printedLines(stream, family, static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(std::string("character ") + text[i]);
    const std::optional<Ink> screen = face.ink(static_cast<char32_t>(text[i]), ppem);
    ASSERT_TRUE(screen);
    ASSERT_FALSE(paper[i].empty());
    const Ink a = fromCorner(paper[i]), b = fromCorner(*screen);
    EXPECT_EQ(farFrom(a, b), 0) << "paper:\n" << pictureOf(a) << "screen:\n" << pictureOf(b);
    EXPECT_EQ(farFrom(b, a), 0) << "paper:\n" << pictureOf(a) << "screen:\n" << pictureOf(b);
  }
}

TEST(PrintedDotTrueType, DrawsAt720DpiWhatPrintviewPrintsWithinAPixel) {
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  const formats::Source console = foreignSource(kTerminus);
  struct Case {
    LayoutCase layout;
    printview::Family family;
  };
  const Case cases[] = {
      {{"fx", Layout::kFx}, printview::Family::kFx},
      {{"lq", Layout::kLq}, printview::Family::kLq1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.name);
    formats::EditorTarget target;
    target.layout = c.layout.layout;
    expectLikePaper(formats::writeEditorFile(console.set, target).bytes, c.family,
                    "AgQ@%&Wm#j~8BSx{R");
  }
}

// Runs of dots the editor's file may hold but the head cannot print whole: on paper, and in
// the font, every other dot of them.
TEST(PrintedDotTrueType, LeavesOutTheDotsTheHeadLeavesOut) {
  normal::codec::Character c;
  c.code = 'R';
  c.columns = {0xFF, 0xFF, 0x81, 0x81, 0xFF, 0xFF, 0x81, 0x81, 0xFF, 0xFF, 0xFF};
  expectLikePaper(normal::codec::encodeFx(std::span(&c, 1), normal::codec::FxSettings{}),
                  printview::Family::kFx, "R");
}

// ---- the desktop's tools ----

int convert(std::vector<std::string> args, std::string* report) {
  args.insert(args.begin(), "convert");
  std::ostringstream out, err;
  const int status = launcher::runConvert(args, out, err);
  if (report) *report = err.str();
  return status;
}

// Editor files of each layout, and the console font, in the temporary folder.
std::vector<std::string> editorFiles(const fixtures::TempDir& dir) {
  const formats::Source console = foreignSource(kTerminus);
  std::vector<std::string> files;
  for (const LayoutCase& c : kLayouts) {
    formats::EditorTarget target;
    target.layout = c.layout;
    target.sideways_type = c.sideways_type;
    const std::string path = dir.file(std::string("Dots-") + c.name + ".fnt");
    fixtures::writeFile(path, formats::writeEditorFile(console.set, target).bytes);
    files.push_back(path);
  }
  return files;
}

// FontForge's own checks (contours open, crossing or turning the wrong way, extremes without a
// point, and the rest), glyph by glyph. Its limits for PostScript fonts alone (1,500 points, 96
// hints, glyph names) are no fault of a TrueType font: an LQ character of many dots has more
// points than that.
constexpr std::string_view kValidate =
    "import fontforge, sys\n"
    "f = fontforge.open(sys.argv[1])\n"
    "postscript_only = 0x80 | 0x100 | 0x200\n"
    "bad = [(g.glyphname, hex(g.validate(True) & ~(1 | postscript_only))) for g in f.glyphs()\n"
    "       if g.validate(True) & ~(1 | postscript_only)]\n"
    "print('glyphs', len(list(f.glyphs())), 'faults', bad)\n";

TEST(DesktopTools, FontForgeFindsNoFaultInAnyLayoutsOutlines) {
  const auto fontforge = outline_tests::tool("fontforge");
  if (!fontforge) GTEST_SKIP() << "fontforge missing (fontforge-nox)";
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  fixtures::TempDir dir;
  std::vector<std::pair<std::string, std::string>> fonts;  // source, dots
  for (const std::string& f : editorFiles(dir)) fonts.emplace_back(f, "printed");
  fonts.emplace_back(editorFiles(dir).front(), "square");
  fonts.emplace_back(kTerminus.string(), "square");
  fixtures::writeFile(dir.file("validate.py"), kValidate);
  for (const auto& [source, dots] : fonts) {
    SCOPED_TRACE(source + " " + dots);
    const std::string ttf = dir.file("v.ttf");
    ASSERT_EQ(convert({"--dots", dots, source, ttf}), 0);
    const std::string log = dir.file("ff.log");
    ASSERT_EQ(outline_tests::run(*fontforge,
                                 {"-quiet", "-lang=py", "-script", dir.file("validate.py"), ttf},
                                 log, dir.file(""), 120),
              0)
        << fixtures::readFile(log);
    EXPECT_NE(fixtures::readFile(log).find("faults []"), std::string::npos)
        << fixtures::readFile(log);
  }
}

TEST(DesktopTools, FontconfigReadsFamilyStyleAndTheCodePagesCharacters) {
  const auto fc_query = outline_tests::tool("fc-query");
  if (!fc_query) GTEST_SKIP() << "fc-query missing (fontconfig)";
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  fixtures::TempDir dir;
  const std::string fx = editorFiles(dir).front();
  const std::string named = dir.file("Bitstream.fx");
  fs::rename(fx, named);
  struct Case {
    std::vector<std::string> options;
    std::string family;
  };
  const Case cases[] = {{{}, "Bitstream"}, {{"--family", "Pin Nine"}, "Pin Nine"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    std::vector<std::string> args = c.options;
    args.push_back(named);
    args.push_back(dir.file("q.ttf"));
    ASSERT_EQ(convert(args), 0);
    ASSERT_EQ(outline_tests::run(*fc_query,
                                 {"--format", "%{family}|%{style}|%{charset}", dir.file("q.ttf")},
                                 dir.file("q.log"), dir.file("")),
              0);
    const std::string got = fixtures::readFile(dir.file("q.log"));
    EXPECT_EQ(got.substr(0, got.find('|', got.find('|') + 1) + 1), c.family + "|Regular|") << got;
    // ASCII, and code page 437's shades (codes 176 and 177) and box drawing under their
    // Unicode.
    for (const char* range : {" 20-7e", " 2591-2592", " 2550-256c"}) {
      EXPECT_NE((" " + got.substr(got.rfind('|') + 1)).find(range), std::string::npos)
          << range << " in " << got;
    }
  }
}

// The encoder is loaded when a web font is first written: without it the message says what to
// install, and nothing is written.
TEST(Woff2, AMissingEncoderIsNamedWithItsPackage) {
  try {
    formats::toWoff2("not a font", "libglyphcraft-no-such-encoder.so.9");
    ADD_FAILURE() << "no error";
  } catch (const formats::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("the WOFF2 encoder is not installed"), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("install libwoff1"), std::string::npos) << e.what();
  }
}

TEST(Woff2, DecodesToAFontOfTheSameGlyphs) {
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  const formats::Source console = foreignSource(kTerminus);
  const formats::Source fx = editorSource(console.set, kLayouts[0]);
  for (const formats::DotShape dots : {formats::DotShape::kSquare, formats::DotShape::kPrinted}) {
    formats::TrueTypeOptions options;
    options.dots = dots;
    options.layout = fx.layout;
    const std::string ttf = formats::writeTrueType(fx.set, kPc, options).bytes;
    const std::string woff2 = formats::toWoff2(ttf);
    ASSERT_EQ(woff2.substr(0, 4), "wOF2");
    EXPECT_LT(woff2.size(), ttf.size() / 2);
    std::string decoded(woff2::ComputeWOFF2FinalSize(
                            reinterpret_cast<const std::uint8_t*>(woff2.data()), woff2.size()),
                        '\0');
    woff2::WOFF2StringOut out(&decoded);
    ASSERT_TRUE(woff2::ConvertWOFF2ToTTF(reinterpret_cast<const std::uint8_t*>(woff2.data()),
                                         woff2.size(), &out));
    decoded.resize(out.Size());
    const FreeTypeFace ours(ttf), back(decoded);
    ASSERT_EQ(back.face()->num_glyphs, ours.face()->num_glyphs);
    for (FT_UInt i = 0; i < static_cast<FT_UInt>(ours.face()->num_glyphs); ++i) {
      int a = 0, b = 0;
      EXPECT_EQ(back.inkOfIndex(i, 36, &b), ours.inkOfIndex(i, 36, &a)) << "glyph " << i;
      EXPECT_EQ(a, b);
    }
  }
}

// ---- the command ----

TEST(ConvertToOutlines, OptionsBelongToTheOutlineFormats) {
  struct Case {
    std::vector<std::string> args;
    std::string_view said;
  };
  const Case cases[] = {
      {{"--dots", "round", "in.fx", "out.ttf"}, "--dots takes square or printed"},
      {{"--dots", "square", "in.fx", "out.bdf"}, "are for ttf and woff2"},
      {{"--family", "X", "in.fx", "out.otb"}, "are for ttf and woff2"},
      {{"--specimen", "s.html", "in.fx", "-", "--to", "woff2"}, "give OUTPUT a file name"},
      {{"in.fx", "out.woff"}, ".ttf or .woff2"},
  };
  for (const Case& c : cases) {
    std::string report;
    EXPECT_EQ(convert(c.args, &report), 2);
    EXPECT_NE(report.find(c.said), std::string::npos) << report;
  }
}

TEST(ConvertToOutlines, EditorFilesArePrintedDotsUnlessToldAndTheSpecimenFindsTheFont) {
  if (!fs::exists(kTerminus)) GTEST_SKIP() << kTerminus << " missing (console-setup-linux)";
  fixtures::TempDir dir;
  const std::string fx = editorFiles(dir).front();
  fs::create_directory(dir.file("web"));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{fx, dir.file("a.ttf")}, "as printed-dot TrueType"},
      {{"--dots", "square", fx, dir.file("b.ttf")}, "as square-dot TrueType"},
      {{kTerminus.string(), dir.file("c.woff2")}, "as square-dot WOFF2"},
      {{"--specimen", dir.file("web/page.html"), fx, dir.file("d #1.woff2")},
       "as printed-dot WOFF2"},
  };
  for (const Case& c : cases) {
    std::string report;
    ASSERT_EQ(convert(c.args, &report), 0) << report;
    EXPECT_NE(report.find(c.said), std::string::npos) << report;
  }
  const std::string page = fixtures::readFile(dir.file("web/page.html"));
  EXPECT_NE(page.find("src: url(\"../d%20%231.woff2\") format(\"woff2\")"), std::string::npos)
      << page;
  EXPECT_NE(page.find("font-family: \"Dots-fx\""), std::string::npos);
  // The printed font at its size on paper, 9 points, then larger.
  EXPECT_NE(page.find("font-size: 9pt"), std::string::npos);
  EXPECT_NE(page.find("font-size: 72pt"), std::string::npos);
}

}  // namespace
