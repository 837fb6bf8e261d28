#include "formats/editor_fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "formats/fit.h"
#include "formats/format_error.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"

namespace formats {
namespace {

// The editor whose codec reads and writes a layout's files.
enum class Codec { kNormal, kTwoPass, kSideways, kLq };

// Each layout's matrix is its codec's description; a sideways font's depends on its type,
// and the entry holds type 1's.
struct LayoutEntry {
  Layout layout;
  std::string_view name;
  Codec codec;
  printhead::MatrixLayout matrix;
};
constexpr std::array<LayoutEntry, 7> kLayouts = {{
    {Layout::kFx, "fx", Codec::kNormal, normal::codec::kFxLayout},
    {Layout::kProprinter, "proprinter", Codec::kNormal, normal::codec::kProprinterLayout},
    {Layout::kTwoPass, "two-pass", Codec::kTwoPass, twopass::codec::kLayout},
    {Layout::kSideways, "sideways", Codec::kSideways, sideways::codec::kTypeLayouts[0]},
    {Layout::kLqDraft, "lq-draft", Codec::kLq, lq::codec::layoutOf(lq::FontType::kDraft).matrix},
    {Layout::kLq, "lq", Codec::kLq, lq::codec::layoutOf(lq::FontType::kLetterQuality).matrix},
    {Layout::kLqProportional, "lq-proportional", Codec::kLq,
     lq::codec::layoutOf(lq::FontType::kProportional).matrix},
}};

const LayoutEntry& entryOf(Layout layout) {
  for (const LayoutEntry& e : kLayouts) {
    if (e.layout == layout) return e;
  }
  throw FormatError("no such editor layout");
}

const printhead::MatrixLayout& sidewaysLayout(int type) {
  if (type < 1 || type > sideways::codec::kFontTypes) {
    throw FormatError("the sideways font type must be 1 to 7");
  }
  return sideways::codec::kTypeLayouts[static_cast<std::size_t>(type - 1)];
}

lq::FontType lqType(Layout layout) {
  if (layout == Layout::kLqDraft) return lq::FontType::kDraft;
  if (layout == Layout::kLq) return lq::FontType::kLetterQuality;
  return lq::FontType::kProportional;
}

constexpr const printhead::MatrixLayout& kNineMatrix = normal::codec::kFxLayout;
constexpr const printhead::MatrixLayout& kTwoPassMatrix = twopass::codec::kLayout;
// The LQ types differ only in their widths and spacing.
constexpr const printhead::MatrixLayout& kLqMatrix = lq::codec::kTypeLayouts[0].matrix;

DotsPerInch dotsOf(Layout layout) {
  const printhead::HeadGeometry head = printhead::headGeometry(headMode(layout));
  const DotsPerInch flat{printhead::kHeadUnitsPerInch / head.column_units,
                         printhead::kHeadUnitsPerInch * head.passes / head.pin_units};
  // Upright, a sideways character has the pins across and the print columns down.
  return entryOf(layout).matrix.lying ? DotsPerInch{flat.down, flat.across} : flat;
}

void setDots(GlyphSet& set, Layout layout) {
  const DotsPerInch dots = dotsOf(layout);
  set.names.resolution_x = dots.across;
  set.names.resolution_y = dots.down;
}

// ---- fitting to the printer's dots ----

// A scale across as a fraction, so that the dots of a file written for the same head scale
// by exactly 1.
struct Scale {
  long long num = 1;
  long long den = 1;
  bool identity() const { return num == den; }
  double factor() const { return static_cast<double>(num) / static_cast<double>(den); }
};

Scale scaleFor(const GlyphSet& set, const EditorTarget& t) {
  if (t.square_dots) return {};
  const DotsPerInch out = dotsOf(t.layout);
  const FontNames& n = set.names;
  const bool known = n.resolution_x > 0 && n.resolution_y > 0;
  // A source dot is 1/res_x wide and 1/res_y high; an output column is 1/out.across wide.
  // Its width in rows stays, so its width in columns is res_y/res_x times out.across/out.down.
  const long long source_across = known ? n.resolution_x : 1;
  const long long source_down = known ? n.resolution_y : 1;
  return {source_down * out.across, source_across * out.down};
}

// The on-dots' extent from the origin, left and right edges; nothing for a blank glyph.
std::optional<std::pair<int, int>> inkExtent(const Glyph& g) {
  std::optional<std::pair<int, int>> ink;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      if (!g.bitmap.dot(x, y)) continue;
      const int at = g.x_offset + x;
      ink = ink ? std::pair(std::min(ink->first, at), std::max(ink->second, at + 1))
                : std::pair(at, at + 1);
    }
  }
  return ink;
}

