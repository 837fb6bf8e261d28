#include "formats/bdf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

#include "formats/character_set.h"
#include "formats/format_error.h"
#include "formats/input.h"
#include "formats/limits.h"
#include "textio/forms.h"

namespace formats {
namespace {

constexpr std::string_view kMagic = "STARTFONT";

// Lines of the file, each split at blanks, read one at a time.
class Lines {
 public:
  Lines(std::string_view text, StopCheck* check) : text_(text), pace_(check) {}

  // False at the end of the file.
  bool next() {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    pace_.advance(end + 1 - pos_);
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    // After a last line without a newline this is one past the size, which the >= test in next()
    // takes as the end.
    pos_ = end + 1;
    ++number_;
    split();
    return true;
  }
  // A blank line has an empty keyword, which matches no branch, so the header, property and glyph
  // loops pass over it.
  std::string_view keyword() const { return words_.empty() ? std::string_view{} : words_[0]; }
  std::size_t count() const { return words_.size(); }
  // The text after the keyword, for FONT and string properties.
  std::string_view rest() const {
    if (words_.empty()) return {};
    // The first word is a view into line_, so the pointer difference counts leading blanks too: in
    // "  FONT  a b" the keyword ends at 2 + 4 = 6 and the result is "a b". Trailing blanks stay.
    const std::size_t start =
        static_cast<std::size_t>(words_[0].data() - line_.data()) + words_[0].size();
    std::string_view r = line_.substr(std::min(start, line_.size()));
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    return r;
  }
  // Word `i` as an integer, where word 0 is the keyword. A missing word, a malformed one and one
  // outside low to high each throw, so callers can use the result unchecked.
  int number(std::size_t i, int low = INT_MIN, int high = INT_MAX) const {
    if (i >= words_.size()) fail("expected a number after " + std::string(keyword()));
    int value = 0;
    const std::string_view w = words_[i];
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    // The whole word has to be consumed: "12x", "1.5" and "+5" are refused, and so is a value too
    // large for an int.
    if (ec != std::errc() || end != w.data() + w.size()) {
      fail("\"" + std::string(w) + "\" is not a whole number");
    }
    if (value < low || value > high) {
      fail(std::string(keyword()) + " value " + std::string(w) + " out of range");
    }
    return value;
  }
  std::string_view line() const { return line_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw FormatError("BDF line " + std::to_string(number_) + ": " + what);
  }

 private:
  void split() {
    words_.clear();
    std::size_t i = 0;
    while (i < line_.size()) {
      while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < line_.size() && line_[i] != ' ' && line_[i] != '\t') ++i;
      if (i > start) words_.push_back(line_.substr(start, i - start));
    }
  }

