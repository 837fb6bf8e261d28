#include "formats/bdf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "formats/format_error.h"

namespace formats {
namespace {

constexpr std::string_view kMagic = "STARTFONT";
// Glyph sizes and offsets beyond this are no bitmap font's.
constexpr int kLargest = 1024;

// Lines of the file, each split at blanks, read one at a time.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // False at the end of the file.
  bool next() {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    split();
    return true;
  }
  std::string_view keyword() const { return words_.empty() ? std::string_view{} : words_[0]; }
  std::size_t count() const { return words_.size(); }
  // The text after the keyword, for FONT and string properties.
  std::string_view rest() const {
    if (words_.empty()) return {};
    const std::size_t start =
        static_cast<std::size_t>(words_[0].data() - line_.data()) + words_[0].size();
    std::string_view r = line_.substr(std::min(start, line_.size()));
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    return r;
  }
  int number(std::size_t i, int low = INT_MIN, int high = INT_MAX) const {
    if (i >= words_.size()) fail("expected a number after " + std::string(keyword()));
    int value = 0;
    const std::string_view w = words_[i];
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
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

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view line_;
  std::vector<std::string_view> words_;
  int number_ = 0;
};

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

struct FontHeader {
  Box box;
  std::optional<int> ascent;
  std::optional<int> descent;
  std::string registry;
  std::string encoding;
};

void readProperties(Lines& lines, FontHeader& header) {
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    if (k == "ENDPROPERTIES") return;
    if (k == "FONT_ASCENT") header.ascent = lines.number(1, -kLargest, kLargest);
    if (k == "FONT_DESCENT") header.descent = lines.number(1, -kLargest, kLargest);
    if (k == "CHARSET_REGISTRY") header.registry = unquoted(lines.rest());
    if (k == "CHARSET_ENCODING") header.encoding = unquoted(lines.rest());
  }
  lines.fail("the properties have no ENDPROPERTIES");
}

void readBitmap(Lines& lines, Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height(); ++y) {
    if (!lines.next()) lines.fail("the file ends inside a BITMAP");
    const std::string_view hex = lines.keyword();
    if (hex == "ENDCHAR") lines.fail("BITMAP has fewer rows than its BBX");
    auto row = bitmap.row(y);
    // A short row would let a small file claim a huge font.
    if (hex.size() < 2 * row.size()) lines.fail("a BITMAP row is shorter than its BBX");
    for (std::size_t i = 0; i < hex.size(); ++i) {
      const int d = hexDigit(hex[i]);
      if (d < 0) lines.fail("a BITMAP row is not hexadecimal");
      if (i / 2 >= row.size()) continue;  // padding beyond the box
      row[i / 2] = static_cast<std::uint8_t>(row[i / 2] | (i % 2 == 0 ? d << 4 : d));
    }
    // Dots right of the box are not part of the glyph.
    if (bitmap.width() % 8 != 0 && !row.empty()) {
      row.back() = static_cast<std::uint8_t>(row.back() & (0xFF << (8 - bitmap.width() % 8)));
    }
  }
}

// One glyph from STARTCHAR to ENDCHAR; nothing for an unencoded one.
std::optional<Glyph> readGlyph(Lines& lines, const FontHeader& header) {
  std::optional<int> encoding;
  Box box = header.box;
  int advance = header.box.width + header.box.x;
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    if (k == "ENCODING") {
      encoding = lines.number(1);
    } else if (k == "DWIDTH") {
      advance = lines.number(1, -kLargest, kLargest);
    } else if (k == "BBX") {
      box = Box{lines.number(3, -kLargest, kLargest), lines.number(4, -kLargest, kLargest),
                lines.number(1, 0, kLargest), lines.number(2, 0, kLargest)};
    } else if (k == "BITMAP") {
      if (!encoding) lines.fail("BITMAP before ENCODING");
      Glyph g;
      g.bitmap = Bitmap(box.width, box.height);
      g.x_offset = box.x;
      g.y_offset = box.y;
      g.advance = advance;
      readBitmap(lines, g.bitmap);
      if (!lines.next() || lines.keyword() != "ENDCHAR") lines.fail("expected ENDCHAR");
      if (*encoding < 0) return std::nullopt;
      g.code = *encoding;
      g.unicode = {static_cast<char32_t>(*encoding)};
      return g;
    } else if (k == "ENDCHAR") {
      lines.fail("a glyph without BITMAP");
    } else if (k == "STARTCHAR" || k == "ENDFONT") {
      lines.fail("a glyph without ENDCHAR");
    }
  }
  lines.fail("the file ends inside a glyph");
}

bool registryIsUnicode(const FontHeader& h) {
  std::string reg = h.registry;
  std::transform(reg.begin(), reg.end(), reg.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return reg.empty() || reg == "ISO10646" || (reg == "ISO8859" && h.encoding == "1");
}

}  // namespace

bool looksLikeBdf(std::string_view bytes) {
  return bytes.substr(0, kMagic.size()) == kMagic;
}