// Whether a small font is drawn larger for the target: where the columns the head can print
// side by side are coarser than half its rows (the LQ's draft, 60 an inch against 180), a
// font of letters well short of the matrix keeps too few dots across them to be read.
bool enlarges(const EditorTarget& t) {
  if (t.square_dots || matrixLayout(t).lying) return false;
  const printhead::HeadGeometry head = printhead::headGeometry(headMode(t.layout));
  const DotsPerInch dots = dotsOf(t.layout);
  const int across = head.drops_adjacent ? dots.across / 2 : dots.across;
  return 2 * across < dots.down;
}

// The scale of the font's letters to the target's rows.
RowScale fontRows(const LetterInk& ink, const EditorTarget& t) {
  return rowScale(ink, editorAscent(t), editorDescent(t), enlarges(t));
}

// Draws each glyph as the layout's head prints it at the source's proportions, smaller when
// the font's letters stand taller or deeper than the matrix's rows around its baseline.
class Fitter {
 public:
  Fitter(const GlyphSet& set, const EditorTarget& t)
      : scale_(scaleFor(set, t)),
        max_width_(matrixLayout(t).uprightColumns()),
        thin_(printhead::headGeometry(headMode(t.layout)).drops_adjacent && !matrixLayout(t).lying),
        ascent_(editorAscent(t)),
        descent_(editorDescent(t)),
        rows_limit_(matrixHeight(t)) {
    if (const std::optional<LetterInk> ink = letterInk(set)) {
      rows_ = fontRows(*ink, t);
      if (rows_.shrinks()) plan_ = planRows(set, *ink, rows_);
      // Drawn narrower on a head that prints every dot (the sideways editor's), the letters
      // keep the gaps between their strokes by a plan of their columns. Where the head
      // thins the runs, keeping every other column already parts strokes, and the plan's
      // columns (of either parity) read worse there.
      const double across = rows_.up * scale_.factor();
      if (across < 1 && !thin_) {
        if (!plan_) plan_ = RowPlan{};
        plan_->across = planColumns(set, across);
      }
    }
  }

  // The glyph to place; `out` counts it when the matrix is too narrow for it or it is drawn
  // smaller than the source.
  Glyph fit(const Glyph& g, EditorGlyphs& out) const {
    // One dot a pixel and no smaller, the source's dots are the printer's: they stand as
    // drawn, as an editor's own do, and the matrix's edges clip them.
    if (scale_.identity() && !rows_.scales()) return g;
    const std::optional<LetterInk> own = glyphInk(g);
    RowScale rows = own ? glyphScale(rows_, *own, ascent_, descent_, rows_limit_) : rows_;
    bool narrowed = false;
    Glyph fitted = drawn(g, rows, narrowed);
    // The grid's rounding can leave a glyph a row over: a little smaller until it fits.
    for (int tries = 0; tries < kRetries && own && !fits(fitted); ++tries) {
      rows.up *= kStep;
      rows.down *= kStep;
      fitted = drawn(g, rows, narrowed);
    }
    if (narrowed) ++out.narrowed;
    if (rows.scales() && own) ++out.scaled;
    return fitted;
  }

 private:
  static constexpr int kRetries = 8;
  static constexpr double kStep = 0.95;