  // line_ and the words are views into this text, so they stay valid after next() moves on, but
  // only as long as the caller's buffer lives.
  std::string_view text_;
  Pace pace_;
  std::size_t pos_ = 0;
  std::string_view line_;
  std::vector<std::string_view> words_;
  int number_ = 0;
};

// Both quotes must be there; text with just one, or a single quote character alone, comes back as
// it is.
std::string_view unquoted(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the header says before the glyphs are read. The optional values keep "not given" apart from
// 0: a missing ascent or descent is taken from the box, and a missing glyph count is not checked.
struct FontHeader {
  Box box;
  std::optional<int> ascent;
  std::optional<int> descent;
  std::string registry;
  std::string encoding;
  std::optional<int> chars;
};

// A size or resolution property's value; one that is not a number no font could have is
// passed over, as X's tools do.
int numberOr(std::string_view text, int fallback) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? sizeOr(value, fallback) : fallback;
}

// A string property: quoted, with "" inside for a quote.
std::string stringValue(std::string_view rest) {
  const std::string_view inner = unquoted(rest);
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // Skips the second quote of a pair, so a""b becomes a"b; a lone quote inside is kept.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

void readProperties(Lines& lines, FontHeader& header, FontNames& names) {
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    const std::string_view rest = lines.rest();
    if (k == "ENDPROPERTIES") return;
    if (k == "FONT_ASCENT") header.ascent = lines.number(1, -kLargestGlyph, kLargestGlyph);
    if (k == "FONT_DESCENT") header.descent = lines.number(1, -kLargestGlyph, kLargestGlyph);
    if (k == "CHARSET_REGISTRY") header.registry = stringValue(rest);
    if (k == "CHARSET_ENCODING") header.encoding = stringValue(rest);
    if (k == "FOUNDRY") names.foundry = stringValue(rest);
    if (k == "FAMILY_NAME") names.family = stringValue(rest);
    if (k == "WEIGHT_NAME") names.weight = stringValue(rest);
    if (k == "SLANT") names.slant = stringValue(rest);
    if (k == "SETWIDTH_NAME") names.setwidth = stringValue(rest);
    if (k == "ADD_STYLE_NAME") names.add_style = stringValue(rest);
    if (k == "COPYRIGHT") names.copyright = stringValue(rest);
    if (k == "NOTICE") names.notice = stringValue(rest);
    if (k == "PIXEL_SIZE") names.pixel_size = numberOr(rest, names.pixel_size);
    if (k == "POINT_SIZE") names.point_size = numberOr(rest, names.point_size);
    if (k == "RESOLUTION_X") names.resolution_x = numberOr(rest, names.resolution_x);
    if (k == "RESOLUTION_Y") names.resolution_y = numberOr(rest, names.resolution_y);
  }
  lines.fail("STARTPROPERTIES without ENDPROPERTIES");
}

}  // namespace

