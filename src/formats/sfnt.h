#pragma once
// The parts of an OpenType/TrueType file that every font written here has, whatever holds its
// glyphs (embedded bitmaps or outlines): the table directory and its checksums, the layouts of
// the common tables, and the character map and names.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/byte_layout.h"
#include "formats/code_page.h"
#include "formats/glyph_set.h"

namespace formats::sfnt {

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

// A glyph of the font and the characters it shows; the first entry is .notdef (no glyph).
struct Entry {
  const Glyph* glyph = nullptr;
  std::vector<char32_t> chars;
};

// The glyphs in font order after .notdef: a font by Unicode under its own characters, a font
// by code under its codes' characters from `page`. Throws FormatError when there is none or
// more than a font holds.
std::vector<Entry> glyphEntries(const GlyphSet& set, const CodePage& page);
// Each character to its entry's index.
std::map<char32_t, int> characterMap(const std::vector<Entry>& entries);

struct Style {
  std::string family, name;
  bool bold = false, italic = false;
};
Style styleOf(const GlyphSet& set);

// The character map: format 4 for the Basic Multilingual Plane and format 12 for all.
std::string cmapTable(const std::map<char32_t, int>& cmap);
// Windows names (id and text) in UTF-16.
std::string nameTable(const std::vector<std::pair<int, std::string>>& names);
std::string postscriptName(std::string_view family, std::string_view style);
// The name table's records of a font: its copyright, family, style, a unique name (the full
// name and `unique`), full name, version, PostScript name and licence (`notice`).
std::vector<std::pair<int, std::string>> fontNames(const Style& style, const std::string& copyright,
                                                   const std::string& notice,
                                                   const std::string& unique);

// The table directory and the tables, each on a four-byte boundary, given sorted by tag; the
// head's checksum adjustment makes the whole file's checksum the one the format fixes.
using Tables = std::vector<std::pair<const char*, std::string>>;
std::string fontFile(const Tables& tables);

}  // namespace formats::sfnt
