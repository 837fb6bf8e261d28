/*
 * Checks the conversion between glyph sets and the font files of the normal, two-pass, sideways
 * and LQ editors. Files built with the editors' own codecs go through readFont, writeFont as BDF
 * and back, and must return byte for byte. Hand-placed dots then pin down which bit of a file is
 * which row and column of a bitmap. The writing tests run the other way: small glyph sets go into
 * writeEditorFile, and the editor's codec or readEditorFile decodes the result to check widths,
 * shifts, spacing, limits and the counts of glyphs written, clipped or out of range.
 */
#include "formats/editor_fonts.h"

#include <gtest/gtest.h>

#include <random>

#include "font_fixtures.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "lq/font_codec.h"
#include "lq/lq_editor.h"
#include "normal/font_codec.h"
#include "normal/normal_editor.h"
#include "sideways/font_codec.h"
#include "sideways/sideways_editor.h"
#include "twopass/font_codec.h"
#include "twopass/twopass_editor.h"

namespace {

using fixtures::glyph;
using formats::Layout;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// Makes a normal-editor character. In the attribute, 128 marks a character that is not shifted
// down and the rest is its width, so 128 + 11 is unshifted and 11 wide. Columns not listed keep
// the value a new Character gives them.
normal::codec::Character fxChar(int code, int attribute, std::initializer_list<int> columns) {
  normal::codec::Character c;
  c.code = code;
  c.attribute = attribute;
  int j = 0;
  for (int b : columns) c.columns[static_cast<std::size_t>(j++)] = static_cast<std::uint8_t>(b);
  return c;
}

// Makes an LQ character with noise for dots. The fixed seed gives the same bytes on each run, so a
// failure can be repeated.
lq::codec::Character lqChar(int code, int left, int width, int right, std::uint32_t seed) {
  lq::codec::Character c;
  c.code = code;
  c.left = left;
  c.width = width;
  c.right = right;
  std::mt19937 random(seed);
  // A column is three bytes, so width 29 fills 87 of them and width 0 fills none.
  for (int i = 0; i < 3 * width; ++i) {
    c.columns[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
  }
  return c;
}

struct RoundTrip {
  std::string name;
  std::string file;  // as the editor writes it
  formats::Target target;
  // The reader gets this as well as the target. It stays 0 for the layouts that are not sideways.
  int sideways_type = 0;
};

formats::Target editorTarget(Layout layout, std::string settings = {}, int type = 0) {
  formats::Target t;
  t.format = formats::Format::kEditor;
  t.editor.layout = layout;
  t.editor.settings = std::move(settings);
  t.editor.sideways_type = type;
  return t;
}

// Builds the round-trip cases. Each pairs the encoded bytes with a target carrying the same
// layout, settings and type, because the bytes can only match if both sides agree on them.
std::vector<RoundTrip> editorFiles() {
  std::vector<RoundTrip> cases;
  const std::vector<normal::codec::Character> fx = {
      fxChar(0, 128 + 7, {}),
      fxChar(65, 128 + 11, {0x80, 0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80, 0xFF, 0x01}),
      fxChar(66, 5, {0x01, 0x03, 0x1A, 0xFE, 0x80}),  // shifted down, a dot in the bottom row
      fxChar(103, 6, {0x70, 0x88, 0x88, 0x70}),       // shifted, nothing in the bottom row
      fxChar(201, 128 + 9, {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF}),
  };
  cases.push_back({"fx", normal::codec::encodeFx(fx, {}), editorTarget(Layout::kFx)});
  cases.push_back({"fx, settings NYNY", normal::codec::encodeFx(fx, {false, true, false, true}),
                   editorTarget(Layout::kFx, "NYNY")});
  // Codes 0 and 201 stay behind: the Proprinter layout takes a narrower range of codes than FX, as
  // the writing test below shows at 32 and 127.
  std::vector<normal::codec::Character> pro = {fx[1], fx[2], fx[3]};
  // Proprinter characters are 11 wide whatever their advance, so only the shift survives from the
  // FX attribute: 5 and 6 become 11, and 128 + 11 stays 139.
  for (auto& c : pro) c.attribute = c.shifted() ? 11 : 139;
  cases.push_back(
      {"proprinter", normal::codec::encodeProprinter(pro, {}), editorTarget(Layout::kProprinter)});
  cases.push_back(
      {"proprinter, settings NN",
       normal::codec::encodeProprinter(pro, {false, normal::codec::ProprinterMode::kDownloadOff}),
       editorTarget(Layout::kProprinter, "NN")});

  // One generator feeds both the two-pass and the sideways fonts, so an extra draw here changes
  // the data of the cases after it.
  std::mt19937 random(17);
  twopass::codec::Font two{};
  for (auto& record : two) {
    for (auto& b : record) b = static_cast<std::uint8_t>(random());
  }
  cases.push_back({"two-pass", twopass::codec::encode(two), editorTarget(Layout::kTwoPass)});

  for (int type = 1; type <= 7; ++type) {
    sideways::codec::Font side{};
    const int rows = formats::sidewaysRows(type);
    for (auto& entry : side) {
      for (int j = 0; j < formats::sidewaysColumns(type); ++j) {
        // Keeps the top `rows` bits, the only ones the matrix has pins for: 4 rows give 0xFF00 >>
        // 4 = 0x0FF0, cut to 0xF0. A stray bit below them would have no dot in the glyph and could
        // not come back.
        entry[static_cast<std::size_t>(j)] =
            static_cast<std::uint8_t>(random() & (0xFF00 >> rows) & 0xFF);
      }
    }
    cases.push_back({"sideways type " + std::to_string(type),
                     sideways::codec::encode(side, formats::sidewaysColumns(type)),
                     editorTarget(Layout::kSideways, {}, type), type});
  }

  const struct {
    Layout layout;
    lq::FontType type;
    // The widest character each type is tried with, in columns.
    int widest;
  } lq_types[] = {{Layout::kLqDraft, lq::FontType::kDraft, 9},
                  {Layout::kLq, lq::FontType::kLetterQuality, 29},
                  {Layout::kLqProportional, lq::FontType::kProportional, 37}};
  // Proportional characters carry no spaces at their sides, so their left and right are 0 here;
  // other values would not survive the trip.
  for (const auto& t : lq_types) {
    const bool proportional = t.layout == Layout::kLqProportional;
    // Table order, not code order; a width 0 character; the widest the type allows.
    const std::vector<lq::codec::Character> lq = {
        lqChar(70, proportional ? 0 : 1, t.widest, proportional ? 0 : 2, 1),
        lqChar(65, 0, 2, proportional ? 0 : 1, 2), lqChar(80, 0, 0, 0, 3),
        lqChar(200, proportional ? 0 : 3, 1, 0, 4)};
    cases.push_back({std::string(formats::layoutName(t.layout)),
                     lq::codec::encode(lq, {t.type, true, false}), editorTarget(t.layout, "YN")});
  }
  return cases;
}

TEST(EditorFiles, ThroughBdfBackToTheSameBytes) {
  const formats::Target bdf = *formats::targetNamed("bdf");
  for (RoundTrip& c : editorFiles()) {
    SCOPED_TRACE(c.name);
    formats::ReadOptions options;
    options.sideways_type = c.sideways_type;
    // The options carry only the sideways type, so the layout has to be recognised from the bytes.
    const formats::Source source = formats::readFont(c.file, options);
    ASSERT_TRUE(source.editor);
    const formats::Written as_bdf = formats::writeFont(source.set, bdf, kPc);
    const formats::Source from_bdf = formats::readFont(as_bdf.bytes, options);
    // Blank characters count too, such as FX code 0 and the LQ character of width 0.
    EXPECT_EQ(from_bdf.set.glyphs.size(), source.set.glyphs.size());
    EXPECT_EQ(from_bdf.out_of_range, 0);
    // The editor file is rebuilt from the glyphs read out of the BDF, so shift, side spaces and
    // table order must all have survived there. Settings and sideways type come from the target
    // instead.
    const formats::Written back = formats::writeFont(from_bdf.set, c.target, kPc);
    EXPECT_EQ(back.clipped, 0);
    EXPECT_EQ(back.bytes, c.file);
  }
}

// Places single dots at the corners of each matrix, where a swapped axis, a reversed bit order or
// an offset of one would show.
TEST(EditorFiles, TheirGlyphsStandOnTheMatrixTheEditorShows) {
  // FX: row 0 is bit 7; a shifted character sits one dot lower.
  const std::string fx = normal::codec::encodeFx(
      std::vector{fxChar(65, 128 + 5, {0x80, 0, 0, 0, 0x01}), fxChar(66, 5, {0x80})}, {});
  const formats::GlyphSet normal = formats::readEditorFile(fx, Layout::kFx);
  ASSERT_EQ(normal.glyphs.size(), 2u);
  EXPECT_EQ(fixtures::picture(normal.glyphs[0].bitmap),
            "#....\n.....\n.....\n.....\n.....\n.....\n.....\n....#\n");
  // Both glyphs keep their dot in the top row of the bitmap; the shift shows only in the offset
  // from the baseline.
  EXPECT_EQ(normal.glyphs[0].y_offset - normal.glyphs[1].y_offset, 1);
  EXPECT_EQ(normal.glyphs[0].advance, 5);

  // Two-pass: even rows in the first pass, odd rows in the second.
  twopass::codec::Font two{};
  two[1][0] = 0x80;   // row 0, column 0
  // The second pass starts at byte 24, after the 24 columns of the first. Bit 0 is the eighth pin,
  // so it stands on row 2 * 7 + 1 = 15 here and on row 2 * 7 = 14 in the first pass.
  two[1][24] = 0x01;  // row 15, column 0
  two[1][23] = 0x01;  // row 14, column 23
  const formats::GlyphSet twopass =
      formats::readEditorFile(twopass::codec::encode(two), Layout::kTwoPass);
  // Entry 1 is found at index 1, so the blank entry 0 before it gives a glyph as well.
  const formats::Bitmap& b = twopass.glyphs[1].bitmap;
  EXPECT_TRUE(b.dot(0, 0));
  EXPECT_TRUE(b.dot(0, 15));
  EXPECT_TRUE(b.dot(23, 14));

  // Sideways, upright: the top pin is the left edge, the last print column the top row.
  sideways::codec::Font side{};
  // A dot at pin p and print column c lands at x = p, y = 10 - c in this 11-column type, so column
  // 0 is the bottom row and column 10 the top.
  side[7][0] = 0x80;   // pin 0, print column 0: bottom left
  side[7][10] = 0x10;  // pin 3, the last column: top right
  const formats::GlyphSet tiny =
      formats::readEditorFile(sideways::codec::encode(side, 11), Layout::kSideways, 1);
  EXPECT_EQ(fixtures::picture(tiny.glyphs[7].bitmap),
            "...#\n....\n....\n....\n....\n....\n....\n....\n....\n....\n#...\n");
}

// The rows and columns of ink a glyph has, or 0 and 0 for a blank one.
std::pair<int, int> inkSize(const formats::Bitmap& b) {
  // The limits start inside out, so the first dot sets all four, and bottom stays -1 only when
  // there is no ink.
  int top = b.height(), bottom = -1, left = b.width(), right = -1;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (!b.dot(x, y)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // Rows come first, then columns, the order the matrix sizes are compared in.
  return bottom < 0 ? std::pair{0, 0} : std::pair{bottom - top + 1, right - left + 1};
}

formats::EditorTarget targetOf(Layout layout, int sideways_type = 0) {
  formats::EditorTarget t;
  t.layout = layout;
  t.sideways_type = sideways_type;
  return t;
}

// Holds the converter's idea of each matrix against the editor's start-up state, then writes an
// oversized glyph and checks that its ink reaches every edge.
TEST(EditorFiles, AFittedGlyphFillsTheMatrixTheEditorShows) {
  struct Case {
    formats::EditorTarget target;
    matrix::EditorState shown;  // the editor's matrix at start-up in that layout
  };
  std::vector<Case> cases = {
      {targetOf(Layout::kFx), normal::initialState(false)},
      {targetOf(Layout::kProprinter), normal::initialState(true)},
      {targetOf(Layout::kTwoPass), twopass::initialState()},
      {targetOf(Layout::kLqDraft), lq::initialState(lq::FontType::kDraft)},
      {targetOf(Layout::kLq), lq::initialState(lq::FontType::kLetterQuality)},
      {targetOf(Layout::kLqProportional), lq::initialState(lq::FontType::kProportional)},
  };
  for (int type = 1; type <= sideways::kFontTypes; ++type) {
    cases.push_back({targetOf(Layout::kSideways, type), sideways::initialState(false, type)});
  }
  // A solid glyph larger than any matrix, one source dot to a column: what the file keeps of
  // it is the whole matrix, whichever way up the editor draws it. Not a letter, so that the
  // font is not drawn smaller for it.
  formats::GlyphSet solid;
  solid.ascent = 24;
  solid.descent = 24;
  formats::Glyph big;
  big.code = '#';
  big.bitmap = formats::Bitmap(48, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) big.bitmap.set(x, y);
  }
  // The offset is that of the bottom row, so the 48 rows run from 24 below the baseline to 23
  // above it and overfill the matrix both ways.
  big.y_offset = -24;
  big.advance = 48;
  solid.glyphs = {big};
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(formats::layoutName(c.target.layout)) + " " +
                 std::to_string(c.target.sideways_type));
    const bool lying = c.target.layout == Layout::kSideways;
    const int rows = c.shown.last_row + 1;
    const int columns = c.shown.last_col + 1;
    // The sideways editor shows the glyph lying down, so its columns are the upright height: 4
    // rows by 11 columns stand 11 high and 4 wide.
    const std::pair<int, int> upright = lying ? std::pair{columns, rows} : std::pair{rows, columns};
    EXPECT_EQ(formats::matrixHeight(c.target), upright.first);
    EXPECT_EQ(formats::matrixWidth(c.target), upright.second);
    // The two normal layouts span one row more than their matrix, since a shifted character
    // reaches the ninth pin: 8 + 1 = 9.
    EXPECT_EQ(
        formats::editorAscent(c.target) + formats::editorDescent(c.target),
        upright.first + (c.target.layout == Layout::kFx || c.target.layout == Layout::kProprinter));
    EXPECT_EQ(c.shown.load_limit, formats::matrixLayout(c.target).slots);

    c.target.square_dots = true;
    const formats::EditorOutput out = formats::writeEditorFile(solid, c.target);
    EXPECT_EQ(out.glyphs, 1);
    // Counts glyphs, not dots: this one loses many dots and still counts once.
    EXPECT_EQ(out.clipped, 1);
    const formats::GlyphSet back =
        formats::readEditorFile(out.bytes, c.target.layout, c.target.sideways_type);
    // Searched by code, because some layouts also return blank entries for other codes and the
    // position differs.
    const auto fitted = std::find_if(back.glyphs.begin(), back.glyphs.end(),
                                     [](const formats::Glyph& g) { return g.code == '#'; });
    ASSERT_NE(fitted, back.glyphs.end());
    EXPECT_EQ(inkSize(fitted->bitmap), upright);
  }
}