// Takes the fields of a full "-foundry-family-..." name into those names that are still empty or
// 0. An alias without the leading hyphen changes nothing. Spacing, average width and the character
// set, the last four fields, are not used.
void namesFromXlfd(std::string_view font, FontNames& names) {
  if (font.empty() || font.front() != '-') return;
  std::vector<std::string_view> f;
  std::size_t start = 1;
  for (;;) {
    const std::size_t dash = font.find('-', start);
    // Two hyphens in a row give an empty field, which still holds its place so that the later ones
    // keep their index.
    f.push_back(font.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // The fields are known only by position. A hyphen inside one would make 15 and shift the rest,
  // so such a name is ignored whole.
  if (f.size() != 14) return;
  auto fill = [](std::string& into, std::string_view from) {
    if (into.empty()) into = from;
  };
  fill(names.foundry, f[0]);
  fill(names.family, f[1]);
  fill(names.weight, f[2]);
  fill(names.slant, f[3]);
  fill(names.setwidth, f[4]);
  fill(names.add_style, f[5]);
  if (names.pixel_size == 0) names.pixel_size = numberOr(f[6], 0);
  if (names.point_size == 0) names.point_size = numberOr(f[7], 0);
  if (names.resolution_x == 0) names.resolution_x = numberOr(f[8], 0);
  if (names.resolution_y == 0) names.resolution_y = numberOr(f[9], 0);
}

namespace {

// Reads one line for each row of the bitmap and leaves ENDCHAR for the caller to check. The bitmap
// must come in blank, because digits are ORed into it.
void readBitmap(Lines& lines, Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height(); ++y) {
    if (!lines.next()) lines.fail("the file ends inside a BITMAP");
    const std::string_view hex = lines.keyword();
    if (hex == "ENDCHAR") lines.fail("BITMAP has fewer rows than its BBX");
    auto row = bitmap.row(y);
    // A short row would let a small file claim a huge font.
    if (hex.size() < 2 * row.size()) lines.fail("a BITMAP row is shorter than its BBX");
    for (std::size_t i = 0; i < hex.size(); ++i) {
      // Checked before the padding is skipped, so a bad character beyond the box is an error too.
      const int d = hexDigit(hex[i]);
      if (d < 0) lines.fail("a BITMAP row is not hexadecimal");
      if (i / 2 >= row.size()) continue;  // padding beyond the box
      // The first digit of each pair is the high half: "A5" puts A0 in the byte, then adds 05.
      row[i / 2] = static_cast<std::uint8_t>(row[i / 2] | (i % 2 == 0 ? d << 4 : d));
    }
    // Dots right of the box are not part of the glyph.
    if (bitmap.width() % 8 != 0 && !row.empty()) {
      // For a width of 10 the last byte holds 2 dots: 0xFF << 6 leaves C0 in the low byte, which
      // keeps the two leftmost bits.
      row.back() = static_cast<std::uint8_t>(row.back() & (0xFF << (8 - bitmap.width() % 8)));
    }
  }
}

// One glyph from STARTCHAR to ENDCHAR; an unencoded one has code -1 and no character.
Glyph readGlyph(Lines& lines, const FontHeader& header) {
  std::string name(lines.rest());
  std::optional<int> encoding;
  Box box = header.box;
  int advance = header.box.width + header.box.x;
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    if (k == "ENCODING") {
      encoding = lines.number(1);
    } else if (k == "DWIDTH") {
      advance = lines.number(1, -kLargestGlyph, kLargestGlyph);
    } else if (k == "BBX") {
      box = Box{lines.number(3, -kLargestGlyph, kLargestGlyph),
                lines.number(4, -kLargestGlyph, kLargestGlyph), lines.number(1, 0, kLargestGlyph),
                lines.number(2, 0, kLargestGlyph)};
    } else if (k == "BITMAP") {
      if (!encoding) lines.fail("BITMAP before ENCODING");
      if (box.width > kLargestGlyph || box.height > kLargestGlyph) {
        lines.fail("a glyph without BBX in a font box larger than a glyph may be");
      }
      if (!withinGlyph(advance)) {
        lines.fail("a glyph without DWIDTH in a font box wider than an advance may be");
      }
      Glyph g;
      g.bitmap = Bitmap(box.width, box.height);
      g.x_offset = box.x;
      g.y_offset = box.y;
      g.advance = advance;
      readBitmap(lines, g.bitmap);
      if (!lines.next() || lines.keyword() != "ENDCHAR") lines.fail("BITMAP without ENDCHAR");
      g.name = std::move(name);
      // Unicode stops at U+10FFFF; a value past it names no character.
      if (*encoding < 0 || *encoding > 0x10FFFF) {
        g.code = -1;
        return g;
      }
      g.code = *encoding;
      return g;
    } else if (k == "ENDCHAR") {
      lines.fail("a glyph without BITMAP");
    } else if (k == "STARTCHAR" || k == "ENDFONT") {
      lines.fail("STARTCHAR without ENDCHAR");
    }
  }
  lines.fail("the file ends inside a glyph");
}

}  // namespace

bool looksLikeBdf(std::string_view bytes) {
  // A test of the prefix alone: "STARTFONTX" passes here, but readBdf compares the whole first
  // word and refuses it.
  return bytes.substr(0, kMagic.size()) == kMagic;
}

