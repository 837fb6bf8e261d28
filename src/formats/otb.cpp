#include "formats/otb.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "formats/byte_layout.h"
#include "formats/format_error.h"
#include "pc/utf8.h"

namespace formats {
namespace {

// A table's bytes: layouts and runs of bytes appended in order.
class Table {
 public:
  template <ByteLayout L>
  void put(const L& layout) {
    appendLayout(bytes_, layout);
  }
  void append(std::string_view b) { bytes_ += b; }
  void padTo4() {
    while (bytes_.size() % 4 != 0) bytes_ += '\0';
  }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Each table's layout, its fields in the order the file has them.
struct OffsetTable {
  BeU32 sfnt_version;
  BeU16 num_tables, search_range, entry_selector, range_shift;
};
static_assert(sizeof(OffsetTable) == 12);

struct TableRecord {
  Bytes<4> tag;
  BeU32 checksum, offset, length;
};
static_assert(sizeof(TableRecord) == 16);

struct HeadTable {
  BeU32 version, font_revision, checksum_adjustment, magic_number;
  BeU16 flags, units_per_em;
  Bytes<8> created, modified;
  BeI16 x_min, y_min, x_max, y_max;
  BeU16 mac_style, lowest_rec_ppem;
  BeI16 font_direction_hint, index_to_loc_format, glyph_data_format;
};
static_assert(sizeof(HeadTable) == 54);

struct HheaTable {
  BeU32 version;
  BeI16 ascender, descender, line_gap;
  BeU16 advance_width_max;
  BeI16 min_left_side_bearing, min_right_side_bearing, x_max_extent;
  BeI16 caret_slope_rise, caret_slope_run, caret_offset;
  Bytes<8> reserved;
  BeI16 metric_data_format;
  BeU16 number_of_h_metrics;
};
static_assert(sizeof(HheaTable) == 36);

struct LongHorMetric {
  BeU16 advance_width;
  BeI16 lsb;
};
static_assert(sizeof(LongHorMetric) == 4);

// Version 0.5: the glyph count alone, as a font without outlines has.
struct MaxpTable {
  BeU32 version;
  BeU16 num_glyphs;
};
static_assert(sizeof(MaxpTable) == 6);

struct Os2Table {
  BeU16 version;
  BeI16 x_avg_char_width;
  BeU16 weight_class, width_class, fs_type;
  BeI16 subscript_x_size, subscript_y_size, subscript_x_offset, subscript_y_offset;
  BeI16 superscript_x_size, superscript_y_size, superscript_x_offset, superscript_y_offset;
  BeI16 strikeout_size, strikeout_position;
  BeI16 family_class;
  Bytes<10> panose;
  BeU32 unicode_range_1, unicode_range_2, unicode_range_3, unicode_range_4;
  Bytes<4> vendor_id;
  BeU16 fs_selection, first_char_index, last_char_index;
  BeI16 typo_ascender, typo_descender, typo_line_gap;
  BeU16 win_ascent, win_descent;
  BeU32 code_page_range_1, code_page_range_2;
  BeI16 x_height, cap_height;
  BeU16 default_char, break_char, max_context;
};
static_assert(sizeof(Os2Table) == 96);

struct PostTable {
  BeU32 version, italic_angle;
  BeI16 underline_position, underline_thickness;
  BeU32 is_fixed_pitch, min_mem_type42, max_mem_type42, min_mem_type1, max_mem_type1;
};
static_assert(sizeof(PostTable) == 32);

struct CmapHeader {
  BeU16 version, num_tables;
};
static_assert(sizeof(CmapHeader) == 4);

struct EncodingRecord {
  BeU16 platform_id, encoding_id;
  BeU32 offset;
};
static_assert(sizeof(EncodingRecord) == 8);

// Format 4's head; its four arrays of segments follow.
struct CmapFormat4 {
  BeU16 format, length, language, seg_count_x2, search_range, entry_selector, range_shift;
};
static_assert(sizeof(CmapFormat4) == 14);

struct CmapFormat12 {
  BeU16 format, reserved;
  BeU32 length, language, num_groups;
};
static_assert(sizeof(CmapFormat12) == 16);

struct SequentialMapGroup {
  BeU32 start_char_code, end_char_code, start_glyph_id;
};
static_assert(sizeof(SequentialMapGroup) == 12);

struct NameHeader {
  BeU16 version, count, storage_offset;
};
static_assert(sizeof(NameHeader) == 6);

struct NameRecord {
  BeU16 platform_id, encoding_id, language_id, name_id, length, string_offset;
};
static_assert(sizeof(NameRecord) == 12);

// EBLC and EBDT both begin with their version.
struct BitmapTableHeader {
  BeU32 version;
};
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

struct BitmapSize {
  BeU32 index_sub_table_array_offset, index_tables_size, number_of_index_sub_tables, color_ref;
  SbitLineMetrics hori, vert;
  BeU16 start_glyph_index, end_glyph_index;
  U8 ppem_x, ppem_y, bit_depth;
  I8 flags;
};
static_assert(sizeof(BitmapSize) == 48);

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

struct SmallGlyphMetrics {
  U8 height, width;
  I8 bearing_x, bearing_y;
  U8 advance;
};
static_assert(sizeof(SmallGlyphMetrics) == 5);

std::uint32_t checksum(const std::string& b) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = word << 8 | (i + k < b.size() ? static_cast<std::uint8_t>(b[i + k]) : 0);
    }
    sum += word;
  }
  return sum;
}

