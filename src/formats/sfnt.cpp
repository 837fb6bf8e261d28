/*
 * Builds the parts of an OpenType file that do not depend on how glyphs are drawn. glyphEntries
 * fixes the glyph order, and an entry's index is its glyph number from then on; characterMap and
 * cmapTable build on those numbers. styleOf feeds fontNames, whose list nameTable turns into
 * bytes. fontFile comes last, since its offsets and checksums need every table finished.
 */
#include "formats/sfnt.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/format_error.h"
#include "pc/utf8.h"

namespace formats::sfnt {
namespace {

// These structs are written out byte for byte in big-endian order, and the size checks guard
// against padding.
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

// Counts .notdef as well, which leaves 65,534 for the font's own glyphs.
constexpr int kMostGlyphs = 65535;

std::uint32_t checksum(const std::string& b) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // A last word cut short is filled with zero bytes, the same as the padding fontFile adds.
      // "ABCDE" sums 0x41424344 and 0x45000000 to 0x86424344. Overflow wraps, as the format's
      // 32-bit sum requires.
      word = word << 8 | (i + k < b.size() ? static_cast<std::uint8_t>(b[i + k]) : 0);
    }
    sum += word;
  }
  return sum;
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
      // Going on from the saved position guarantees one step forward, wherever the failed decoding
      // left `at`.
      at = from + 1;
    }
    if (*c >= 0x10000) {
      // Characters past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
      // give D83D and lower ten DE00.
      unit(0xD800 + ((*c - 0x10000) >> 10));
      unit(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      unit(*c);
    }
  }
  return out;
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
    // Both the character and the glyph must go up by one. With A, B and C mapped to glyphs 1, 2
    // and 5, A and B form one run and C starts another. The map is sorted, so one pass is enough.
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

// Takes the largest power of two within `count`. Ten records of 16 bytes give power 8, hence range
// 128, selector 3 and shift 32.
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
  // U+FFFF itself is left out, as the closing segment added next covers it and must not appear
  // twice.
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
    // A reader adds this delta to the character, modulo 65,536. A run from U+0041 at glyph 1
    // stores 1 - 65 = -64, and 65 - 64 is 1 again. For the closing segment 0xFFFF + 1 wraps to
    // glyph 0, .notdef.
    t.put(BeU16{r.first == 0xFFFF ? 1 : r.glyph - static_cast<int>(r.first)});
  }
  // With a range offset of 0 the delta alone gives the glyph, so no glyph array follows.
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

}  // namespace

std::vector<Entry> glyphEntries(const GlyphSet& set, const CodePage& page) {
  // Entry 0 is held for .notdef, so the font's first glyph is number 1. The entries point into
  // `set`, which must outlive them.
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
  return entries;
}

std::map<char32_t, int> characterMap(const std::vector<Entry>& entries) {
  std::map<char32_t, int> cmap;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    for (char32_t c : entries[i].chars) {
      // emplace keeps what is already there, so a character claimed by two glyphs goes to the
      // earlier one. Surrogates and values past U+10FFFF are no characters and get no mapping.
      if (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) cmap.emplace(c, static_cast<int>(i));
    }
  }
  return cmap;
}

Style styleOf(const GlyphSet& set) {
  const FontNames& n = set.names;
  Style s;
  s.family = n.family.empty() ? (set.name.empty() ? "Glyphcraft" : set.name) : n.family;
  // Only these two spellings count as bold. The slant letters stand for italic and oblique, and
  // both become Italic.
  s.bold = n.weight == "Bold" || n.weight == "bold";
  s.italic = n.slant == "I" || n.slant == "O" || n.slant == "i" || n.slant == "o";
  s.name = s.bold && s.italic ? "Bold Italic" : s.bold ? "Bold" : s.italic ? "Italic" : "Regular";
  return s;
}

std::string cmapTable(const std::map<char32_t, int>& cmap) {
  const std::string f4 = cmapFormat4(cmap);
  // Offsets count from the start of the cmap table: 4 bytes of header and two records of 8 put
  // format 4 at byte 20, with format 12 right behind it. The records must be sorted by platform
  // and encoding, so 1 comes before 10.
  const std::size_t f4_at = sizeof(CmapHeader) + 2 * sizeof(EncodingRecord);
  Table t;
  t.put(CmapHeader{.version = 0, .num_tables = 2});
  t.put(EncodingRecord{.platform_id = 3, .encoding_id = 1, .offset = f4_at});
  t.put(EncodingRecord{.platform_id = 3, .encoding_id = 10, .offset = f4_at + f4.size()});
  t.append(f4);
  t.append(cmapFormat12(cmap));
  return t.bytes();
}

std::string postscriptName(std::string_view family, std::string_view style) {
  std::string out;
  for (char c : std::string(family) + "-" + std::string(style)) {
    // Drops spaces, control characters, bytes outside ASCII and the delimiters PostScript
    // reserves: "My Font" and "Bold Italic" give "MyFont-BoldItalic".
    if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) {
      out += c;
    }
  }
  return out.substr(0, 63);
}

std::vector<std::pair<int, std::string>> fontNames(const Style& style, const std::string& copyright,
                                                   const std::string& notice,
                                                   const std::string& unique) {
  const std::string& family = style.family;
  const std::string& name = style.name;
  std::vector<std::pair<int, std::string>> names;
  // The ids must stay in rising order, because nameTable writes its records as they come and the
  // format wants them sorted.
  if (!copyright.empty()) names.emplace_back(0, copyright);
  names.emplace_back(1, family);
  names.emplace_back(2, name);
  names.emplace_back(3, family + " " + name + " " + unique);
  names.emplace_back(4, name == "Regular" ? family : family + " " + name);
  names.emplace_back(5, "Version 1.0");
  names.emplace_back(6, postscriptName(family, name));
  if (!notice.empty()) names.emplace_back(13, notice);  // the licence, which BDF's notes
  return names;
}

std::string nameTable(const std::vector<std::pair<int, std::string>>& names) {
  Table t;
  t.put(NameHeader{.version = 0,
                   .count = names.size(),
                   .storage_offset = sizeof(NameHeader) + sizeof(NameRecord) * names.size()});
  std::string strings;
  for (const auto& [id, text] : names) {
    const std::string s = utf16(text);
    // string_offset counts from the start of the string storage, so it is read before this string
    // is appended. "Foo" takes 6 bytes there.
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

// Lays out the directory, then the tables in the same order. `tables` must include head, or the
// adjustment at the end would land near the file's start.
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
    // The head table must come in with its adjustment field at 0, as the format defines both its
    // own checksum and the file's that way.
    file.put(TableRecord{
        .tag = record_tag, .checksum = checksum(bytes), .offset = offset, .length = bytes.size()});
    if (std::string_view(name) == "head") head_at = offset;
    // Rounds up to whole words, 54 bytes to 56, and must agree with padTo4 below. The record keeps
    // the unpadded length.
    offset += (bytes.size() + 3) / 4 * 4;
  }
  for (const auto& [name, bytes] : tables) {
    file.append(bytes);
    file.padTo4();
  }
  // Needs the finished file, padding included. The value brings the sum over the whole file to the
  // constant OpenType prescribes.
  const BeU32 adjustment{0xB1B0AFBAu - checksum(file.bytes())};
  std::memcpy(file.bytes().data() + head_at + offsetof(HeadTable, checksum_adjustment), &adjustment,
              sizeof adjustment);
  return file.bytes();
}

}  // namespace formats::sfnt
