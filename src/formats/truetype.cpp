#include "formats/truetype.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "formats/byte_layout.h"
#include "formats/dot_outline.h"
#include "formats/format_error.h"
#include "formats/sfnt.h"
#include "printhead/print_head.h"

namespace formats {
namespace {

using sfnt::Entry;
using sfnt::Table;

// Version 1.0, for a font of outlines without instructions.
struct MaxpTable {
  BeU32 version;
  BeU16 num_glyphs, max_points, max_contours, max_composite_points, max_composite_contours;
  BeU16 max_zones, max_twilight_points, max_storage, max_function_defs, max_instruction_defs;
  BeU16 max_stack_elements, max_size_of_instructions, max_component_elements;
  BeU16 max_component_depth;
};
static_assert(sizeof(MaxpTable) == 32);

struct GlyphHeader {
  BeI16 number_of_contours, x_min, y_min, x_max, y_max;
};
static_assert(sizeof(GlyphHeader) == 10);

struct GaspHeader {
  BeU16 version, num_ranges;
};
static_assert(sizeof(GaspHeader) == 4);

struct GaspRange {
  BeU16 range_max_ppem, range_gasp_behavior;
};
static_assert(sizeof(GaspRange) == 4);

// The simple glyph's point flags.
constexpr std::uint8_t kOnCurve = 0x01;
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kXSameOrPositive = 0x10;
constexpr std::uint8_t kYSameOrPositive = 0x20;
// gasp: fit to the grid, smooth in grey, and the same for ClearType's symmetric rendering.
constexpr int kGaspGridfit = 0x0001;
constexpr int kGaspGray = 0x0002;
constexpr int kGaspSymmetricGridfit = 0x0004;
constexpr int kGaspSymmetricSmoothing = 0x0008;
// Font units to the head's unit for printed dots: fine enough that a round dot's rounding to
// whole units is far below a pixel at any size a screen or printer draws.
constexpr int kUnitsPerHeadUnit = 8;

// Where a glyph's dots go, in font units.
struct Design {
  bool printed = false;
  int upem = 1;
  double across = 1, down = 1;  // from one column, one row to the next
  double radius = 0.5;
  int ascent = 0, descent = 0;  // the layout's, in units
  int line_gap = 0;
  // Printed dots: the head's rows (uneven when two passes interleave them) and its rule on
  // neighbouring columns, for upright layouts; the nine-pin layouts' cell.
  std::optional<printhead::HeadGeometry> head;
  int matrix_ascent = 0;  // rows above the baseline
  int cell = 0;           // columns a character takes; 0: its own advance
  double native = 0;
};

// The nine-pin characters print in a cell of twelve columns, the last one blank; the others
// take their own widths.
int cellOf(const std::optional<EditorGuess>& layout) {
  if (!layout || (layout->layout != Layout::kFx && layout->layout != Layout::kProprinter)) return 0;
  EditorTarget target;
  target.layout = layout->layout;
  return matrixLayout(target).columns + 1;
}

Design squareDesign(const GlyphSet& set, const TrueTypeOptions& o) {
  Design d;
  const int pixel_size = set.names.pixel_size;
  const int ppem = std::clamp(pixel_size > 0 ? pixel_size : set.ascent + set.descent, 1, 4096);
  // Whole font units a dot, so that at its own size every dot is a whole pixel.
  const int unit = std::max(1, 1024 / ppem);
  d.upem = ppem * unit;
  d.across = d.down = unit;
  d.radius = unit / 2.0;
  d.ascent = set.ascent * unit;
  d.descent = set.descent * unit;
  d.native = ppem;
  d.cell = cellOf(o.layout);
  return d;
}

Design printedDesign(const GlyphSet& set, const TrueTypeOptions& o) {
  if (!o.layout) {
    Design d = squareDesign(set, o);
    d.printed = true;
    return d;
  }
  EditorTarget target;
  target.layout = o.layout->layout;
  target.sideways_type = o.layout->sideways_type;
  const DotsPerInch dots = editorDots(target);
  const printhead::MatrixLayout& matrix = matrixLayout(target);
  Design d;
  d.printed = true;
  const int s = kUnitsPerHeadUnit;
  // The file's own columns where it says (an LQ file is drawn for draft or letter quality).
  const int across_dpi = set.names.resolution_x > 0 ? set.names.resolution_x : dots.across;
  const int down_dpi = set.names.resolution_y > 0 ? set.names.resolution_y : dots.down;
  d.across = static_cast<double>(printhead::kHeadUnitsPerInch) / across_dpi * s;
  d.down = static_cast<double>(printhead::kHeadUnitsPerInch) / down_dpi * s;
  const int rows = matrix.ascent + matrix.descent;
  d.upem = static_cast<int>(std::lround(rows * d.down));
  d.ascent = static_cast<int>(std::lround(matrix.ascent * d.down));
  d.descent = d.upem - d.ascent;
  // Lines of text a sixth of an inch apart, as the printers space them unless told.
  d.line_gap = std::max(0, printhead::kHeadUnitsPerInch / 6 * s - d.upem);
  // A dot is as wide as the pitch of the head's pins.
  d.radius = (isLq(target.layout) ? printhead::kLqPinPitch : printhead::kNinePinPitch) * s / 2.0;
  if (!matrix.lying) d.head = printhead::headGeometry(headMode(target.layout));
  d.matrix_ascent = matrix.ascent;
  d.cell = cellOf(o.layout);
  d.native = static_cast<double>(d.upem) / s * 72 / printhead::kHeadUnitsPerInch;
  return d;
}

// The dots the head prints of the glyph's columns, as they fall on paper.
Bitmap printedDots(const Glyph& g, const Design& d) {
  const Bitmap& b = g.bitmap;
  if (!d.head || !d.head->drops_adjacent || b.height() > 32) return b;
  std::vector<std::uint32_t> designed(static_cast<std::size_t>(b.width()));
  for (int x = 0; x < b.width(); ++x) {
    for (int y = 0; y < b.height(); ++y) {
      if (b.dot(x, y)) designed[static_cast<std::size_t>(x)] |= 1u << y;
    }
  }
  std::vector<std::uint32_t> printed(designed.size());
  printhead::printColumns(*d.head, designed, printed);
  Bitmap out(b.width(), b.height());
  for (int x = 0; x < b.width(); ++x) {
    for (int y = 0; y < b.height(); ++y) {
      if (printed[static_cast<std::size_t>(x)] & (1u << y)) out.set(x, y);
    }
  }
  return out;
}

// The centre of the dot of bitmap row `y` (from the top), above the baseline.
double rowCentre(const Glyph& g, int y, const Design& d) {
  const int above = g.top() - 1 - y;  // whole rows between the baseline and the row's bottom
  const int m = d.matrix_ascent - 1 - above;  // the head's row, from its top pin
  if (d.head && m >= 0) {
    const double pitch = static_cast<double>(d.head->pin_units) / d.head->passes;
    return d.ascent - (d.head->rowUnits(m) + pitch / 2) * kUnitsPerHeadUnit;
  }
  return (above + 0.5) * d.down;
}

std::vector<Contour> glyphContours(const Glyph& g, const Design& d) {
  if (!d.printed) {
    const int unit = static_cast<int>(d.across);
    return squareContours(g.bitmap, unit, g.x_offset * unit, g.y_offset * unit);
  }
  const Bitmap dots = printedDots(g, d);
  std::vector<DotCentre> centres;
  for (int y = 0; y < dots.height(); ++y) {
    const double cy = rowCentre(g, y, d);
    for (int x = 0; x < dots.width(); ++x) {
      if (dots.dot(x, y)) centres.push_back({(g.x_offset + x + 0.5) * d.across, cy});
    }
  }
  return dotContours(std::move(centres), d.radius);
}

struct Box {
  int x_min = INT_MAX, y_min = INT_MAX, x_max = INT_MIN, y_max = INT_MIN;
  bool empty() const { return x_min > x_max; }
  void add(int x, int y) {
    x_min = std::min(x_min, x);
    y_min = std::min(y_min, y);
    x_max = std::max(x_max, x);
    y_max = std::max(y_max, y);
  }
  void add(const Box& b) {
    if (b.empty()) return;
    add(b.x_min, b.y_min);
    add(b.x_max, b.y_max);
  }
};

struct OutlineGlyph {
  std::string bytes;  // its glyf entry
  Box box;
  int advance = 0;
  int points = 0;
  int contours = 0;
};

void appendCoordinate(std::string& out, int delta, std::uint8_t& flag, std::uint8_t short_bit,
                      std::uint8_t same_bit) {
  if (delta == 0) {
    flag |= same_bit;
  } else if (delta > -256 && delta < 256) {
    flag |= short_bit;
    if (delta > 0) flag |= same_bit;
    out += static_cast<char>(std::abs(delta));
  } else {
    appendLayout(out, BeI16{delta});
  }
}

OutlineGlyph encodeGlyph(const std::vector<Contour>& contours) {
  OutlineGlyph o;
  for (const Contour& c : contours) {
    for (const OutlinePoint& p : c) o.box.add(p.x, p.y);
  }
  if (contours.empty()) return o;
  if (o.box.x_min < SHRT_MIN || o.box.y_min < SHRT_MIN || o.box.x_max > SHRT_MAX ||
      o.box.y_max > SHRT_MAX) {
    throw FormatError("a glyph is too large for TrueType's coordinates");
  }
  Table t;
  t.put(GlyphHeader{.number_of_contours = contours.size(),
                    .x_min = o.box.x_min,
                    .y_min = o.box.y_min,
                    .x_max = o.box.x_max,
                    .y_max = o.box.y_max});
  std::string flags, xs, ys;
  int x = 0, y = 0;
  for (const Contour& c : contours) {
    o.points += static_cast<int>(c.size());
    t.put(BeU16{o.points - 1});
    for (const OutlinePoint& p : c) {
      std::uint8_t flag = p.on_curve ? kOnCurve : 0;
      appendCoordinate(xs, p.x - x, flag, kXShort, kXSameOrPositive);
      appendCoordinate(ys, p.y - y, flag, kYShort, kYSameOrPositive);
      flags += static_cast<char>(flag);
      x = p.x;
      y = p.y;
    }
  }
  t.put(BeU16{0});  // no instructions
  t.append(flags);
  t.append(xs);
  t.append(ys);
  t.padTo4();
  o.contours = static_cast<int>(contours.size());
  o.bytes = t.bytes();
  return o;
}

// What every table is written from.
struct Font {
  Design design;
  std::vector<Entry> entries;
  std::vector<OutlineGlyph> glyphs;  // by entry
  std::map<char32_t, int> cmap;
  sfnt::Style style;
  std::string copyright, notice;
  Box box;
  int widest = 0, most_points = 0, most_contours = 0;
  bool mono = true;
};

Font fontOf(const GlyphSet& set, const CodePage& page, const TrueTypeOptions& o) {
  Font f;
  f.design = o.dots == DotShape::kPrinted ? printedDesign(set, o) : squareDesign(set, o);
  f.entries = sfnt::glyphEntries(set, page);
  f.cmap = sfnt::characterMap(f.entries);
  f.style = sfnt::styleOf(set);
  if (!o.family.empty()) f.style.family = o.family;
  f.copyright = set.names.copyright;
  f.notice = set.names.notice;
  const Design& d = f.design;
  for (const Entry& e : f.entries) {
    OutlineGlyph g = e.glyph ? encodeGlyph(glyphContours(*e.glyph, d)) : OutlineGlyph{};
    const int columns = d.cell > 0 ? d.cell : (e.glyph ? e.glyph->advance : 0);
    g.advance = static_cast<int>(std::lround(columns * d.across));
    f.glyphs.push_back(std::move(g));
  }
  // .notdef is as wide as the first glyph.
  f.glyphs[0].advance = f.glyphs.size() > 1 ? f.glyphs[1].advance : d.upem / 2;
  for (const OutlineGlyph& g : f.glyphs) {
    f.box.add(g.box);
    f.widest = std::max(f.widest, g.advance);
    f.most_points = std::max(f.most_points, g.points);
    f.most_contours = std::max(f.most_contours, g.contours);
    f.mono = f.mono && g.advance == f.glyphs[0].advance;
  }
  if (f.box.empty()) f.box = Box{0, 0, 0, 0};
  return f;
}

std::string headTable(const Font& f) {
  Table t;
  t.put(sfnt::HeadTable{.version = 0x00010000,
                        .font_revision = 0x00010000,
                        .checksum_adjustment = 0,  // set once the file is whole
                        .magic_number = 0x5F0F3CF5,
                        .flags = 0x000B,  // baseline at 0, left sidebearing at 0, whole ppem
                        .units_per_em = f.design.upem,
                        // Left unset so that the same font gives the same file.
                        .created = {},
                        .modified = {},
                        .x_min = f.box.x_min,
                        .y_min = f.box.y_min,
                        .x_max = f.box.x_max,
                        .y_max = f.box.y_max,
                        .mac_style = (f.style.bold ? 1 : 0) | (f.style.italic ? 2 : 0),
                        .lowest_rec_ppem = 8,
                        .font_direction_hint = 2,
                        .index_to_loc_format = 1,  // long offsets
                        .glyph_data_format = 0});
  return t.bytes();
}

std::string hheaTable(const Font& f) {
  int min_lsb = 0, min_rsb = 0, max_extent = 0;
  for (const OutlineGlyph& g : f.glyphs) {
    if (g.box.empty()) continue;
    min_lsb = std::min(min_lsb, g.box.x_min);
    min_rsb = std::min(min_rsb, g.advance - g.box.x_max);
    max_extent = std::max(max_extent, g.box.x_max);
  }
  Table t;
  t.put(sfnt::HheaTable{.version = 0x00010000,
                        .ascender = f.design.ascent,
                        .descender = -f.design.descent,
                        .line_gap = f.design.line_gap,
                        .advance_width_max = f.widest,
                        .min_left_side_bearing = min_lsb,
                        .min_right_side_bearing = min_rsb,
                        .x_max_extent = max_extent,
                        .caret_slope_rise = 1,
                        .caret_slope_run = 0,
                        .caret_offset = 0,
                        .reserved = {},
                        .metric_data_format = 0,
                        .number_of_h_metrics = f.glyphs.size()});
  return t.bytes();
}

std::string hmtxTable(const Font& f) {
  Table t;
  for (const OutlineGlyph& g : f.glyphs) {
    t.put(sfnt::LongHorMetric{.advance_width = g.advance, .lsb = g.box.empty() ? 0 : g.box.x_min});
  }
  return t.bytes();
}

std::string maxpTable(const Font& f) {
  Table t;
  t.put(MaxpTable{.version = 0x00010000,
                  .num_glyphs = f.glyphs.size(),
                  .max_points = f.most_points,
                  .max_contours = f.most_contours,
                  .max_composite_points = 0,
                  .max_composite_contours = 0,
                  .max_zones = 1,  // no instructions, so no twilight zone
                  .max_twilight_points = 0,
                  .max_storage = 0,
                  .max_function_defs = 0,
                  .max_instruction_defs = 0,
                  .max_stack_elements = 0,
                  .max_size_of_instructions = 0,
                  .max_component_elements = 0,
                  .max_component_depth = 0});
  return t.bytes();
}

// glyf and loca together: loca holds where each glyph starts in glyf.
std::pair<std::string, std::string> glyfAndLoca(const Font& f) {
  Table glyf, loca;
  for (const OutlineGlyph& g : f.glyphs) {
    loca.put(BeU32{glyf.size()});
    glyf.append(g.bytes);
  }
  loca.put(BeU32{glyf.size()});
  return {glyf.bytes(), loca.bytes()};
}

std::string os2Table(const Font& f) {
  const Design& d = f.design;
  const bool bold = f.style.bold, italic = f.style.italic;
  const int half = d.upem / 2;
  long advances = 0;
  int counted = 0;
  for (const OutlineGlyph& g : f.glyphs) {
    if (g.advance == 0) continue;
    advances += g.advance;
    ++counted;
  }
  const char32_t first_char = f.cmap.empty() ? 0 : f.cmap.begin()->first;
  const char32_t last_char = f.cmap.empty() ? 0 : f.cmap.rbegin()->first;
  // PANOSE: a Latin text face, monospaced when every advance is one.
  const Bytes<10> panose = {2, 0, 5, static_cast<std::uint8_t>(bold ? 8 : 6),
                            static_cast<std::uint8_t>(f.mono ? 9 : 0)};
  Table t;
  t.put(sfnt::Os2Table{
      .version = 4,
      .x_avg_char_width = counted > 0 ? advances / counted : 0,
      .weight_class = bold ? 700 : 400,
      .width_class = 5,  // normal width
      .fs_type = 0,      // installable without restriction
      .subscript_x_size = half,
      .subscript_y_size = half,
      .subscript_x_offset = 0,
      .subscript_y_offset = d.descent / 2,
      .superscript_x_size = half,
      .superscript_y_size = half,
      .superscript_x_offset = 0,
      .superscript_y_offset = d.ascent / 2,
      .strikeout_size = std::max(1, d.upem / 16),
      .strikeout_position = d.ascent / 3,
      .family_class = 0,
      .panose = panose,
      .unicode_range_1 = 0x00000003,  // Basic Latin, Latin-1
      .unicode_range_2 = 0,
      .unicode_range_3 = 0,
      .unicode_range_4 = 0,
      .vendor_id = tag("GLYC"),
      .fs_selection = (bold ? 0x20 : 0) | (italic ? 0x01 : 0) | (!bold && !italic ? 0x40 : 0),
      .first_char_index = std::min<char32_t>(first_char, 0xFFFF),
      .last_char_index = std::min<char32_t>(last_char, 0xFFFF),
      .typo_ascender = d.ascent,
      .typo_descender = -d.descent,
      .typo_line_gap = d.line_gap,
      // What the glyphs reach, so that nothing of them is clipped.
      .win_ascent = std::max(d.ascent, f.box.y_max),
      .win_descent = std::max(d.descent, -f.box.y_min),
      .code_page_range_1 = 1,  // code page 1252
      .code_page_range_2 = 0,
      .x_height = half,
      .cap_height = d.ascent,
      .default_char = 0,
      .break_char = 32,
      .max_context = 1});
  return t.bytes();
}

std::string postTable(const Font& f) {
  Table t;
  t.put(sfnt::PostTable{.version = 0x00030000,  // no glyph names
                        .italic_angle = 0,
                        .underline_position = -f.design.descent / 2,
                        .underline_thickness = std::max(1, f.design.upem / 16),
                        .is_fixed_pitch = f.mono ? 1 : 0,
                        .min_mem_type42 = 0,
                        .max_mem_type42 = 0,
                        .min_mem_type1 = 0,
                        .max_mem_type1 = 0});
  return t.bytes();
}

std::string gaspTable(const Font& f) {
  // Square dots stay crisp on the pixel grid; round ones are drawn smooth at every size.
  const int behaviour =
      f.design.printed ? kGaspGray | kGaspSymmetricSmoothing : kGaspGridfit | kGaspSymmetricGridfit;
  Table t;
  t.put(GaspHeader{.version = 1, .num_ranges = 1});
  t.put(GaspRange{.range_max_ppem = 0xFFFF, .range_gasp_behavior = behaviour});
  return t.bytes();
}

std::vector<std::pair<int, std::string>> fontNames(const Font& f) {
  return sfnt::fontNames(f.style, f.copyright, f.notice, f.design.printed ? "printed" : "square");
}

}  // namespace

TrueTypeOutput writeTrueType(const GlyphSet& set, const CodePage& page,
                             const TrueTypeOptions& options) {
  const Font f = fontOf(set, page, options);
  auto [glyf, loca] = glyfAndLoca(f);
  // Sorted by tag, as the table directory must be.
  const sfnt::Tables tables = {
      {"OS/2", os2Table(f)},  {"cmap", sfnt::cmapTable(f.cmap)},
      {"gasp", gaspTable(f)}, {"glyf", std::move(glyf)},
      {"head", headTable(f)}, {"hhea", hheaTable(f)},
      {"hmtx", hmtxTable(f)}, {"loca", std::move(loca)},
      {"maxp", maxpTable(f)}, {"name", sfnt::nameTable(fontNames(f))},
      {"post", postTable(f)},
  };
  return TrueTypeOutput{sfnt::fontFile(tables), static_cast<int>(f.glyphs.size()) - 1,
                        f.design.upem, f.design.native};
}

}  // namespace formats