// Row 0 of the matrix is the line just under the ascent: with ascent 7, a one-row glyph at offset
// 6 lands on row 0, and one at offset -2 on row 8.
formats::GlyphSet fontOf(int ascent, std::vector<formats::Glyph> glyphs) {
  formats::GlyphSet set;
  set.ascent = ascent;
  set.descent = 2;
  set.glyphs = std::move(glyphs);
  return set;
}

TEST(WriteNormal, ShiftsDescendersAndSizesFromTheAdvance) {
  // A font with ascent 7, like the normal editor's: rows 0-8 are the nine pins.
  const formats::GlyphSet set = fontOf(
      7, {glyph(1, {".#.", "...", "...", "...", "...", "...", "...", "#.#"}, 0, -2, 3),
          glyph(2, {"#..", "...", "...", "...", "...", "...", "...", "...", "..#"}, 0, -2, 3),
          glyph(3, {"#############"}, 0, 6, 14), glyph(4, {"...##"}, 0, 6, 3),
          glyph(300, {"#"}, 0, 0, 1)});
  // The layout is left at its default, FX, where the width follows the advance.
  formats::EditorTarget t;
  t.square_dots = true;
  const formats::EditorOutput out = formats::writeEditorFile(set, t);
  EXPECT_EQ(out.glyphs, 4);
  // Code 300 does not fit in the file; it is counted and skipped, not an error.
  EXPECT_EQ(out.out_of_range, 1);
  EXPECT_EQ(out.clipped, 2);  // code 2's bottom dot, code 3's right end
  const normal::codec::Decoded d = normal::codec::decode(out.bytes);
  ASSERT_EQ(d.characters.size(), 4u);
  const struct {
    int attribute;
    std::array<int, 3> columns;
  } expect[] = {
      {3, {0x01, 0x80, 0x01}},         // shifted: its box reaches the ninth row
      {128 + 3, {0x80, 0, 0}},         // a dot on the top row: not shifted, bottom dot lost
      {128 + 11, {0x80, 0x80, 0x80}},  // 14 wide: 11
      {128 + 5, {0, 0, 0}},            // dots right of the advance widen it
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.characters[i].attribute, expect[i].attribute);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(d.characters[i].columns[j], expect[i].columns[j]);
    }
  }
  // The fourth glyph has advance 3 but ink in columns 3 and 4, so it is widened to 5. The loop
  // above sees only its three blank columns.
  EXPECT_EQ(d.characters[3].columns[4], 0x80);

  t.layout = Layout::kProprinter;
  const formats::GlyphSet codes =
      fontOf(7, {glyph(32, {"#"}, 0, 6, 1), glyph(33, {"#"}, 0, 6, 1), glyph(126, {"#"}, 0, -2, 1),
                 glyph(127, {"#"}, 0, 6, 1)});
  const formats::EditorOutput pro = formats::writeEditorFile(codes, t);
  // Codes 33 and 126 are the ends of the range kept; 32 and 127, just outside, are dropped.
  EXPECT_EQ(pro.glyphs, 2);
  EXPECT_EQ(pro.out_of_range, 2);
  const normal::codec::Decoded p = normal::codec::decode(pro.bytes);
  ASSERT_EQ(p.characters.size(), 2u);
  EXPECT_EQ(p.characters[0].attribute, 128 + 11);
  EXPECT_EQ(p.characters[1].attribute, 11);
  // The dot is on row 8, which the shift brings to the last bit of the byte.
  EXPECT_EQ(p.characters[1].columns[0], 0x01);
}

