/*
 * Builds a bitmap-only OpenType font in memory. The writer first lists the glyphs behind an empty
 * .notdef; a glyph's place in that list is its number in every table, so the order must not change
 * afterwards. It measures the glyphs in dots, then fills the tables, multiplying by a whole number
 * of font units a dot wherever a table wants font units. The directory and the padded tables are
 * joined last, because the checksum stored in head covers the finished file.
 */
#include "formats/otb.h"

#include <algorithm>
#include <map>
#include <vector>

#include "formats/format_error.h"

namespace formats {
namespace {

// Big-endian values appended to a table.
class Table {
 public:
  // Masking keeps the low byte, so negative values come out in two's complement: -2 is written as
  // FE here and as FF FE by u16. Nothing is range-checked; callers have to clamp or refuse values
  // first.
  void u8(int v) { bytes_ += static_cast<char>(v & 0xFF); }
  void i8(int v) { u8(v); }
  void u16(int v) {
    u8(v >> 8);
    u8(v);
  }
  void i16(int v) { u16(v); }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v >> 16));
    u16(static_cast<int>(v & 0xFFFF));
  }
  void zeros(std::size_t n) { bytes_.append(n, '\0'); }
  void tag(const char* t) { bytes_.append(t, 4); }
  void append(std::string_view b) { bytes_ += b; }
  void padTo4() {
    while (bytes_.size() % 4 != 0) bytes_ += '\0';
  }
  std::size_t size() const { return bytes_.size(); }
  // Overwrites four bytes already in the table, for a value known only later; at + 4 must not pass
  // the size.
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Sums big-endian 32-bit words, wrapping on overflow. A short last word is filled with zeros, so a
// table gives the same sum before and after padTo4: the bytes 00 00 00 01 02 give 1 + 0x02000000 =
// 0x02000001.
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

// One numbered glyph of the output. The pointer leads into the caller's GlyphSet, which must
// outlive the entries.
struct Entry {
  const Glyph* glyph = nullptr;  // null: .notdef
  std::vector<char32_t> chars;
};

// Counts .notdef, which leaves 65,534 for the font's own glyphs, and keeps every glyph number
// within 16 bits.
constexpr int kMostGlyphs = 65535;

// The glyph metrics in EBDT are single bytes: height, width and advance unsigned, left edge and
// top signed. Since Table would silently cut a larger value, such a glyph is refused before
// anything is written.
void checkFits(const Glyph& g) {
  const Bitmap& b = g.bitmap;
  if (b.width() > 255 || b.height() > 255 || g.advance < 0 || g.advance > 255 ||
      g.x_offset < -128 || g.x_offset > 127 || g.top() < -128 || g.top() > 127) {
    throw FormatError(
        "a glyph is too large for OpenType's bitmaps (255 dots, 127 from the origin)");
  }
}

// The name table's strings, UTF-16 (big-endian) for the Windows platform.
std::string utf16(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Names from BDF are ASCII or Latin-1 as often as UTF-8; a byte is taken as its character.
    out += '\0';
    out += static_cast<char>(c < 0x80 ? c : '?');
  }
  return out;
}

std::string postscriptName(std::string_view family, std::string_view style) {
  std::string out;
  for (char c : std::string(family) + "-" + std::string(style)) {
    // Spaces, control characters, bytes outside ASCII and PostScript's delimiters are dropped, not
    // replaced: "My Font" with "Bold" becomes "MyFont-Bold".
    if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) {
      out += c;
    }
  }
  return out.substr(0, 63);
}