GlyphSet readBdf(std::string_view bytes) {
  Lines lines(bytes);
  if (!lines.next() || lines.keyword() != kMagic) lines.fail("not a BDF font (no STARTFONT)");
  GlyphSet set;
  FontHeader header;
  bool have_box = false;
  while (lines.next()) {
    const std::string_view k = lines.keyword();
    if (k == "FONT") {
      set.name = lines.rest();
    } else if (k == "FONTBOUNDINGBOX") {
      header.box = Box{lines.number(3, -kLargest, kLargest), lines.number(4, -kLargest, kLargest),
                       lines.number(1, 0, kLargest), lines.number(2, 0, kLargest)};
      have_box = true;
    } else if (k == "STARTPROPERTIES") {
      readProperties(lines, header);
    } else if (k == "STARTCHAR") {
      if (!have_box) lines.fail("STARTCHAR before FONTBOUNDINGBOX");
      if (auto g = readGlyph(lines, header)) set.glyphs.push_back(std::move(*g));
    } else if (k == "ENDFONT") {
      set.ascent = header.ascent.value_or(header.box.y + header.box.height);
      set.descent = header.descent.value_or(-header.box.y);
      set.by_unicode = registryIsUnicode(header);
      if (!set.by_unicode) {
        for (Glyph& g : set.glyphs) g.unicode.clear();
      }
      return set;
    }
  }
  lines.fail("the file ends before ENDFONT");
}

namespace {

// An XLFD field may hold neither a hyphen nor a blank.
std::string xlfdField(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == ' ' || c == '"' || static_cast<unsigned char>(c) < 32) continue;
    out += c;
  }
  return out.empty() ? "Glyphcraft" : out;
}

std::string glyphName(char32_t c) {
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

std::string writeBdf(const GlyphSet& set, const CodePage& page) {
  const Box cell = set.cell();
  const int pixel_size = std::max(1, set.ascent + set.descent);
  bool mono = true;
  long advances = 0;
  for (const Glyph& g : set.glyphs) {
    mono = mono && g.advance == cell.width;
    advances += g.advance;
  }
  // In tenths of a dot, as the XLFD name gives it; console font converters size cells by it.
  const long average_width = set.glyphs.empty()
                                 ? 0
                                 : (advances * 10 + static_cast<long>(set.glyphs.size()) / 2) /
                                       static_cast<long>(set.glyphs.size());
  std::string out;
  out.reserve(256 + set.glyphs.size() * (96 + static_cast<std::size_t>(cell.height) * 8));
  const std::string family = xlfdField(set.name);
  out += "STARTFONT 2.1\n";
  out += "FONT -Glyphcraft-" + family + "-Medium-R-Normal--" + std::to_string(pixel_size) + "-" +
         std::to_string(pixel_size * 10) + "-72-72-" + (mono ? "C" : "P") + "-" +
         std::to_string(average_width) + "-ISO10646-1\n";
  out += "SIZE " + std::to_string(pixel_size) + " 72 72\n";
  out += "FONTBOUNDINGBOX " + std::to_string(cell.width) + " " + std::to_string(cell.height) + " " +
         std::to_string(cell.x) + " " + std::to_string(cell.y) + "\n";
  out += "STARTPROPERTIES 9\n";
  out += "FAMILY_NAME \"" + family + "\"\n";
  out += "PIXEL_SIZE " + std::to_string(pixel_size) + "\n";
  out += "POINT_SIZE " + std::to_string(pixel_size * 10) + "\n";
  out += std::string("SPACING \"") + (mono ? "C" : "P") + "\"\n";
  out += "AVERAGE_WIDTH " + std::to_string(average_width) + "\n";
  out += "FONT_ASCENT " + std::to_string(set.ascent) + "\n";
  out += "FONT_DESCENT " + std::to_string(set.descent) + "\n";
  out += "CHARSET_REGISTRY \"ISO10646\"\n";
  out += "CHARSET_ENCODING \"1\"\n";
  out += "ENDPROPERTIES\n";
  out += "CHARS " + std::to_string(set.glyphs.size()) + "\n";
  for (const Glyph& g : set.glyphs) {
    const char32_t c = page.toUnicode(g.code);
    const Bitmap& b = g.bitmap;
    out += "STARTCHAR " + glyphName(c) + "\n";
    out += "ENCODING " + std::to_string(static_cast<unsigned>(c)) + "\n";
    out += "SWIDTH " + std::to_string(g.advance * 1000 / pixel_size) + " 0\n";
    out += "DWIDTH " + std::to_string(g.advance) + " 0\n";
    // A glyph of no width has no rows to write either (a row of no digits would be empty).
    const int height = b.width() == 0 ? 0 : b.height();
    out += "BBX " + std::to_string(b.width()) + " " + std::to_string(height) + " " +
           std::to_string(g.x_offset) + " " + std::to_string(g.y_offset) + "\n";
    out += "BITMAP\n";
    for (int y = 0; y < height; ++y) appendHexRow(out, b.row(y));
    out += "ENDCHAR\n";
  }
  out += "ENDFONT\n";
  return out;
}

}  // namespace formats