GlyphSet readBdf(std::string_view bytes, StopCheck* check) {
  Lines lines(bytes, check);
  if (!looksLikeBdf(bytes) || !lines.next() || lines.keyword() != kMagic) {
    lines.fail("not a BDF font (no STARTFONT at its start)");
  }
  GlyphSet set;
  FontHeader header;
  bool have_box = false;
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    if (k == "FONT") {
      set.name = lines.rest();
    } else if (k == "SIZE") {
      set.names.point_size = lines.number(1, 0, kLargestSize / 10) * 10;
      if (lines.count() >= 4) {
        set.names.resolution_x = lines.number(2, 0, kLargestSize);
        set.names.resolution_y = lines.number(3, 0, kLargestSize);
      }
    } else if (k == "FONTBOUNDINGBOX") {
      // The font's box holds every glyph's: wider than one glyph may be, but its corner is
      // one glyph's.
      header.box = Box{lines.number(3, -kLargestGlyph, kLargestGlyph),
                       lines.number(4, -kLargestGlyph, kLargestGlyph),
                       lines.number(1, 0, kLargestFontBox), lines.number(2, 0, kLargestFontBox)};
      have_box = true;
    } else if (k == "STARTPROPERTIES") {
      readProperties(lines, header, set.names);
    } else if (k == "CHARS") {
      header.chars = lines.number(1, 0);
    } else if (k == "STARTCHAR") {
      if (!have_box) lines.fail("STARTCHAR before FONTBOUNDINGBOX");
      set.glyphs.push_back(readGlyph(lines, header));
    } else if (k == "ENDFONT") {
      if (header.chars && static_cast<std::size_t>(*header.chars) != set.glyphs.size()) {
        lines.fail("CHARS " + std::to_string(*header.chars) + " but " +
                   textio::countText(static_cast<long long>(set.glyphs.size()), "glyph", "glyphs"));
      }
      while (lines.next()) {
        if (lines.count() != 0) lines.fail("text after ENDFONT");
      }
      namesFromXlfd(set.name, set.names);
      // A box may reach higher than an ascent may be (glyphs may stand above it).
      set.ascent =
          header.ascent.value_or(std::min(header.box.y + header.box.height, kLargestGlyph));
      set.descent = header.descent.value_or(-header.box.y);
      readCharacters(set, header.registry, header.encoding);
      return set;
    } else if (k == "ENDCHAR" || k == "BITMAP") {
      lines.fail(std::string(k) + " outside a glyph");
    }
  }
  lines.fail("STARTFONT without ENDFONT");
}

namespace {

// An XLFD field may hold no hyphen, and X's own fonts keep their blanks ("DejaVu Sans Mono").
std::string xlfdField(std::string_view name, std::string_view fallback) {
  // A hyphen would add a field and the other characters dropped here include the wildcards of X
  // font patterns. "Semi-Bold" becomes "SemiBold"; a name with nothing left gives the fallback.
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '"' || c == '*' || c == '?' || c == ',' ||
        static_cast<unsigned char>(c) < 32)
      continue;
    out += c;
  }
  return out.empty() ? std::string(fallback) : out;
}

std::string glyphName(char32_t c) {
  // U+0041 becomes "uni0041" and U+1F600 becomes "u01F600".
  char buf[16];
  std::snprintf(buf, sizeof buf, c > 0xFFFF ? "u%06X" : "uni%04X", static_cast<unsigned>(c));
  return buf;
}

void appendHexRow(std::string& out, std::span<const std::uint8_t> row) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::uint8_t b : row) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  out += '\n';
}

}  // namespace