struct Entry {
  const Glyph* glyph = nullptr;  // null: .notdef
  std::vector<char32_t> chars;
};

constexpr int kMostGlyphs = 65535;

void checkFits(const Glyph& g) {
  const Bitmap& b = g.bitmap;
  if (b.width() > 255 || b.height() > 255 || g.advance < 0 || g.advance > 255 ||
      g.x_offset < -128 || g.x_offset > 127 || g.top() < -128 || g.top() > 127) {
    throw FormatError(
        "a glyph is too large for OpenType's bitmaps (255 dots, 127 from the origin)");
  }
}

// The name table's strings, UTF-16 (big-endian) for the Windows platform. Names from BDF are
// Latin-1 as often as UTF-8: a byte that starts no UTF-8 character is taken as its Latin-1
// one.
std::string utf16(std::string_view utf8) {
  std::string out;
  auto unit = [&out](char32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t from = at;
    std::optional<char32_t> c = pc::utf8At(utf8, at);
    if (!c) {
      c = static_cast<unsigned char>(utf8[from]);
      at = from + 1;
    }
    if (*c >= 0x10000) {
      unit(0xD800 + ((*c - 0x10000) >> 10));
      unit(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      unit(*c);
    }
  }
  return out;
}

std::string postscriptName(std::string_view family, std::string_view style) {
  std::string out;
  for (char c : std::string(family) + "-" + std::string(style)) {
    if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) {
      out += c;
    }
  }
  return out.substr(0, 63);
}

std::string nameTable(const std::vector<std::pair<int, std::string>>& names) {
  Table t;
  t.put(NameHeader{.version = 0,
                   .count = names.size(),
                   .storage_offset = sizeof(NameHeader) + sizeof(NameRecord) * names.size()});
  std::string strings;
  for (const auto& [id, text] : names) {
    const std::string s = utf16(text);
    t.put(NameRecord{.platform_id = 3,       // Windows
                     .encoding_id = 1,       // Unicode BMP
                     .language_id = 0x0409,  // English
                     .name_id = id,
                     .length = s.size(),
                     .string_offset = strings.size()});
    strings += s;
  }
  t.append(strings);
  return t.bytes();
}

// Runs of characters whose glyphs follow one another: one cmap segment or group each.
struct Run {
  char32_t first, last;
  int glyph;
};

std::vector<Run> runs(const std::map<char32_t, int>& cmap, char32_t below) {
  std::vector<Run> out;
  for (const auto& [c, g] : cmap) {
    if (c >= below) break;
    if (!out.empty() && out.back().last + 1 == c &&
        out.back().glyph + static_cast<int>(c - out.back().first) == g) {
      out.back().last = c;
    } else {
      out.push_back({c, c, g});
    }
  }
  return out;
}

// The binary search fields of a table of `count` entries of `size` bytes.
struct Search {
  int range = 1, selector = 0, shift = 0;
};

Search binarySearch(int count, int size) {
  int power = 1, log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  return {size * power, log, size * (count - power)};
}