  Glyph drawn(const Glyph& g, const RowScale& rows, bool& narrowed) const {
    // A glyph taller than its font's letters is drawn lower, not narrower.
    FitScale scale{rows_.up * scale_.factor(), rows.up, rows.down};
    if (const auto ink = inkExtent(g)) {
      // Widest as the glyph's ink stands once placed: moved right when it reaches left of its
      // origin.
      const int extent = ink->second - std::min(0, ink->first);
      if (extent * scale.across > max_width_ + 1e-9) {
        scale.across = static_cast<double>(max_width_) / extent;
        narrowed = true;
      }
    }
    // The font's own rows go by its plan; a glyph drawn smaller than its font by the scale.
    const bool planned = plan_ && rows.up == rows_.up && rows.down == rows_.down &&
                         scale.across == rows_.up * scale_.factor();
    Glyph fitted = resample(g, scale, planned ? &*plan_ : nullptr);
    // The font's plan may merge a blank row of this glyph with an inked one (an ! run into an
    // l): such a glyph gives up rows of its own instead.
    if (planned && !plan_->up.empty() && rowGaps(fitted) < rowGaps(g)) {
      if (const std::optional<LetterInk> own = glyphInk(g)) {
        RowPlan mine = planGlyphRows(g, *own, rows);
        mine.across = plan_->across;
        Glyph redrawn = resample(g, scale, &mine);
        if (rowGaps(redrawn) > rowGaps(fitted)) fitted = std::move(redrawn);
      }
    }
    if (thin_) keepHeadRule(fitted);
    return fitted;
  }

  bool fits(const Glyph& g) const {
    const std::optional<LetterInk> ink = glyphInk(g);
    return !ink || (ink->top <= ascent_ && ink->depth <= descent_ &&
                    std::max(0, ink->top) + ink->depth <= rows_limit_);
  }

  Scale scale_;
  int max_width_;
  bool thin_;
  int ascent_;
  int descent_;
  int rows_limit_;
  RowScale rows_;
  std::optional<RowPlan> plan_;
};

// ---- from the editors' files ----

GlyphSet normalFont(std::string_view bytes) {
  const normal::codec::Decoded d = normal::codec::decode(bytes);
  // A full table (error 4) still holds every character read.
  if (d.error && *d.error != 4) {
    throw FormatError("the normal editor's file has read error " + std::to_string(*d.error));
  }
  GlyphSet set;
  setDots(set, Layout::kFx);
  set.ascent = kNineMatrix.ascent;
  set.descent = kNineMatrix.descent;
  for (const normal::codec::Character& c : d.characters) {
    Glyph g;
    g.code = c.code;
    const int width = std::clamp(c.width(), 0, normal::codec::kColumns);
    g.bitmap = Bitmap(width, kNineMatrix.rows);
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < kNineMatrix.rows; ++y) {
        if (c.columns[static_cast<std::size_t>(x)] & (0x80 >> y)) g.bitmap.set(x, y);
      }
    }
    g.y_offset = c.shifted() ? -kNineMatrix.descent : 1 - kNineMatrix.descent;
    g.advance = width;
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