namespace {

// The characters each written glyph goes under: its own code for a font of another character
// set (a registry named); its code's character from the code page for a font by code;
// each character it shows for a font by Unicode (BDF has one ENCODING a glyph, so a glyph
// showing several is written once for each), and -1 for one that shows none. A character
// already given to a glyph is not given again: the first glyph showing it keeps it, as a
// console font's table is read.
std::vector<std::pair<const Glyph*, long>> entries(const GlyphSet& set, const CodePage& page) {
  std::vector<std::pair<const Glyph*, long>> out;
  out.reserve(set.glyphs.size());
  std::unordered_set<long> given;
  auto add = [&](const Glyph& g, long c) {
    if (c < 0 || given.insert(c).second) out.emplace_back(&g, c);
  };
  const bool native = !set.names.registry.empty();
  for (const Glyph& g : set.glyphs) {
    if (native) {
      add(g, g.code < 0 ? -1 : g.code);  // the font's own codes, in its own character set
    } else if (!set.by_unicode) {
      if (g.code >= 0 && g.code <= 255) add(g, static_cast<long>(page.toUnicode(g.code)));
    } else if (g.unicode.empty()) {
      add(g, -1);
    } else {
      for (char32_t c : g.unicode) add(g, static_cast<long>(c));
    }
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A property is one line: a line break of the source's (an OpenType copyright's) is a
    // blank.
    if (c == '\n' || c == '\r') {
      if (out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

using Entries = std::vector<std::pair<const Glyph*, long>>;

// What the font's head and properties say, with each name as XLFD would have it.
struct BdfHead {
  int pixel_size = 0, point_size = 0, res_x = 0, res_y = 0;
  long count = 0, average_width = 0;
  std::string foundry, family, weight, slant, setwidth, style, spacing, registry, encoding;
};

BdfHead headOf(const GlyphSet& set, const Entries& list) {
  const Box cell = set.cell();
  const FontNames& n = set.names;
  BdfHead h;
  h.pixel_size =
      boundedSize(n.pixel_size > 0 ? n.pixel_size : std::max(1, set.ascent + set.descent));
  // X's bitmap fonts are made for 75 dots an inch unless they say otherwise.
  h.res_x = boundedSize(n.resolution_x > 0 ? n.resolution_x : 75);
  h.res_y = boundedSize(n.resolution_y > 0 ? n.resolution_y : h.res_x);
  h.point_size = boundedSize(
      n.point_size > 0 ? n.point_size : (h.pixel_size * 7227L + h.res_y * 5) / (h.res_y * 10));
  bool mono = true;
  long advances = 0;
  for (const auto& [g, c] : list) {
    mono = mono && g->advance == cell.width;
    advances += g->advance;
  }
  // In tenths of a dot, as the XLFD name gives it; console font converters size cells by it.
  h.count = static_cast<long>(list.size());
  h.average_width = h.count == 0 ? 0 : (advances * 10 + h.count / 2) / h.count;
  h.foundry = xlfdField(n.foundry, "");
  h.family = xlfdField(n.family.empty() ? set.name : n.family, "Glyphcraft");
  h.weight = xlfdField(n.weight, "Medium");
  h.slant = xlfdField(n.slant, "R");
  h.setwidth = xlfdField(n.setwidth, "Normal");
  h.style = xlfdField(n.add_style, "");
  h.spacing = mono ? "C" : "P";
  const bool native = !n.registry.empty();
  h.registry = native ? xlfdField(n.registry, "ISO10646") : "ISO10646";
  h.encoding = native ? xlfdField(n.encoding, "0") : "1";
  return h;
}

std::string num(long v) {
  return std::to_string(v);
}

std::string xlfdName(const BdfHead& h) {
  return "-" + h.foundry + "-" + h.family + "-" + h.weight + "-" + h.slant + "-" + h.setwidth +
         "-" + h.style + "-" + num(h.pixel_size) + "-" + num(h.point_size) + "-" + num(h.res_x) +
         "-" + num(h.res_y) + "-" + h.spacing + "-" + num(h.average_width) + "-" + h.registry +
         "-" + h.encoding;
}

std::vector<std::string> properties(const GlyphSet& set, const BdfHead& h) {
  const FontNames& n = set.names;
  std::vector<std::string> props;
  if (!h.foundry.empty()) props.push_back("FOUNDRY " + quoted(n.foundry));
  props.push_back("FAMILY_NAME " + quoted(n.family.empty() ? h.family : n.family));
  props.push_back("WEIGHT_NAME " + quoted(h.weight));
  props.push_back("SLANT " + quoted(h.slant));
  props.push_back("SETWIDTH_NAME " + quoted(h.setwidth));
  props.push_back("ADD_STYLE_NAME " + quoted(h.style));
  props.push_back("PIXEL_SIZE " + num(h.pixel_size));
  props.push_back("POINT_SIZE " + num(h.point_size));
  props.push_back("RESOLUTION_X " + num(h.res_x));
  props.push_back("RESOLUTION_Y " + num(h.res_y));
  props.push_back("SPACING " + quoted(h.spacing));
  props.push_back("AVERAGE_WIDTH " + num(h.average_width));
  props.push_back("CHARSET_REGISTRY " + quoted(h.registry));
  props.push_back("CHARSET_ENCODING " + quoted(h.encoding));
  if (!n.copyright.empty()) props.push_back("COPYRIGHT " + quoted(n.copyright));
  if (!n.notice.empty()) props.push_back("NOTICE " + quoted(n.notice));
  props.push_back("FONT_ASCENT " + num(set.ascent));
  props.push_back("FONT_DESCENT " + num(set.descent));
  return props;
}

void appendHead(std::string& out, const GlyphSet& set, const BdfHead& h) {
  const Box cell = set.cell();
  out += "STARTFONT 2.1\n";
  out += "FONT " + xlfdName(h) + "\n";
  out += "SIZE " + num((h.point_size + 5) / 10) + " " + num(h.res_x) + " " + num(h.res_y) + "\n";
  out += "FONTBOUNDINGBOX " + num(cell.width) + " " + num(cell.height) + " " + num(cell.x) + " " +
         num(cell.y) + "\n";
  const std::vector<std::string> props = properties(set, h);
  out += "STARTPROPERTIES " + num(static_cast<long>(props.size())) + "\n";
  for (const std::string& p : props) out += p + "\n";
  out += "ENDPROPERTIES\n";
}

void appendGlyph(std::string& out, const Glyph& g, long c, const std::string& name,
                 const BdfHead& h) {
  const Bitmap& b = g.bitmap;
  out += "STARTCHAR " + name + "\n";
  out += "ENCODING " + num(c) + "\n";
  // The advance in thousandths of the point size, as X scales it.
  out += "SWIDTH " +
         num(static_cast<long>(g.advance) * 720000 /
             std::max(1L, static_cast<long>(h.point_size) * h.res_x)) +
         " 0\n";
  out += "DWIDTH " + num(g.advance) + " 0\n";
  // A glyph of no width has no rows to write either (a row of no digits would be empty).
  const int height = b.width() == 0 ? 0 : b.height();
  out += "BBX " + num(b.width()) + " " + num(height) + " " + num(g.x_offset) + " " +
         num(g.y_offset) + "\n";
  out += "BITMAP\n";
  for (int y = 0; y < height; ++y) appendHexRow(out, b.row(y));
  out += "ENDCHAR\n";
}

}  // namespace

std::string writeBdf(const GlyphSet& set, const CodePage& page, int* written) {
  // What the reader would refuse is not written.
  if (!withinLimits(set)) {
    throw FormatError("the font has a glyph or a height past " + std::to_string(kLargestGlyph) +
                      " dots, more than a BDF font may have");
  }
  const Entries list = entries(set, page);
  const BdfHead h = headOf(set, list);
  if (written) *written = static_cast<int>(list.size());
  std::string out;
  out.reserve(512 + list.size() * (96 + static_cast<std::size_t>(set.cell().height) * 8));
  appendHead(out, set, h);
  out += "CHARS " + num(h.count) + "\n";
  std::string glyph_name;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& [g, c] = list[i];
    // Every entry of a glyph shown under several characters has the glyph's one name, so
    // that it reads back as one glyph.
    if (i == 0 || list[i - 1].first != g) {
      glyph_name = !g->name.empty() && g->name.find_first_of(" \t") == std::string::npos ? g->name
                   : c < 0 ? "glyph" + num(static_cast<long>(g - set.glyphs.data()))
                           : glyphName(static_cast<char32_t>(c));
    }
    appendGlyph(out, *g, c, glyph_name, h);
  }
  out += "ENDFONT\n";
  return out;
}

}  // namespace formats