// Format 4 for the Basic Multilingual Plane.
std::string cmapFormat4(const std::map<char32_t, int>& cmap) {
  std::vector<Run> bmp = runs(cmap, 0xFFFF);
  bmp.push_back({0xFFFF, 0xFFFF, 0});  // the closing segment every format 4 table has
  const int segments = static_cast<int>(bmp.size());
  const Search search = binarySearch(segments, 2);
  Table t;
  t.put(CmapFormat4{.format = 4,
                    .length = sizeof(CmapFormat4) + 2 + 8 * bmp.size(),
                    .language = 0,
                    .seg_count_x2 = 2 * segments,
                    .search_range = search.range,
                    .entry_selector = search.selector,
                    .range_shift = search.shift});
  for (const Run& r : bmp) t.put(BeU16{r.last});
  t.put(BeU16{0});  // reserved
  for (const Run& r : bmp) t.put(BeU16{r.first});
  for (const Run& r : bmp) {
    t.put(BeU16{r.first == 0xFFFF ? 1 : r.glyph - static_cast<int>(r.first)});
  }
  for (std::size_t i = 0; i < bmp.size(); ++i) t.put(BeU16{0});  // no range offsets
  return t.bytes();
}

// Format 12 for every character.
std::string cmapFormat12(const std::map<char32_t, int>& cmap) {
  const std::vector<Run> all = runs(cmap, 0x110000);
  Table t;
  t.put(CmapFormat12{.format = 12,
                     .reserved = 0,
                     .length = sizeof(CmapFormat12) + sizeof(SequentialMapGroup) * all.size(),
                     .language = 0,
                     .num_groups = all.size()});
  for (const Run& r : all) {
    t.put(SequentialMapGroup{
        .start_char_code = r.first, .end_char_code = r.last, .start_glyph_id = r.glyph});
  }
  return t.bytes();
}

std::string cmapTable(const std::map<char32_t, int>& cmap) {
  const std::string f4 = cmapFormat4(cmap);
  const std::size_t f4_at = sizeof(CmapHeader) + 2 * sizeof(EncodingRecord);
  Table t;
  t.put(CmapHeader{.version = 0, .num_tables = 2});
  t.put(EncodingRecord{.platform_id = 3, .encoding_id = 1, .offset = f4_at});
  t.put(EncodingRecord{.platform_id = 3, .encoding_id = 10, .offset = f4_at + f4.size()});
  t.append(f4);
  t.append(cmapFormat12(cmap));
  return t.bytes();
}

// Extents over every glyph, in dots.
struct Extents {
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0, widest = 0, min_lsb = 0, min_rsb = 0;
  int max_extent = 0;
  bool mono = true;
  long advances = 0;
  int first_advance = -1;
};

struct Style {
  std::string family, name;
  bool bold = false, italic = false;
};

// What every table is written from.
struct Font {
  std::vector<Entry> entries;
  std::map<char32_t, int> cmap;
  Extents extents;
  Style style;
  std::string copyright, notice;
  int ppem = 1, unit = 1, upem = 1, num_glyphs = 0, ascent = 0, descent = 0;
};

std::vector<Entry> glyphEntries(const GlyphSet& set, const CodePage& page) {
  std::vector<Entry> entries(1);  // .notdef
  for (const Glyph& g : set.glyphs) {
    if (set.by_unicode) {
      entries.push_back({&g, g.unicode});
    } else if (g.code >= 0 && g.code <= 255) {
      entries.push_back({&g, {page.toUnicode(g.code)}});
    }
  }
  if (entries.size() > static_cast<std::size_t>(kMostGlyphs)) {
    throw FormatError("more glyphs than an OpenType font holds (65,534)");
  }
  if (entries.size() == 1) throw FormatError("the font has no glyph to write");
  for (std::size_t i = 1; i < entries.size(); ++i) checkFits(*entries[i].glyph);
  return entries;
}

std::map<char32_t, int> characterMap(const std::vector<Entry>& entries) {
  std::map<char32_t, int> cmap;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    for (char32_t c : entries[i].chars) {
      if (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) cmap.emplace(c, static_cast<int>(i));
    }
  }
  return cmap;
}