GlyphSet twoPassFont(std::string_view bytes) {
  const twopass::codec::Decoded d = twopass::codec::decode(bytes);
  if (d.error) {
    throw FormatError("the two-pass file ends early (read error " + std::to_string(*d.error) + ")");
  }
  GlyphSet set;
  setDots(set, Layout::kTwoPass);
  set.descent = kTwoPassMatrix.descent;
  set.ascent = kTwoPassMatrix.ascent;
  for (int code = 0; code < twopass::codec::kCodes; ++code) {
    const twopass::codec::Record& r = d.font[static_cast<std::size_t>(code)];
    Glyph g;
    g.code = code;
    g.bitmap = Bitmap(twopass::codec::kColumns, kTwoPassMatrix.rows);
    for (int x = 0; x < twopass::codec::kColumns; ++x) {
      for (int k = 0; k < 8; ++k) {
        if (r[static_cast<std::size_t>(x)] & (0x80 >> k)) g.bitmap.set(x, 2 * k);
        if (r[static_cast<std::size_t>(twopass::codec::kColumns + x)] & (0x80 >> k)) {
          g.bitmap.set(x, 2 * k + 1);
        }
      }
    }
    g.y_offset = -kTwoPassMatrix.descent;
    g.advance = twopass::codec::kColumns;
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

GlyphSet sidewaysFont(std::string_view bytes, int type) {
  const printhead::MatrixLayout& layout = sidewaysLayout(type);
  const int columns = layout.columns;
  const int rows = layout.rows;
  const sideways::codec::Decoded d = sideways::codec::decode(bytes, columns);
  if (!d.whole()) {
    throw FormatError("the sideways file holds " + std::to_string(d.data_bytes) + " of the " +
                      std::to_string(sideways::codec::dataBytes(columns)) +
                      " bytes of its font type");
  }
  GlyphSet set;
  setDots(set, Layout::kSideways);
  set.descent = layout.descent;
  set.ascent = layout.ascent;
  for (int code = 0; code < sideways::codec::kCodes; ++code) {
    const sideways::codec::Entry& e = d.font[static_cast<std::size_t>(code)];
    Glyph g;
    g.code = code;
    // Upright: pin i is column i from the left, print column j is row columns-1-j from the top.
    g.bitmap = Bitmap(rows, columns);
    for (int j = 0; j < columns; ++j) {
      for (int i = 0; i < rows; ++i) {
        if (e[static_cast<std::size_t>(j)] & (0x80 >> i)) g.bitmap.set(i, columns - 1 - j);
      }
    }
    g.y_offset = -set.descent;
    g.advance = rows;
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

GlyphSet lqFont(std::string_view bytes) {
  const lq::codec::Decoded d = lq::codec::decode(bytes);
  if (d.error && *d.error != 4) {
    throw FormatError("the LQ file has read error " + std::to_string(*d.error));
  }
  GlyphSet set;
  // The file's mode selection says which of the LQ's columns its characters were drawn for.
  setDots(set, bytes.starts_with(lq::codec::modeSelection(lq::FontType::kDraft)) ? Layout::kLqDraft
                                                                                 : Layout::kLq);
  set.descent = kLqMatrix.descent;
  set.ascent = kLqMatrix.ascent;
  for (const lq::codec::Character& c : d.characters) {
    Glyph g;
    g.code = c.code;
    g.bitmap = Bitmap(c.width, kLqMatrix.rows);
    for (int x = 0; x < c.width; ++x) {
      for (int y = 0; y < kLqMatrix.rows; ++y) {
        const std::uint8_t b = c.columns[static_cast<std::size_t>(3 * x + y / 8)];
        if (b & (0x80 >> (y % 8))) g.bitmap.set(x, y);
      }
    }
    g.x_offset = c.left;
    g.y_offset = -kLqMatrix.descent;
    g.advance = c.left + c.width + c.right;
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

// ---- to the editors' files ----

// The first glyph of each code in 0-255, in the font's order; the rest are out of range.
std::vector<const Glyph*> usable(const GlyphSet& set, int& out_of_range,
                                 bool (*allowed)(int code)) {
  std::array<bool, 256> seen{};
  std::vector<const Glyph*> out;
  for (const Glyph& g : set.glyphs) {
    if (g.code < 0 || g.code > 255 || seen[static_cast<std::size_t>(g.code)] || !allowed(g.code)) {
      ++out_of_range;
      continue;
    }
    seen[static_cast<std::size_t>(g.code)] = true;
    out.push_back(&g);
  }
  return out;
}

bool anyCode(int) {
  return true;
}

bool yes(std::string_view settings, std::size_t i, bool fallback) {
  return i < settings.size() ? settings[i] == 'Y' : fallback;
}

void normalGlyphs(const GlyphSet& set, const EditorTarget& t, EditorGlyphs& out) {
  const bool pro = t.layout == Layout::kProprinter;
  std::vector<const Glyph*> glyphs =
      usable(set, out.out_of_range,
             pro ? [](int c) { return normal::codec::proprinterCode(c); } : anyCode);
  // The editor sorts its font by code before it saves.
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const Glyph* a, const Glyph* b) { return a->code < b->code; });
  const Fitter fitter(set, t);
  for (const Glyph* source : glyphs) {
    const Glyph fitted = fitter.fit(*source, out);
    const Glyph* g = &fitted;
    // Nine rows: the eight pins and the one a shifted character moves down to.
    Placed p = place(*g, kNineMatrix.ascent, normal::codec::kColumns, kNineMatrix.rows + 1);
    bool row0 = false;
    bool row8 = false;
    int ink_right = 0;
    for (int x = 0; x < normal::codec::kColumns; ++x) {
      row0 = row0 || p.matrix.dot(x, 0);
      row8 = row8 || p.matrix.dot(x, kNineMatrix.rows);
      for (int y = 0; y <= kNineMatrix.rows; ++y) {
        if (p.matrix.dot(x, y)) ink_right = x + 1;
      }
    }
    // Shifted when the glyph's box reaches the ninth row and nothing is lost at the top.
    const int box_bottom = kNineMatrix.ascent - g->y_offset - 1;
    const bool shifted = !row0 && (row8 || box_bottom >= kNineMatrix.rows);
    if (!shifted && row8) p.clipped = true;
    const int width = pro ? normal::codec::kColumns
                          : std::clamp(std::max(g->advance, ink_right), 0, normal::codec::kColumns);
    normal::codec::Character c;
    c.code = g->code;
    c.attribute = (shifted ? 0 : normal::codec::kNotShifted) + width;
    const int first_row = shifted ? 1 : 0;
    for (int x = 0; x < normal::codec::kColumns; ++x) {
      std::uint8_t byte = 0;
      for (int y = 0; y < kNineMatrix.rows; ++y) {
        if (!p.matrix.dot(x, first_row + y)) continue;
        if (x < width) {
          byte = static_cast<std::uint8_t>(byte | (0x80 >> y));
        } else {
          p.clipped = true;
        }
      }
      c.columns[static_cast<std::size_t>(x)] = byte;
    }
    if (p.clipped) ++out.clipped;
    out.records.push_back(normal::codec::toRecord(c));
    if (static_cast<int>(out.records.size()) == kNineMatrix.slots) break;
  }
  out.out_of_range += static_cast<int>(glyphs.size() - out.records.size());
  out.glyphs = static_cast<int>(out.records.size());
}

std::string normalFile(const EditorGlyphs& glyphs, const EditorTarget& t) {
  const std::vector<normal::codec::Character> font =
      normal::codec::fromRecords(glyphs.records).characters;
  const std::string& s = t.settings;
  if (t.layout == Layout::kProprinter) {
    normal::codec::ProprinterSettings ps;
    ps.clear_download = yes(s, 0, true);
    if (!yes(s, 1, true)) {
      ps.mode = normal::codec::ProprinterMode::kDownloadOff;
    } else {
      ps.mode = yes(s, 2, false) ? normal::codec::ProprinterMode::kLetterQuality
                                 : normal::codec::ProprinterMode::kDraft;
    }
    return normal::codec::encodeProprinter(font, ps);
  }
  const normal::codec::FxSettings fs{yes(s, 0, true), yes(s, 1, true), yes(s, 2, true),
                                     yes(s, 3, true)};
  return normal::codec::encodeFx(font, fs);
}

void twoPassGlyphs(const GlyphSet& set, const EditorTarget& t, EditorGlyphs& out) {
  const Fitter fitter(set, t);
  for (const Glyph* g : usable(set, out.out_of_range, anyCode)) {
    const Placed p = place(fitter.fit(*g, out), kTwoPassMatrix.ascent, twopass::codec::kColumns,
                           kTwoPassMatrix.rows);
    if (p.clipped) ++out.clipped;
    twopass::codec::Record r{};
    for (int x = 0; x < twopass::codec::kColumns; ++x) {
      for (int k = 0; k < 8; ++k) {
        const auto bit = static_cast<std::uint8_t>(0x80 >> k);
        if (p.matrix.dot(x, 2 * k)) r[static_cast<std::size_t>(x)] |= bit;
        if (p.matrix.dot(x, 2 * k + 1)) {
          r[static_cast<std::size_t>(twopass::codec::kColumns + x)] |= bit;
        }
      }
    }
    out.records.push_back(twopass::codec::toRecord(g->code, r));
    ++out.glyphs;
  }
}

void sidewaysGlyphs(const GlyphSet& set, const EditorTarget& t, EditorGlyphs& out) {
  const printhead::MatrixLayout& layout = sidewaysLayout(t.sideways_type);
  const int columns = layout.columns;
  const int rows = layout.rows;
  const Fitter fitter(set, t);
  for (const Glyph* g : usable(set, out.out_of_range, anyCode)) {
    const Placed p = place(fitter.fit(*g, out), layout.ascent, rows, columns);
    if (p.clipped) ++out.clipped;
    sideways::codec::Entry e{};
    for (int j = 0; j < columns; ++j) {
      for (int i = 0; i < rows; ++i) {
        if (p.matrix.dot(i, columns - 1 - j)) {
          e[static_cast<std::size_t>(j)] |= static_cast<std::uint8_t>(0x80 >> i);
        }
      }
    }
    out.records.push_back(sideways::codec::toRecord(g->code, e, columns));
    ++out.glyphs;
  }
}

// Left space, width and right space of a glyph, within the type's limits.
struct LqSpacing {
  int left, width, right;
  int origin;  // the matrix column of the glyph's origin: 0, or -left for box spacing
};

LqSpacing lqSpacing(const Glyph& g, const EditorTarget& t, const lq::codec::TypeLayout& limits) {
  LqSpacing s{};
  // A proportional character has no spaces of its own: its width is the whole advance.
  const std::optional<std::pair<int, int>> spacing =
      t.spacing || t.layout != Layout::kLqProportional ? t.spacing : std::pair{0, 0};
  if (spacing) {
    // The spacing asked for is kept; the character gives way.
    s.left = std::clamp(spacing->first, 0, limits.spacing_limit);
    s.right = std::clamp(spacing->second, 0, limits.spacing_limit - s.left);
    s.width = std::clamp(std::max(g.advance, g.right()), 0,
                         std::min(limits.matrix.columns, limits.spacing_limit - s.left - s.right));
    return s;
  }
  s.left = std::max(0, g.x_offset);
  s.width = g.bitmap.width();
  s.right = std::max(0, g.advance - s.left - s.width);
  s.origin = -s.left;
  s.width = std::clamp(s.width, 0, limits.matrix.columns);
  s.left = std::clamp(s.left, 0, limits.spacing_limit - s.width);
  s.right = std::clamp(s.right, 0, limits.spacing_limit - s.width - s.left);
  return s;
}

void lqGlyphs(const GlyphSet& set, const EditorTarget& t, EditorGlyphs& out) {
  const lq::codec::TypeLayout& limits = lq::codec::layoutOf(lqType(t.layout));
  const int slots = limits.matrix.slots;
  std::vector<const Glyph*> glyphs = usable(set, out.out_of_range, anyCode);
  // The codes the printer defines come first when a font has more characters than slots.
  if (static_cast<int>(glyphs.size()) > slots) {
    std::stable_partition(glyphs.begin(), glyphs.end(),
                          [&](const Glyph* g) { return limits.matrix.holds(g->code); });
    out.out_of_range += static_cast<int>(glyphs.size()) - slots;
    glyphs.resize(static_cast<std::size_t>(slots));
  }
  const Fitter fitter(set, t);
  for (const Glyph* source : glyphs) {
    const Glyph fitted = fitter.fit(*source, out);
    const Glyph* g = &fitted;
    const LqSpacing s = lqSpacing(*g, t, limits);
    Glyph moved = *g;
    moved.x_offset = g->x_offset + s.origin;
    const Placed p = place(moved, kLqMatrix.ascent, lq::codec::kMaxWidth, kLqMatrix.rows);
    lq::codec::Character c;
    c.code = g->code;
    c.left = s.left;
    c.width = s.width;
    c.right = s.right;
    bool clipped = p.clipped;
    for (int x = 0; x < lq::codec::kMaxWidth; ++x) {
      for (int y = 0; y < kLqMatrix.rows; ++y) {
        if (!p.matrix.dot(x, y)) continue;
        if (x >= s.width) {
          clipped = true;
          continue;
        }
        c.columns[static_cast<std::size_t>(3 * x + y / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (y % 8));
      }
    }
    if (clipped) ++out.clipped;
    out.records.push_back(lq::codec::toRecord(c));
  }
  out.glyphs = static_cast<int>(out.records.size());
}

std::string lqFile(const EditorGlyphs& glyphs, const EditorTarget& t) {
  lq::codec::Settings settings;
  settings.type = lqType(t.layout);
  settings.activate_download = yes(t.settings, 0, false);
  settings.copy_rom = yes(t.settings, 1, false);
  return lq::codec::encode(lq::codec::fromRecords(glyphs.records).characters, settings);
}

}  // namespace

std::optional<Layout> layoutNamed(std::string_view name) {
  for (const LayoutEntry& l : kLayouts) {
    if (l.name == name) return l.layout;
  }
  return std::nullopt;
}

std::string_view layoutName(Layout layout) {
  for (const LayoutEntry& l : kLayouts) {
    if (l.layout == layout) return l.name;
  }
  return "?";
}

bool isLq(Layout layout) {
  return entryOf(layout).codec == Codec::kLq;
}

int sidewaysColumns(int type) {
  return sidewaysLayout(type).columns;
}

int sidewaysRows(int type) {
  return sidewaysLayout(type).rows;
}

const printhead::MatrixLayout& matrixLayout(const EditorTarget& target) {
  return target.layout == Layout::kSideways ? sidewaysLayout(target.sideways_type)
                                            : entryOf(target.layout).matrix;
}

std::string checkSettings(Layout layout, std::string_view settings) {
  if (settings.empty()) return {};
  if (settings.find_first_not_of("YN") != std::string_view::npos) {
    return "the settings are one Y or N for each question";
  }
  std::size_t want = 0;
  if (layout == Layout::kFx) want = 4;
  if (layout == Layout::kProprinter) want = settings.size() >= 2 && settings[1] == 'N' ? 2 : 3;
  if (isLq(layout)) want = 2;
  if (want == 0) return "the " + std::string(layoutName(layout)) + " layout has no settings";
  if (settings.size() != want) {
    return "the " + std::string(layoutName(layout)) + " layout takes " + std::to_string(want) +
           " replies";
  }
  return {};
}

EditorTarget targetFor(const pc::FontLayout& layout) {
  EditorTarget t;
  t.layout = layout.layout;
  t.sideways_type = layout.layout == Layout::kSideways ? layout.sideways_type : 0;
  return t;
}

printhead::HeadMode headMode(Layout layout) {
  return entryOf(layout).matrix.head;
}

DotsPerInch editorDots(const EditorTarget& target) {
  return dotsOf(target.layout);
}

DotsPerInch drawingDots(const EditorTarget& target) {
  // Where the head prints every dot, an outline drawn on square pixels is widened to the
  // columns, which keeps the font's glyphs that are taller than its letters fitted as theirs.
  if (target.square_dots || !printhead::headGeometry(headMode(target.layout)).drops_adjacent ||
      entryOf(target.layout).matrix.lying) {
    return {};
  }
  // Every other column: those the head can fire a pin in one after another.
  DotsPerInch dots = dotsOf(target.layout);
  dots.across /= 2;
  // Hinted to columns a third as fine as the rows (the LQ's draft), letters keep too few
  // columns to be told apart: such an outline is drawn on square pixels and resampled, which
  // keeps the head's half-column offsets.
  if (2 * dots.across < dots.down) return {};
  return dots;
}

int editorDescent(const EditorTarget& target) {
  return matrixLayout(target).descent;
}

int editorAscent(const EditorTarget& target) {
  return matrixLayout(target).ascent;
}

int matrixHeight(const EditorTarget& target) {
  return matrixLayout(target).uprightRows();
}

int matrixWidth(const EditorTarget& target) {
  return matrixLayout(target).uprightColumns();
}

GlyphSet readEditorFile(std::string_view bytes, Layout layout, int sideways_type) {
  switch (entryOf(layout).codec) {
    case Codec::kNormal:
      return normalFont(bytes);
    case Codec::kTwoPass:
      return twoPassFont(bytes);
    case Codec::kSideways:
      return sidewaysFont(bytes, sideways_type);
    case Codec::kLq:
      return lqFont(bytes);
  }
  throw FormatError("no such editor layout");
}

EditorGlyphs editorGlyphs(const GlyphSet& set, const EditorTarget& target) {
  EditorGlyphs out;
  switch (entryOf(target.layout).codec) {
    case Codec::kNormal:
      normalGlyphs(set, target, out);
      break;
    case Codec::kTwoPass:
      twoPassGlyphs(set, target, out);
      break;
    case Codec::kSideways:
      sidewaysGlyphs(set, target, out);
      break;
    case Codec::kLq:
      lqGlyphs(set, target, out);
      break;
  }
  if (out.scaled > 0) {
    if (const std::optional<LetterInk> ink = letterInk(set)) {
      const RowScale rows = fontRows(*ink, target);
      if (rows.scales()) {
        out.letter_rows = ink->top + ink->depth;
        out.scaled_rows =
            static_cast<int>(std::lround(ink->top * rows.up + ink->depth * rows.down));
      }
    }
  }
  if (out.glyphs == 0) {
    throw FormatError("no glyph of the font fits the " + std::string(layoutName(target.layout)) +
                      " layout");
  }
  return out;
}

std::string scaledWords(int scaled, int letter_rows, int scaled_rows) {
  if (scaled == 0) return {};
  std::string s = std::to_string(scaled) + " scaled";
  if (letter_rows > 0) {
    s += " from " + std::to_string(letter_rows) + " rows to " + std::to_string(scaled_rows);
  }
  return s;
}

EditorOutput writeEditorFile(const GlyphSet& set, const EditorTarget& target) {
  const EditorGlyphs glyphs = editorGlyphs(set, target);
  EditorOutput out;
  out.glyphs = glyphs.glyphs;
  out.clipped = glyphs.clipped;
  out.out_of_range = glyphs.out_of_range;
  out.narrowed = glyphs.narrowed;
  out.scaled = glyphs.scaled;
  out.letter_rows = glyphs.letter_rows;
  out.scaled_rows = glyphs.scaled_rows;
  switch (entryOf(target.layout).codec) {
    case Codec::kNormal:
      out.bytes = normalFile(glyphs, target);
      break;
    case Codec::kTwoPass:
      out.bytes = twopass::codec::encode(
          std::make_unique<twopass::codec::Decoded>(twopass::codec::fromRecords(glyphs.records))
              ->font);
      break;
    case Codec::kSideways: {
      const int columns = sidewaysColumns(target.sideways_type);
      out.bytes = sideways::codec::encode(std::make_unique<sideways::codec::Decoded>(
                                              sideways::codec::fromRecords(glyphs.records, columns))
                                              ->font,
                                          columns);
      break;
    }
    case Codec::kLq:
      out.bytes = lqFile(glyphs, target);
      break;
  }
  return out;
}

std::optional<EditorGuess> guessEditorFile(std::string_view bytes) {
  auto fits = [&](std::size_t data) {
    return bytes.size() == data ||
           (bytes.size() == data + 1 && static_cast<std::uint8_t>(bytes.back()) == 26);
  };
  if (fits(twopass::codec::kDataBytes)) return EditorGuess{Layout::kTwoPass};
  // Of two types with the same columns, the one with more rows keeps every dot.
  for (int type = sideways::codec::kFontTypes; type >= 1; --type) {
    if (fits(sideways::codec::dataBytes(sidewaysColumns(type)))) {
      return EditorGuess{Layout::kSideways, type};
    }
  }
  if (bytes.size() >= 2 && bytes[0] == 27 && (bytes[1] == 'x' || bytes[1] == 'p')) {
    return EditorGuess{Layout::kLq};
  }
  if (!bytes.empty() && bytes[0] == 27) return EditorGuess{Layout::kFx};
  return std::nullopt;
}

}  // namespace formats