TEST(WriteLq, SpacingFromTheBoxOrGivenAndTheTypesLimits) {
  const formats::GlyphSet set =
      fontOf(18, {glyph(65, {"###"}, 2, 17, 7), glyph(66, {"############"}, 0, 17, 14),
                  glyph(67, {"#"}, 0, 17, 40)});
  struct Case {
    Layout layout;
    // Empty takes the spaces from the ink's box: ink 3 wide at x 2 with advance 7 gives 2, 3 and 7
    // - 2 - 3 = 2. A given pair is the left and right space, and the width then comes from the
    // advance.
    std::optional<std::pair<int, int>> spacing;
    std::array<std::array<int, 3>, 3> expect;  // left, width, right of each
    // Only lost ink counts. In draft, code 66 loses 3 of its 12 columns, while code 67 has its
    // right space cut from 39 to 11 and loses no dot.
    int clipped;
  };
  const Case cases[] = {
      // Proportional characters carry no spaces: the advance is the width.
      {Layout::kLqProportional, std::nullopt, {{{0, 7, 0}, {0, 14, 0}, {0, 37, 0}}}, 0},
      {Layout::kLqDraft, std::nullopt, {{{2, 3, 2}, {0, 9, 2}, {0, 1, 11}}}, 1},
      {Layout::kLq, std::pair(1, 2), {{{1, 7, 2}, {1, 14, 2}, {1, 29, 2}}}, 0},
      {Layout::kLqDraft, std::pair(3, 3), {{{3, 6, 3}, {3, 6, 3}, {3, 6, 3}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(formats::layoutName(c.layout)));
    formats::EditorTarget t;
    t.layout = c.layout;
    t.spacing = c.spacing;
    t.square_dots = true;
    const formats::EditorOutput out = formats::writeEditorFile(set, t);
    EXPECT_EQ(out.clipped, c.clipped);
    const lq::codec::Decoded d = lq::codec::decode(out.bytes);
    ASSERT_EQ(d.characters.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(d.characters[i].left, c.expect[i][0]) << i;
      EXPECT_EQ(d.characters[i].width, c.expect[i][1]) << i;
      EXPECT_EQ(d.characters[i].right, c.expect[i][2]) << i;
    }
  }
  // With box spacing the columns are the box's; given spacing puts the origin at column 0.
  formats::EditorTarget box;
  box.layout = Layout::kLq;
  box.square_dots = true;
  EXPECT_EQ(lq::codec::decode(formats::writeEditorFile(set, box).bytes).characters[0].columns[0],
            0x80);
  box.spacing = std::pair(0, 0);
  const lq::codec::Character given =
      lq::codec::decode(formats::writeEditorFile(set, box).bytes).characters[0];
  EXPECT_EQ(given.columns[0], 0);
  // The ink starts at x 2 and a column is three bytes, so its first dot is in byte 2 * 3 = 6.
  EXPECT_EQ(given.columns[6], 0x80);
}

// Offers 256 codes to a layout with room for 128, to fix which ones are kept and in what order.
TEST(WriteLq, AFullFontKeepsTheDownloadCodesFirst) {
  formats::GlyphSet set = fontOf(18, {});
  for (int code = 0; code < 256; ++code) set.glyphs.push_back(glyph(code, {"#"}, 0, 0, 1));
  formats::EditorTarget t;
  t.layout = Layout::kLq;
  const formats::EditorOutput out = formats::writeEditorFile(set, t);
  EXPECT_EQ(out.glyphs, 128);
  EXPECT_EQ(out.out_of_range, 128);
  const lq::codec::Decoded d = lq::codec::decode(out.bytes);
  EXPECT_FALSE(d.error);
  ASSERT_EQ(d.characters.size(), 128u);
  // Codes 32 to 127 take the first 96 places, and the remaining 32 start again from code 0, so the
  // table is not in code order.
  for (int i = 0; i < 96; ++i) EXPECT_EQ(d.characters[static_cast<std::size_t>(i)].code, 32 + i);
  EXPECT_EQ(d.characters[96].code, 0);
}

// Covers both ways to end up with nothing: a glyph whose code the layout does not take, and a set
// with no glyphs.
TEST(WriteEditorFile, NothingToWriteIsAnError) {
  formats::EditorTarget t;
  t.layout = Layout::kProprinter;
  EXPECT_THROW(formats::writeEditorFile(fontOf(7, {glyph(200, {"#"}, 0, 0, 1)}), t),
               formats::FormatError);
  t.layout = Layout::kTwoPass;
  EXPECT_THROW(formats::writeEditorFile(fontOf(7, {}), t), formats::FormatError);
}

// An empty answer from checkSettings means the replies are accepted. Lower case is refused, and
// the number of letters depends on the layout: four for FX, two for LQ, none for two-pass and
// sideways. Proprinter needs a third letter only when the second is Y, so YN passes and YY does
// not.
TEST(Settings, RepliesPerLayout) {
  const struct {
    Layout layout;
    std::string_view settings;
    bool ok;
  } cases[] = {
      {Layout::kFx, "YYNN", true},       {Layout::kFx, "YYN", false},
      {Layout::kFx, "YYNy", false},      {Layout::kProprinter, "YYN", true},
      {Layout::kProprinter, "YN", true}, {Layout::kProprinter, "YY", false},
      {Layout::kLq, "NY", true},         {Layout::kLqDraft, "NYN", false},
      {Layout::kTwoPass, "Y", false},    {Layout::kSideways, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formats::checkSettings(c.layout, c.settings).empty(), c.ok) << c.settings;
  }
}

}  // namespace