Extents extentsOf(const std::vector<Entry>& entries) {
  Extents x;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const Glyph& g = *entries[i].glyph;
    x.widest = std::max(x.widest, g.advance);
    x.advances += g.advance;
    if (x.first_advance < 0) x.first_advance = g.advance;
    x.mono = x.mono && g.advance == x.first_advance;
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

Style styleOf(const GlyphSet& set) {
  const FontNames& n = set.names;
  Style s;
  s.family = n.family.empty() ? (set.name.empty() ? "Glyphcraft" : set.name) : n.family;
  s.bold = n.weight == "Bold" || n.weight == "bold";
  s.italic = n.slant == "I" || n.slant == "O" || n.slant == "i" || n.slant == "o";
  s.name = s.bold && s.italic ? "Bold Italic" : s.bold ? "Bold" : s.italic ? "Italic" : "Regular";
  return s;
}

Font fontOf(const GlyphSet& set, const CodePage& page) {
  Font f;
  f.entries = glyphEntries(set, page);
  f.cmap = characterMap(f.entries);
  f.extents = extentsOf(f.entries);
  f.style = styleOf(set);
  f.copyright = set.names.copyright;
  f.notice = set.names.notice;
  const int pixel_size = set.names.pixel_size;
  f.ppem = std::clamp(pixel_size > 0 ? pixel_size : set.ascent + set.descent, 1, 255);
  // Whole font units a dot, so that every advance is exact.
  f.unit = std::max(1, 1024 / f.ppem);
  f.upem = f.ppem * f.unit;
  f.num_glyphs = static_cast<int>(f.entries.size());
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
  offsets.push_back(static_cast<std::uint32_t>(t.size() - sizeof(BitmapTableHeader)));
  return t.bytes();
}

int clampI8(int v) {
  return std::clamp(v, -128, 127);
}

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
  const char32_t first_char = f.cmap.empty() ? 0 : f.cmap.begin()->first;
  const char32_t last_char = f.cmap.empty() ? 0 : f.cmap.rbegin()->first;
  // PANOSE: a Latin text face, monospaced when every advance is one.
  const Bytes<10> panose = {2, 0, 5, static_cast<std::uint8_t>(bold ? 8 : 6),
                            static_cast<std::uint8_t>(x.mono ? 9 : 0)};
  Table t;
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
  const std::string& family = f.style.family;
  const std::string& style = f.style.name;
  std::vector<std::pair<int, std::string>> names;
  if (!f.copyright.empty()) names.emplace_back(0, f.copyright);
  names.emplace_back(1, family);
  names.emplace_back(2, style);
  names.emplace_back(3, family + " " + style + " " + std::to_string(f.ppem));
  names.emplace_back(4, style == "Regular" ? family : family + " " + style);
  names.emplace_back(5, "Version 1.0");
  names.emplace_back(6, postscriptName(family, style));
  if (!f.notice.empty()) names.emplace_back(13, f.notice);  // the licence, which BDF's notes
  return names;
}

using Tables = std::vector<std::pair<const char*, std::string>>;

// The table directory and the tables, each on a four-byte boundary; the head's checksum
// adjustment makes the whole file's checksum the one the format fixes.
std::string fontFile(const Tables& tables) {
  const Search search = binarySearch(static_cast<int>(tables.size()), sizeof(TableRecord));
  Table file;
  file.put(OffsetTable{.sfnt_version = 0x00010000,
                       .num_tables = tables.size(),
                       .search_range = search.range,
                       .entry_selector = search.selector,
                       .range_shift = search.shift});
  std::size_t offset = sizeof(OffsetTable) + sizeof(TableRecord) * tables.size();
  std::size_t head_at = 0;
  for (const auto& [name, bytes] : tables) {
    Bytes<4> record_tag{};
    std::copy_n(name, 4, record_tag.begin());
    file.put(TableRecord{
        .tag = record_tag, .checksum = checksum(bytes), .offset = offset, .length = bytes.size()});
    if (std::string_view(name) == "head") head_at = offset;
    offset += (bytes.size() + 3) / 4 * 4;
  }
  for (const auto& [name, bytes] : tables) {
    file.append(bytes);
    file.padTo4();
  }
  const BeU32 adjustment{0xB1B0AFBAu - checksum(file.bytes())};
  std::memcpy(file.bytes().data() + head_at + offsetof(HeadTable, checksum_adjustment), &adjustment,
              sizeof adjustment);
  return file.bytes();
}

}  // namespace

OtbOutput writeOtb(const GlyphSet& set, const CodePage& page) {
  const Font f = fontOf(set, page);
  std::vector<std::uint32_t> offsets;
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
  return OtbOutput{fontFile(tables), f.num_glyphs - 1};
}

}  // namespace formats