// The strings follow a 6-byte header and 12 bytes a record, so with 7 names they start at 6 + 84 =
// 90. Lengths and offsets count bytes, and offsets start from the first string. The records are
// written in the order given, so the caller must pass them by ascending id.
std::string nameTable(const std::vector<std::pair<int, std::string>>& names) {
  Table t;
  t.u16(0);
  t.u16(static_cast<int>(names.size()));
  t.u16(6 + 12 * static_cast<int>(names.size()));
  std::string strings;
  for (const auto& [id, text] : names) {
    const std::string s = utf16(text);
    t.u16(3);       // Windows
    t.u16(1);       // Unicode BMP
    t.u16(0x0409);  // English
    t.u16(id);
    t.u16(static_cast<int>(s.size()));
    t.u16(static_cast<int>(strings.size()));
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

// Relies on the map's order. A character joins the current run only if both it and its glyph
// follow on: 65, 66, 67 with glyphs 1, 2, 3 make one run, but 68 with glyph 9 starts another.
// Characters from `below` on are left out.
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

std::string cmapTable(const std::map<char32_t, int>& cmap) {
  // Format 4 for the Basic Multilingual Plane, format 12 for everything.
  std::vector<Run> bmp = runs(cmap, 0xFFFF);
  // The runs above stop short of U+FFFF, so this segment cannot overlap one of them.
  bmp.push_back({0xFFFF, 0xFFFF, 0});  // the closing segment every format 4 table has
  const int segments = static_cast<int>(bmp.size());
  Table f4;
  f4.u16(4);
  // A fixed part of 16 bytes and four 2-byte values a segment. Being a multiple of 8, it also
  // leaves the format 12 table after it aligned to 4 bytes.
  f4.u16(16 + 8 * segments);
  f4.u16(0);
  f4.u16(2 * segments);
  int power = 1, log = 0;
  // Finds the largest power of two not above the segment count, for the binary search fields: 5
  // segments give power 4 and log 2, so the fields are 8, 2 and 2.
  while (power * 2 <= segments) {
    power *= 2;
    ++log;
  }
  f4.u16(2 * power);
  f4.u16(log);
  f4.u16(2 * segments - 2 * power);
  for (const Run& r : bmp) f4.u16(static_cast<int>(r.last));
  f4.u16(0);
  for (const Run& r : bmp) f4.u16(static_cast<int>(r.first));
  for (const Run& r : bmp) {
    // The value added to a character to get its glyph, modulo 65,536: character 65 with glyph 1
    // stores 0xFFC0, and 65 + 0xFFC0 wraps to 1. For the closing segment, 0xFFFF + 1 wraps to 0,
    // .notdef.
    f4.u16(r.first == 0xFFFF ? 1 : (r.glyph - static_cast<int>(r.first)) & 0xFFFF);
  }
  // Zero range offsets tell a reader to use the deltas alone, with no glyph array.
  for (std::size_t i = 0; i < bmp.size(); ++i) f4.u16(0);

  const std::vector<Run> all = runs(cmap, 0x110000);
  Table f12;
  f12.u16(12);
  f12.u16(0);
  f12.u32(static_cast<std::uint32_t>(16 + 12 * all.size()));
  f12.u32(0);
  f12.u32(static_cast<std::uint32_t>(all.size()));
  for (const Run& r : all) {
    f12.u32(r.first);
    f12.u32(r.last);
    f12.u32(static_cast<std::uint32_t>(r.glyph));
  }

  Table t;
  t.u16(0);
  t.u16(2);
  t.u16(3);
  t.u16(1);
  // Both offsets count from the start of cmap: a 4-byte header and two 8-byte records put format 4
  // at 20, with format 12 right behind it.
  t.u32(4 + 16);
  t.u16(3);
  t.u16(10);
  t.u32(static_cast<std::uint32_t>(4 + 16 + f4.size()));
  t.append(f4.bytes());
  t.append(f12.bytes());
  return t.bytes();
}

}  // namespace

OtbOutput writeOtb(const GlyphSet& set, const CodePage& page) {
  std::vector<Entry> entries(1);  // .notdef
  for (const Glyph& g : set.glyphs) {
    if (set.by_unicode) {
      // Codes outside the code page get no entry and so are not in the returned count either. A
      // glyph by Unicode without characters does get one, but nothing in cmap leads to it.
      entries.push_back({&g, g.unicode});
    } else if (g.code >= 0 && g.code <= 255) {
      entries.push_back({&g, {page.toUnicode(g.code)}});
    }
  }
  if (entries.size() > static_cast<std::size_t>(kMostGlyphs)) {
    throw FormatError("more glyphs than an OpenType font holds (65,534)");
  }
  // From here on there is at least one real glyph, which the first advance below depends on.
  if (entries.size() == 1) throw FormatError("the font has no glyph to write");
  for (std::size_t i = 1; i < entries.size(); ++i) checkFits(*entries[i].glyph);
  const FontNames& n = set.names;
  // EBLC stores the size in one byte, and the lower bound keeps the division below from being by
  // zero.
  const int ppem = std::clamp(n.pixel_size > 0 ? n.pixel_size : set.ascent + set.descent, 1, 255);
  // Whole font units a dot, so that every advance is exact.
  const int unit = std::max(1, 1024 / ppem);
  // Near 1024 but always a multiple of the size: 16 dots give 64 units each and 1024 in all, 13
  // dots give 78 and 1014.
  const int upem = ppem * unit;
  const int num_glyphs = static_cast<int>(entries.size());

  std::map<char32_t, int> cmap;
  for (int i = 1; i < num_glyphs; ++i) {
    for (char32_t c : entries[static_cast<std::size_t>(i)].chars) {
      // Surrogates are not characters and are left out. When two glyphs show the same character,
      // the earlier one keeps it.
      if (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) cmap.emplace(c, i);
    }
  }

  // Extents over every glyph, in dots.
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0, widest = 0, min_lsb = 0, min_rsb = 0;
  int max_extent = 0;
  bool mono = true;
  long advances = 0;
  // Marks "none yet"; checkFits has refused negative advances, so no glyph can have this value.
  int first_advance = -1;
  for (int i = 1; i < num_glyphs; ++i) {
    const Glyph& g = *entries[static_cast<std::size_t>(i)].glyph;
    widest = std::max(widest, g.advance);
    advances += g.advance;
    if (first_advance < 0) first_advance = g.advance;
    mono = mono && g.advance == first_advance;
    // A glyph without dots, such as a space, counts for the advances but must not affect the box
    // or the bearings.
    if (g.bitmap.width() == 0 || g.bitmap.height() == 0) continue;
    x_min = std::min(x_min, g.x_offset);
    y_min = std::min(y_min, g.y_offset);
    x_max = std::max(x_max, g.right());
    y_max = std::max(y_max, g.top());
    min_lsb = std::min(min_lsb, g.x_offset);
    // Negative when dots reach past the advance: an advance of 8 with a right edge at 9 gives -1.
    min_rsb = std::min(min_rsb, g.advance - g.right());
    max_extent = std::max(max_extent, g.right());
  }
  // The bound is -127 rather than -128 so that the negated descent fits a signed byte as well.
  const int ascent = std::clamp(set.ascent, -127, 127);
  const int descent = std::clamp(set.descent, -127, 127);

  // EBDT: each glyph's small metrics and byte-aligned rows; EBLC: where each one starts.
  Table ebdt;
  ebdt.u32(0x00020000);
  std::vector<std::uint32_t> offsets;
  for (const Entry& e : entries) {
    // Counted from after the 4-byte version, matching the image offset of 4 in EBLC. .notdef adds
    // no data, so glyph 1 starts at 0 too, and equal offsets mean no image. An 8 by 16 glyph takes
    // 5 + 16 bytes, so the next starts at 21.
    offsets.push_back(static_cast<std::uint32_t>(ebdt.size() - 4));
    if (e.glyph == nullptr) continue;
    const Glyph& g = *e.glyph;
    ebdt.u8(g.bitmap.height());
    ebdt.u8(g.bitmap.width());
    ebdt.i8(g.x_offset);
    ebdt.i8(g.top());
    ebdt.u8(g.advance);
    // Bitmap already keeps its rows as whole bytes with the leftmost dot in the top bit, so they
    // are copied as they are.
    const auto& bits = g.bitmap.bytes();
    ebdt.append(std::string_view(reinterpret_cast<const char*>(bits.data()), bits.size()));
  }
  // One offset more than there are glyphs: an image's length is the difference from the next
  // offset, and the last needs one as well.
  offsets.push_back(static_cast<std::uint32_t>(ebdt.size() - 4));

  Table eblc;
  eblc.u32(0x00020000);
  eblc.u32(1);  // one strike
  // The 8-byte table header and the 48-byte record of the one strike come before the index array.
  const std::uint32_t array_offset = 8 + 48;
  // The subtable's own 8-byte header and its offsets. The 8 added below is the array entry in
  // front of it, so a font with one real glyph has 3 offsets, 20 bytes here and 28 in all.
  const std::uint32_t subtable_size = 8 + 4 * static_cast<std::uint32_t>(offsets.size());
  eblc.u32(array_offset);
  eblc.u32(8 + subtable_size);
  eblc.u32(1);  // one index subtable
  eblc.u32(0);
  // Appends 12 bytes to eblc where it stands, so the two calls must stay in this place and order,
  // horizontal before vertical. The strike record is 16 + 2 * 12 + 8 = 48 bytes, as array_offset
  // assumes.
  auto lineMetrics = [&](bool horizontal) {
    eblc.i8(horizontal ? ascent : ppem / 2);
    eblc.i8(horizontal ? -descent : -(ppem / 2));
    eblc.u8(std::min(widest, 255));
    eblc.i8(horizontal ? 1 : 0);  // caret slope: upright
    eblc.i8(horizontal ? 0 : 1);
    eblc.i8(0);
    eblc.i8(std::clamp(min_lsb, -128, 127));
    eblc.i8(std::clamp(min_rsb, -128, 127));
    eblc.i8(std::clamp(y_max, -128, 127));
    eblc.i8(std::clamp(y_min, -128, 127));
    eblc.zeros(2);
  };
  lineMetrics(true);
  lineMetrics(false);
  eblc.u16(0);
  eblc.u16(num_glyphs - 1);
  eblc.u8(ppem);
  eblc.u8(ppem);
  eblc.u8(1);  // one bit a dot
  eblc.i8(1);  // horizontal metrics
  // The index subtable array, then the subtable: format 1 (an offset a glyph), images of
  // format 1 (small metrics, byte-aligned rows).
  eblc.u16(0);
  eblc.u16(num_glyphs - 1);
  // Counted from the start of the array, whose single entry is 8 bytes long.
  eblc.u32(8);
  eblc.u16(1);
  eblc.u16(1);
  eblc.u32(4);  // the images start after EBDT's version
  for (std::uint32_t o : offsets) eblc.u32(o);

  const std::string family =
      n.family.empty() ? (set.name.empty() ? "Glyphcraft" : set.name) : n.family;
  // Only these spellings count as bold; another weight, such as "DemiBold", is written as regular.
  const bool bold = n.weight == "Bold" || n.weight == "bold";
  const bool italic = n.slant == "I" || n.slant == "O" || n.slant == "i" || n.slant == "o";
  const std::string style = bold && italic ? "Bold Italic"
                            : bold         ? "Bold"
                            : italic       ? "Italic"
                                           : "Regular";

  Table head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  // Must be zero while the checksums are taken, both this table's and the whole file's.
  head.u32(0);  // checkSumAdjustment, set once the file is whole
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // baseline at 0, left sidebearing at 0, integer scaling
  head.u16(upem);
  head.zeros(16);  // created, modified: left unset so that the same font gives the same file
  head.i16(x_min * unit);
  head.i16(y_min * unit);
  head.i16(x_max * unit);
  head.i16(y_max * unit);
  // The same two flags decide the style name and the OS/2 weight, so the tables agree on the
  // style.
  head.u16((bold ? 1 : 0) | (italic ? 2 : 0));
  head.u16(ppem);
  head.i16(2);
  head.i16(0);
  head.i16(0);

  Table hhea;
  hhea.u32(0x00010000);
  hhea.i16(ascent * unit);
  hhea.i16(-descent * unit);
  hhea.i16(0);
  hhea.u16(widest * unit);
  hhea.i16(min_lsb * unit);
  hhea.i16(min_rsb * unit);
  hhea.i16(max_extent * unit);
  hhea.i16(1);
  hhea.i16(0);
  hhea.i16(0);
  hhea.zeros(8);
  hhea.i16(0);
  // Every glyph has a full advance and bearing pair in hmtx, so this count must equal the number
  // of entries.
  hhea.u16(num_glyphs);

  Table hmtx;
  for (const Entry& e : entries) {
    // .notdef takes the first glyph's advance, so that it does not break the even spacing of a
    // monospaced font.
    hmtx.u16(e.glyph ? e.glyph->advance * unit : first_advance * unit);
    hmtx.i16(e.glyph ? e.glyph->x_offset * unit : 0);
  }

  Table maxp;
  maxp.u32(0x00005000);
  maxp.u16(num_glyphs);

  // An empty map has no first or last element to read, hence the zeros.
  const char32_t first_char = cmap.empty() ? 0 : cmap.begin()->first;
  const char32_t last_char = cmap.empty() ? 0 : cmap.rbegin()->first;
  Table os2;
  os2.u16(4);
  // The mean over the real glyphs, multiplied before dividing to lose less: advances of 6, 6 and 7
  // at 64 units give 1216 / 3 = 405, where dividing first would give 384.
  os2.i16(static_cast<int>(advances * unit / std::max(1, num_glyphs - 1)));
  os2.u16(bold ? 700 : 400);
  os2.u16(5);  // normal width
  os2.u16(0);  // installable without restriction
  for (int i = 0; i < 10; ++i) os2.i16(i % 2 == 0 ? ppem * unit / 2 : 0);  // sub- and superscripts
  os2.i16(unit);                                                           // strikeout size
  os2.i16(ppem * unit / 3);
  os2.i16(0);
  // PANOSE: a Latin text face, monospaced when every advance is one.
  const int panose[10] = {2, 0, 5, bold ? 8 : 6, mono ? 9 : 0, 0, 0, 0, 0, 0};
  for (int p : panose) os2.u8(p);
  os2.u32(0x00000003);  // Basic Latin, Latin-1
  os2.u32(0);
  os2.u32(0);
  os2.u32(0);
  os2.tag("GLYC");
  os2.u16((bold ? 0x20 : 0) | (italic ? 0x01 : 0) | (!bold && !italic ? 0x40 : 0));
  // The field has 16 bits, so a character beyond the Basic Multilingual Plane is given as 0xFFFF.
  os2.u16(static_cast<int>(std::min<char32_t>(first_char, 0xFFFF)));
  os2.u16(static_cast<int>(std::min<char32_t>(last_char, 0xFFFF)));
  os2.i16(ascent * unit);
  os2.i16(-descent * unit);
  os2.i16(0);
  os2.u16(std::max(0, y_max) * unit);
  os2.u16(std::max(0, -y_min) * unit);
  os2.u32(1);  // code page 1252
  os2.u32(0);
  os2.i16(ppem * unit / 2);
  os2.i16(ascent * unit);
  os2.u16(0);
  os2.u16(32);
  os2.u16(1);

  Table post;
  post.u32(0x00030000);
  post.u32(0);
  post.i16(-descent * unit / 2);
  post.i16(unit);
  post.u32(mono ? 1 : 0);
  post.zeros(16);

  std::vector<std::pair<int, std::string>> names;
  if (!n.copyright.empty()) names.emplace_back(0, n.copyright);
  names.emplace_back(1, family);
  names.emplace_back(2, style);
  // The size is part of the identifier, so that two sizes of one family and style differ.
  names.emplace_back(3, family + " " + style + " " + std::to_string(ppem));
  names.emplace_back(4, style == "Regular" ? family : family + " " + style);
  names.emplace_back(5, "Version 1.0");
  names.emplace_back(6, postscriptName(family, style));

  // Sorted by tag, as the table directory must be.
  const std::vector<std::pair<const char*, std::string>> tables = {
      {"EBDT", ebdt.bytes()},    {"EBLC", eblc.bytes()}, {"OS/2", os2.bytes()},
      {"cmap", cmapTable(cmap)}, {"head", head.bytes()}, {"hhea", hhea.bytes()},
      {"hmtx", hmtx.bytes()},    {"maxp", maxp.bytes()}, {"name", nameTable(names)},
      {"post", post.bytes()},
  };
  const int count = static_cast<int>(tables.size());
  int power = 1, log = 0;
  // The same search fields as in cmap, here for 16-byte records: 10 tables give power 8 and the
  // values 128, 3 and 32.
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  Table file;
  file.u32(0x00010000);
  file.u16(count);
  file.u16(16 * power);
  file.u16(log);
  file.u16(16 * (count - power));
  // The first table follows the 12-byte header and the directory: with 10 tables, at 172, already
  // a multiple of 4.
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_at = 0;
  for (const auto& [tag, bytes] : tables) {
    file.tag(tag);
    file.u32(checksum(bytes));
    file.u32(static_cast<std::uint32_t>(offset));
    file.u32(static_cast<std::uint32_t>(bytes.size()));
    if (std::string_view(tag) == "head") head_at = offset;
    // Rounds up just as padTo4 does below, so a 54-byte table takes 56. Both loops must go through
    // the tables in the same order, or the offsets would point at the wrong data.
    offset += (bytes.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, bytes] : tables) {
    file.append(bytes);
    file.padTo4();
  }
  // The field lies 8 bytes into head, after two 32-bit values. It is filled last because the sum
  // covers every byte of the file; the subtraction wraps modulo 2^32, so that the finished file
  // sums to the constant.
  file.put32(head_at + 8, 0xB1B0AFBAu - checksum(file.bytes()));
  return OtbOutput{file.bytes(), num_glyphs - 1};
}

}  // namespace formats
