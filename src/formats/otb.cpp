/*
 * Builds a bitmap-only OpenType font in memory from a glyph set and a code page. The glyphs are
 * first checked and measured into one Font record, in dots plus a scale to font units, and the
 * table writers then read that record alone. The image table goes first, because writing it yields
 * the glyph offsets that the index table stores. Glyph 0 is the empty .notdef with a null glyph
 * pointer, so loops over the entries either start at 1 or test for null. Dots are multiplied by
 * the scale only as a table is written.
 */
#include "formats/otb.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "formats/byte_layout.h"
#include "formats/format_error.h"
#include "formats/sfnt.h"

namespace formats {
namespace {

using namespace sfnt;

// Version 0.5: the glyph count alone, as a font without outlines has.
struct MaxpTable {
  BeU32 version;
  BeU16 num_glyphs;
};
static_assert(sizeof(MaxpTable) == 6);

// EBLC and EBDT both begin with their version.
struct BitmapTableHeader {
  BeU32 version;
};
// ebdtTable subtracts this size from its offsets and eblcTable gives it back as image_data_offset,
// so both must keep using the same header.
static_assert(sizeof(BitmapTableHeader) == 4);

struct EblcHeader {
  BeU32 version, num_sizes;
};
static_assert(sizeof(EblcHeader) == 8);

struct SbitLineMetrics {
  I8 ascender, descender;
  U8 width_max;
  I8 caret_slope_numerator, caret_slope_denominator, caret_offset;
  I8 min_origin_sb, min_advance_sb, max_before_bl, min_after_bl;
  Bytes<2> pad;
};
static_assert(sizeof(SbitLineMetrics) == 12);

// One strike: its line metrics both ways, the glyph range it covers, and where its index subtables
// lie. The array offset counts from the start of EBLC.
struct BitmapSize {
  BeU32 index_sub_table_array_offset, index_tables_size, number_of_index_sub_tables, color_ref;
  SbitLineMetrics hori, vert;
  BeU16 start_glyph_index, end_glyph_index;
  U8 ppem_x, ppem_y, bit_depth;
  I8 flags;
};
static_assert(sizeof(BitmapSize) == 48);

// A range of glyphs and its subtable, whose offset counts from the start of this array, not from
// the start of EBLC.
struct IndexSubTableArray {
  BeU16 first_glyph_index, last_glyph_index;
  BeU32 additional_offset_to_index_subtable;
};
static_assert(sizeof(IndexSubTableArray) == 8);

struct IndexSubHeader {
  BeU16 index_format, image_format;
  BeU32 image_data_offset;
};
static_assert(sizeof(IndexSubHeader) == 8);

// Stands before each glyph's rows in EBDT. The one-byte fields set the limits that checkFits
// enforces.
struct SmallGlyphMetrics {
  U8 height, width;
  I8 bearing_x, bearing_y;
  U8 advance;
};
static_assert(sizeof(SmallGlyphMetrics) == 5);

// Refuses what SmallGlyphMetrics cannot hold: sizes and advance must be 0 to 255, the left offset
// and the top -128 to 127. It runs before anything is measured or written, so later code may rely
// on these ranges.
void checkFits(const Glyph& g) {
  const Bitmap& b = g.bitmap;
  if (b.width() > 255 || b.height() > 255 || g.advance < 0 || g.advance > 255 ||
      g.x_offset < -128 || g.x_offset > 127 || g.top() < -128 || g.top() > 127) {
    throw FormatError(
        "a glyph is too large for OpenType's bitmaps (255 dots, 127 from the origin)");
  }
}

// Extents over every glyph, in dots.
struct Extents {
  // The extremes start at 0, so the box always takes in the origin: glyphs that all start 2 dots
  // to the right still give x_min 0. A first_advance of -1 means no glyph has been seen yet, which
  // no real advance can be mistaken for once checkFits has refused negative ones.
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0, widest = 0, min_lsb = 0, min_rsb = 0;
  int max_extent = 0;
  bool mono = true;
  long advances = 0;
  int first_advance = -1;
};

// What every table is written from.
struct Font {
  // The index in this list is the glyph number in every table, so its order must not change once
  // offsets or the character map are made from it.
  std::vector<Entry> entries;
  std::map<char32_t, int> cmap;
  Extents extents;
  Style style;
  std::string copyright, notice;
  // ppem is dots to the em, unit is font units to a dot, and upem is their product. ascent and
  // descent stay in dots, with descent positive below the baseline.
  int ppem = 1, unit = 1, upem = 1, num_glyphs = 0, ascent = 0, descent = 0;
};

// Measures all glyphs but .notdef. A negative right bearing means ink past the advance: an advance
// of 8 with ink reaching 9 gives -1.
Extents extentsOf(const std::vector<Entry>& entries) {
  Extents x;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const Glyph& g = *entries[i].glyph;
    x.widest = std::max(x.widest, g.advance);
    x.advances += g.advance;
    if (x.first_advance < 0) x.first_advance = g.advance;
    x.mono = x.mono && g.advance == x.first_advance;
    // A blank glyph such as a space counts towards the advances but has no ink, so it must not
    // affect the box or the bearings.
    if (g.bitmap.width() == 0 || g.bitmap.height() == 0) continue;
    x.x_min = std::min(x.x_min, g.x_offset);
    x.y_min = std::min(x.y_min, g.y_offset);
    x.x_max = std::max(x.x_max, g.right());
    x.y_max = std::max(x.y_max, g.top());
    x.min_lsb = std::min(x.min_lsb, g.x_offset);
    x.min_rsb = std::min(x.min_rsb, g.advance - g.right());
    x.max_extent = std::max(x.max_extent, g.right());
  }
  return x;
}

Font fontOf(const GlyphSet& set, const CodePage& page) {
  Font f;
  f.entries = glyphEntries(set, page);
  // Must come before extentsOf, which takes a negative first_advance as unset.
  for (std::size_t i = 1; i < f.entries.size(); ++i) checkFits(*f.entries[i].glyph);
  f.cmap = characterMap(f.entries);
  f.extents = extentsOf(f.entries);
  f.style = styleOf(set);
  f.copyright = set.names.copyright;
  f.notice = set.names.notice;
  const int pixel_size = set.names.pixel_size;
  // Without a stated pixel size the cell height serves. The result is kept to 1 to 255 because the
  // strike stores it in one byte.
  f.ppem = std::clamp(pixel_size > 0 ? pixel_size : set.ascent + set.descent, 1, 255);
  // Whole font units a dot, so that every advance is exact.
  f.unit = std::max(1, 1024 / f.ppem);
  // At 16 dots the unit is 1024 / 16 = 64 and the em 1024; at 13 it is 78 and the em 1014. The em
  // gives way so that the unit stays whole.
  f.upem = f.ppem * f.unit;
  f.num_glyphs = static_cast<int>(f.entries.size());
  // The limit is 127 on both sides, not -128, because the descent is written negated and 128 would
  // not fit a signed byte.
  f.ascent = std::clamp(set.ascent, -127, 127);
  f.descent = std::clamp(set.descent, -127, 127);
  return f;
}

// EBDT: each glyph's small metrics and byte-aligned rows. `offsets` gets where each glyph
// starts, and where the last one ends, counted from the end of the table's version.
std::string ebdtTable(const Font& f, std::vector<std::uint32_t>& offsets) {
  Table t;
  t.put(BitmapTableHeader{.version = 0x00020000});
  for (const Entry& e : f.entries) {
    // Recorded before the null test, so .notdef gets an entry too, of no length. With an 8 by 16
    // glyph after it, 5 bytes of metrics and 16 of rows, the offsets are 0, 0 and 21.
    offsets.push_back(static_cast<std::uint32_t>(t.size() - sizeof(BitmapTableHeader)));
    if (e.glyph == nullptr) continue;
    const Glyph& g = *e.glyph;
    t.put(SmallGlyphMetrics{.height = g.bitmap.height(),
                            .width = g.bitmap.width(),
                            .bearing_x = g.x_offset,
                            .bearing_y = g.top(),
                            .advance = g.advance});
    const auto& bits = g.bitmap.bytes();
    t.append(std::string_view(reinterpret_cast<const char*>(bits.data()), bits.size()));
  }
  // The closing offset makes the list one longer than the glyph count; a glyph's length is the
  // next offset less its own.
  offsets.push_back(static_cast<std::uint32_t>(t.size() - sizeof(BitmapTableHeader)));
  return t.bytes();
}

// Extremes can pass a signed byte even when each glyph passed checkFits, since that does not test
// right bearings or bottoms: a bearing of -200 is written as -128.
int clampI8(int v) {
  return std::clamp(v, -128, 127);
}

// Horizontal lines use the font's ascent and descent; vertical ones take half the em on either
// side of a centre line. The largest ppem, 255, halves to 127 and so still fits.
SbitLineMetrics lineMetrics(const Font& f, bool horizontal) {
  const Extents& x = f.extents;
  return {.ascender = horizontal ? f.ascent : f.ppem / 2,
          .descender = horizontal ? -f.descent : -(f.ppem / 2),
          .width_max = std::min(x.widest, 255),
          .caret_slope_numerator = horizontal ? 1 : 0,  // upright
          .caret_slope_denominator = horizontal ? 0 : 1,
          .caret_offset = 0,
          .min_origin_sb = clampI8(x.min_lsb),
          .min_advance_sb = clampI8(x.min_rsb),
          .max_before_bl = clampI8(x.y_max),
          .min_after_bl = clampI8(x.y_min),
          .pad = {}};
}

// EBLC: one strike of one index subtable, format 1 (an offset a glyph), over images of
// format 1 (small metrics, byte-aligned rows).
std::string eblcTable(const Font& f, const std::vector<std::uint32_t>& offsets) {
  // For three glyphs there are four offsets, so the subtable takes 8 + 16 = 24 bytes and, with its
  // array record, 32. The puts below must keep their order, since the array is declared to begin
  // at 8 + 48 = 56 and the subtable 8 bytes after it.
  const std::size_t subtable_size = sizeof(IndexSubHeader) + 4 * offsets.size();
  const int last_glyph = f.num_glyphs - 1;
  Table t;
  t.put(EblcHeader{.version = 0x00020000, .num_sizes = 1});
  t.put(BitmapSize{.index_sub_table_array_offset = sizeof(EblcHeader) + sizeof(BitmapSize),
                   .index_tables_size = sizeof(IndexSubTableArray) + subtable_size,
                   .number_of_index_sub_tables = 1,
                   .color_ref = 0,
                   .hori = lineMetrics(f, true),
                   .vert = lineMetrics(f, false),
                   .start_glyph_index = 0,
                   .end_glyph_index = last_glyph,
                   .ppem_x = f.ppem,
                   .ppem_y = f.ppem,
                   .bit_depth = 1,
                   .flags = 1});  // horizontal metrics
  t.put(IndexSubTableArray{.first_glyph_index = 0,
                           .last_glyph_index = last_glyph,
                           .additional_offset_to_index_subtable = sizeof(IndexSubTableArray)});
  // The images start after EBDT's version.
  t.put(IndexSubHeader{
      .index_format = 1, .image_format = 1, .image_data_offset = sizeof(BitmapTableHeader)});
  for (std::uint32_t o : offsets) t.put(BeU32{o});
  return t.bytes();
}

std::string headTable(const Font& f) {
  const Extents& x = f.extents;
  Table t;
  t.put(HeadTable{.version = 0x00010000,
                  .font_revision = 0x00010000,
                  .checksum_adjustment = 0,  // set once the file is whole
                  .magic_number = 0x5F0F3CF5,
                  .flags = 0x000B,  // baseline at 0, left sidebearing at 0, integer scaling
                  .units_per_em = f.upem,
                  // Left unset so that the same font gives the same file.
                  .created = {},
                  .modified = {},
                  .x_min = x.x_min * f.unit,
                  .y_min = x.y_min * f.unit,
                  .x_max = x.x_max * f.unit,
                  .y_max = x.y_max * f.unit,
                  .mac_style = (f.style.bold ? 1 : 0) | (f.style.italic ? 2 : 0),
                  .lowest_rec_ppem = f.ppem,
                  .font_direction_hint = 2,
                  .index_to_loc_format = 0,
                  .glyph_data_format = 0});
  return t.bytes();
}

// The metric count equals the glyph count, so hmtxTable must write a full record for every entry.
// The descent changes sign here, as hhea measures upwards.
std::string hheaTable(const Font& f) {
  const Extents& x = f.extents;
  Table t;
  t.put(HheaTable{.version = 0x00010000,
                  .ascender = f.ascent * f.unit,
                  .descender = -f.descent * f.unit,
                  .line_gap = 0,
                  .advance_width_max = x.widest * f.unit,
                  .min_left_side_bearing = x.min_lsb * f.unit,
                  .min_right_side_bearing = x.min_rsb * f.unit,
                  .x_max_extent = x.max_extent * f.unit,
                  .caret_slope_rise = 1,
                  .caret_slope_run = 0,
                  .caret_offset = 0,
                  .reserved = {},
                  .metric_data_format = 0,
                  .number_of_h_metrics = f.num_glyphs});
  return t.bytes();
}

// .notdef has no glyph to measure, so it borrows the first real glyph's advance and a monospaced
// font stays so.
std::string hmtxTable(const Font& f) {
  Table t;
  for (const Entry& e : f.entries) {
    t.put(LongHorMetric{
        .advance_width = (e.glyph ? e.glyph->advance : f.extents.first_advance) * f.unit,
        .lsb = e.glyph ? e.glyph->x_offset * f.unit : 0});
  }
  return t.bytes();
}

std::string maxpTable(const Font& f) {
  Table t;
  t.put(MaxpTable{.version = 0x00005000, .num_glyphs = f.num_glyphs});
  return t.bytes();
}

std::string os2Table(const Font& f) {
  const Extents& x = f.extents;
  const bool bold = f.style.bold, italic = f.style.italic;
  const int half = f.ppem * f.unit / 2;
  // The map is ordered by character, so its ends are the lowest and highest mapped. Both fields
  // have 16 bits, so a last character of U+1F600 is written as 0xFFFF.
  const char32_t first_char = f.cmap.empty() ? 0 : f.cmap.begin()->first;
  const char32_t last_char = f.cmap.empty() ? 0 : f.cmap.rbegin()->first;
  // PANOSE: a Latin text face, monospaced when every advance is one.
  const Bytes<10> panose = {2, 0, 5, static_cast<std::uint8_t>(bold ? 8 : 6),
                            static_cast<std::uint8_t>(x.mono ? 9 : 0)};
  Table t;
  // The average leaves out .notdef, and the divisor is at least 1 so that a font without other
  // glyphs does not divide by zero. Advances of 6, 7 and 8 at 64 units give 21 * 64 / 3 = 448. The
  // win fields come from the ink, the typo fields from the stated ascent and descent. The style
  // bits in fs_selection must agree with mac_style in headTable.
  t.put(Os2Table{
      .version = 4,
      .x_avg_char_width = x.advances * f.unit / std::max(1, f.num_glyphs - 1),
      .weight_class = bold ? 700 : 400,
      .width_class = 5,  // normal width
      .fs_type = 0,      // installable without restriction
      .subscript_x_size = half,
      .subscript_y_size = 0,
      .subscript_x_offset = half,
      .subscript_y_offset = 0,
      .superscript_x_size = half,
      .superscript_y_size = 0,
      .superscript_x_offset = half,
      .superscript_y_offset = 0,
      .strikeout_size = f.unit,
      .strikeout_position = f.ppem * f.unit / 3,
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
      .typo_ascender = f.ascent * f.unit,
      .typo_descender = -f.descent * f.unit,
      .typo_line_gap = 0,
      .win_ascent = std::max(0, x.y_max) * f.unit,
      .win_descent = std::max(0, -x.y_min) * f.unit,
      .code_page_range_1 = 1,  // code page 1252
      .code_page_range_2 = 0,
      .x_height = half,
      .cap_height = f.ascent * f.unit,
      .default_char = 0,
      .break_char = 32,
      .max_context = 1});
  return t.bytes();
}

// Version 3 stores no glyph names, so the fixed fields are the whole table. The underline sits
// halfway down the descent: 3 dots at 64 units give -96.
std::string postTable(const Font& f) {
  Table t;
  t.put(PostTable{.version = 0x00030000,
                  .italic_angle = 0,
                  .underline_position = -f.descent * f.unit / 2,
                  .underline_thickness = f.unit,
                  .is_fixed_pitch = f.extents.mono ? 1 : 0,
                  .min_mem_type42 = 0,
                  .max_mem_type42 = 0,
                  .min_mem_type1 = 0,
                  .max_mem_type1 = 0});
  return t.bytes();
}

std::vector<std::pair<int, std::string>> fontNames(const Font& f) {
  // Qualified because the bare name would find this function first.
  return sfnt::fontNames(f.style, f.copyright, f.notice, std::to_string(f.ppem));
}

}  // namespace

OtbOutput writeOtb(const GlyphSet& set, const CodePage& page) {
  const Font f = fontOf(set, page);
  std::vector<std::uint32_t> offsets;
  // Has to run before the list below, as eblcTable reads the offsets filled here.
  std::string ebdt = ebdtTable(f, offsets);
  // Sorted by tag, as the table directory must be.
  const Tables tables = {
      {"EBDT", std::move(ebdt)},
      {"EBLC", eblcTable(f, offsets)},
      {"OS/2", os2Table(f)},
      {"cmap", cmapTable(f.cmap)},
      {"head", headTable(f)},
      {"hhea", hheaTable(f)},
      {"hmtx", hmtxTable(f)},
      {"maxp", maxpTable(f)},
      {"name", nameTable(fontNames(f))},
      {"post", postTable(f)},
  };
  // The count returned leaves out .notdef, unlike num_glyphs.
  return OtbOutput{fontFile(tables), f.num_glyphs - 1};
}

}  // namespace formats
