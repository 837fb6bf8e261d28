/*
 * Turns the bytes of a PCF font into a GlyphSet. readContents checks the header and the contents
 * list and returns one byte range for each table kind; each range wanted is wrapped in a Table, a
 * cursor that reads in the byte order its own format word names and throws at its end. The metrics
 * come before the bitmaps, because their count sizes the glyph list and their boxes tell how many
 * bytes belong to each glyph; encodings and glyph names then fill the same list by index. The
 * font's height comes from the properties if they give it, else from an accelerator table, else
 * from the tallest and deepest glyph.
 */
#include "formats/pcf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "formats/bdf.h"
#include "formats/byte_layout.h"
#include "formats/character_set.h"
#include "formats/format_error.h"
#include "formats/limits.h"

namespace formats {
namespace {

// Split in two because a hex escape takes every hex digit after it: written as one literal, the f
// and the c would join the \x01. The length is given so that exactly these four bytes are
// compared.
constexpr std::string_view kMagic(
    "\x01"
    "fcp",
    4);

// Each type is a single bit, and the bit's position indexes kNames and Contents: kEncodings, 32,
// is bit 5. Bits 4 and 6 have names there but no constant here, since readPcf never asks for those
// tables.
enum TableType : std::uint32_t {
  kProperties = 1,
  kAccelerators = 2,
  kMetrics = 4,
  kBitmaps = 8,
  kEncodings = 32,
  kGlyphNames = 128,
  kBdfAccelerators = 256,
};
// A table's format word: its kind in the high bits; in the low ones its byte and bit order
// and, for bitmaps, the rows' padding and the scan unit, each as a power of two of bytes.
constexpr std::uint32_t kGlyphPadBits = 0x3;
// The scan unit's power sits in bits 4 and 5: a format with 0x20 set and 0x10 clear gives power 2,
// a unit of 4 bytes.
constexpr std::uint32_t kScanUnitShift = 4;
constexpr std::uint32_t kScanUnitBits = 0x3u << kScanUnitShift;
constexpr std::uint32_t kByteMsbFirst = 1u << 2;
constexpr std::uint32_t kBitMsbFirst = 1u << 3;
constexpr std::uint32_t kCompressedMetrics = 0x100;
constexpr std::uint32_t kFormatMask = 0xFFFFFF00u;
// More tables than the nine kinds is no font's.
constexpr std::uint32_t kMostTables = 64;
// In the encodings table, the index of a code that has no glyph.
constexpr std::uint16_t kNoGlyph = 0xFFFF;

[[noreturn]] void fail(const std::string& what) {
  throw FormatError("PCF " + what);
}

// The file's head and table of contents, always least significant byte first.
struct PcfHeader {
  Bytes<4> magic;
  LeU32 table_count;
};
// The records' sizes are checked because the cursor steps and the room for a count are worked out
// from them: a padding byte would shift every later read.
static_assert(sizeof(PcfHeader) == 8);

struct TocEntry {
  LeU32 type, format, size, offset;
};
static_assert(sizeof(TocEntry) == 16);

// Records inside a table, in the byte order its format gives.
template <std::endian Order>
struct MetricsRecord {
  Field<std::int16_t, Order> left, right, width, ascent, descent;
  Field<std::uint16_t, Order> attributes;
};
static_assert(sizeof(MetricsRecord<std::endian::big>) == 12);

// Each value biased by 0x80.
template <std::endian>
struct CompressedMetrics {
  U8 left, right, width, ascent, descent;
};
static_assert(sizeof(CompressedMetrics<std::endian::big>) == 5);

// Nine bytes with no padding, so the records as a whole can end off a 4-byte boundary;
// readProperties steps over the gap.
template <std::endian Order>
struct PropertyRecord {
  // An offset into the strings that follow the records. `value` is such an offset too when
  // is_string is not 0, and the number itself otherwise.
  Field<std::uint32_t, Order> name;
  U8 is_string;
  Field<std::int32_t, Order> value;
};
static_assert(sizeof(PropertyRecord<std::endian::big>) == 9);

// The head of an accelerator table, as far as the font's height.
template <std::endian Order>
struct AcceleratorsHead {
  // Stepped over unread; it is here so that the two heights land at their place in the table.
  Bytes<8> flags;
  Field<std::int32_t, Order> font_ascent, font_descent;
};
static_assert(sizeof(AcceleratorsHead<std::endian::big>) == 16);

template <std::endian Order>
struct EncodingsHead {
  // byte1 is the high byte of a code and byte2 the low one. default_char is not used, but must be
  // read for the cursor to stand on the first glyph index.
  Field<std::int16_t, Order> min_byte2, max_byte2, min_byte1, max_byte1, default_char;
};
static_assert(sizeof(EncodingsHead<std::endian::big>) == 10);

template <std::endian Order>
using Word16 = Field<std::uint16_t, Order>;
template <std::endian Order>
using Word32 = Field<std::uint32_t, Order>;

// One table's bytes, read in its own byte order; every read is checked against its end.
class Table {
 public:
  // Keeps views only: the font's bytes and the name must outlive the table. The names passed in
  // come from kNames, which lasts as long as the program.
  Table(std::string_view bytes, std::string_view what) : bytes_(bytes), what_(what) {
    // The format word is always least significant byte first; it gives the order of the rest.
    if (!holdsLayout<LeU32>(bytes_, 0)) cut();
    format_ = layoutAt<LeU32>(bytes_, 0);
    pos_ = sizeof(LeU32);
  }
  std::uint32_t format() const { return format_; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  void seek(std::size_t to) {
    // The end itself is a valid place to stand; the next read from there throws.
    if (to > bytes_.size()) cut();
    pos_ = to;
  }
  // The next record, in the table's byte order, handed to `take`.
  template <template <std::endian> class Record, class Take>
  auto record(Take take) {
    using Big = Record<std::endian::big>;
    using Little = Record<std::endian::little>;
    // One bounds check and one step serve both byte orders, which holds only while the two layouts
    // are equally long.
    static_assert(sizeof(Big) == sizeof(Little));
    if (!holdsLayout<Big>(bytes_, pos_)) cut();
    const std::size_t from = pos_;
    pos_ += sizeof(Big);
    // `take` is called with a different record type for each order, yet both calls must return one
    // type, so callers turn the fields into plain integers or structs inside it.
    return msb() ? take(layoutAt<Big>(bytes_, from)) : take(layoutAt<Little>(bytes_, from));
  }
  std::uint8_t u8() { return at(pos_++); }
  std::uint16_t u16() {
    return record<Word16>([](auto v) { return static_cast<std::uint16_t>(v); });
  }
  std::uint32_t u32() {
    return record<Word32>([](auto v) { return static_cast<std::uint32_t>(v); });
  }
  // A count of items of `each` bytes that must fit in what is left.
  std::size_t count(std::uint32_t n, std::size_t each) {
    // Checked before the caller allocates, so a false count cannot ask for more memory than the
    // table's size justifies. Dividing what is left avoids the overflow that n * each could have:
    // with 20 bytes left and 12 to an item, 20 / 12 is 1 and a count of 2 is refused.
    if (each != 0 && n > (bytes_.size() - std::min(pos_, bytes_.size())) / each) cut();
    return n;
  }
  std::string_view rest() const { return bytes_.substr(std::min(pos_, bytes_.size())); }
  [[noreturn]] void cut() const { fail(std::string(what_) + " table cut short"); }
  [[noreturn]] void bad(const std::string& why) const {
    fail(std::string(what_) + " table: " + why);
  }

 private:
  bool msb() const { return (format_ & kByteMsbFirst) != 0; }
  std::uint8_t at(std::size_t i) const {
    if (i >= bytes_.size()) cut();
    return static_cast<std::uint8_t>(bytes_[i]);
  }
  std::string_view bytes_;
  std::string_view what_;
  std::uint32_t format_ = 0;
  std::size_t pos_ = 0;
};

struct Metrics {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// Takes the table by value, as the other readers do: the cursor that moves is a copy, and the
// caller's table stays at its start.
std::vector<Metrics> readMetrics(Table t) {
  std::vector<Metrics> out;
  // The low byte is masked off first, since byte order and padding vary between fonts without
  // changing the kind of record. The compressed form also has a 16-bit count where the other has
  // 32 bits.
  if ((t.format() & kFormatMask) == kCompressedMetrics) {
    const std::size_t n = t.count(t.u16(), sizeof(CompressedMetrics<std::endian::big>));
    out.resize(n);
    for (Metrics& m : out) {
      m = t.record<CompressedMetrics>([](const auto& r) {
        // A stored 0x85 is 5 and a stored 0x7E is -2.
        return Metrics{r.left - 0x80, r.right - 0x80, r.width - 0x80, r.ascent - 0x80,
                       r.descent - 0x80};
      });
    }
  } else {
    const std::size_t n = t.count(t.u32(), sizeof(MetricsRecord<std::endian::big>));
    out.resize(n);
    for (Metrics& m : out) {
      m = t.record<MetricsRecord>([](const auto& r) {
        return Metrics{r.left, r.right, r.width, r.ascent, r.descent};
      });
    }
  }
  for (const Metrics& m : out) {
    // Empty boxes pass, negative ones do not: readBitmaps casts width and height to unsigned
    // sizes, where a negative one would become huge. A glyph with left -1 and right 7 is 8 dots
    // wide.
    if (m.right - m.left < 0 || m.right - m.left > kLargestGlyph || m.ascent + m.descent < 0 ||
        m.ascent + m.descent > kLargestGlyph || std::abs(m.left) > kLargestGlyph ||
        std::abs(m.width) > kLargestGlyph || std::abs(m.ascent) > kLargestGlyph ||
        std::abs(m.descent) > kLargestGlyph) {
      t.bad("a glyph's size is out of range");
    }
  }
  return out;
}

struct Property {
  std::string name;
  // Set for a string property; without it `value` holds the number.
  std::optional<std::string> text;
  std::int32_t value = 0;
};

// The records are all read before any name is looked up, because the strings they point into come
// after the last of them.
std::vector<Property> readProperties(Table t) {
  const std::size_t n = t.count(t.u32(), sizeof(PropertyRecord<std::endian::big>));
  struct Raw {
    std::uint32_t name;
    bool is_string;
    std::int32_t value;
  };
  std::vector<Raw> raw(n);
  for (Raw& r : raw) {
    r = t.record<PropertyRecord>([](const auto& p) {
      return Raw{p.name, p.is_string != 0, p.value};
    });
  }
  // Skips the padding to a 4-byte boundary. Nine bytes a record leave the same remainder as n
  // itself: 3 records take 27 bytes and need 1 more, 5 take 45 and need 3.
  if (n % 4 != 0) t.seek(t.pos() + 4 - n % 4);
  const std::uint32_t string_size = t.u32();
  const std::string_view strings = t.rest();
  if (string_size > strings.size()) t.cut();
  auto stringAt = [&](std::uint32_t offset) {
    if (offset >= string_size) t.bad("a name lies outside its strings");
    // Limited to the declared size, so a string must end inside the strings and not in bytes that
    // happen to follow them.
    const std::string_view s = strings.substr(offset, string_size - offset);
    const std::size_t nul = s.find('\0');
    if (nul == std::string_view::npos) t.bad("a name has no end");
    return std::string(s.substr(0, nul));
  };
  std::vector<Property> out;
  out.reserve(n);
  for (const Raw& r : raw) {
    Property p;
    p.name = stringAt(r.name);
    if (r.is_string) {
      // A negative value becomes a very large offset here, which stringAt refuses.
      p.text = stringAt(static_cast<std::uint32_t>(r.value));
    } else {
      p.value = r.value;
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The font's ascent or descent as a property gives it, held to the bounds the BDF reader
// holds FONT_ASCENT and FONT_DESCENT to.
int heightProperty(const Property& p) {
  if (!withinGlyph(p.value)) {
    fail("properties table: " + p.name + " " + std::to_string(p.value) + " out of range");
  }
  return p.value;
}

// Fills only what the properties name; the heights stay unset when theirs are absent, which lets
// the later sources supply them. When a name occurs twice the last one holds. A property of the
// wrong kind, such as PIXEL_SIZE as a string, is ignored.
void applyProperties(const std::vector<Property>& props, GlyphSet& set, std::string& registry,
                     std::string& encoding, std::optional<int>& ascent,
                     std::optional<int>& descent) {
  FontNames& n = set.names;
  for (const Property& p : props) {
    if (p.text) {
      const std::string& v = *p.text;
      if (p.name == "FONT") set.name = v;
      if (p.name == "FOUNDRY") n.foundry = v;
      if (p.name == "FAMILY_NAME") n.family = v;
      if (p.name == "WEIGHT_NAME") n.weight = v;
      if (p.name == "SLANT") n.slant = v;
      if (p.name == "SETWIDTH_NAME") n.setwidth = v;
      if (p.name == "ADD_STYLE_NAME") n.add_style = v;
      if (p.name == "COPYRIGHT") n.copyright = v;
      if (p.name == "NOTICE") n.notice = v;
      if (p.name == "CHARSET_REGISTRY") registry = v;
      if (p.name == "CHARSET_ENCODING") encoding = v;
    } else {
      // Sizes no font could have are passed over.
      const int value = sizeOr(p.value, 0);
      if (p.name == "PIXEL_SIZE") n.pixel_size = value;
      if (p.name == "POINT_SIZE") n.point_size = value;
      if (p.name == "RESOLUTION_X") n.resolution_x = value;
      if (p.name == "RESOLUTION_Y") n.resolution_y = value;
      // Heights are taken from the property itself and not from `value`: one out of bounds refuses
      // the font instead of being passed over.
      if (p.name == "FONT_ASCENT") ascent = heightProperty(p);
      if (p.name == "FONT_DESCENT") descent = heightProperty(p);
    }
  }
}

// The font's ascent and descent from an accelerator table.
void readAccelerators(Table t, std::optional<int>& ascent, std::optional<int>& descent) {
  const auto [a, d] = t.record<AcceleratorsHead>([](const auto& h) {
    return std::pair<std::int32_t, std::int32_t>{h.font_ascent, h.font_descent};
  });
  // Checked before asking whether the heights are needed, so a bad table fails the font even when
  // the properties gave both.
  if (!withinGlyph(a) || !withinGlyph(d)) t.bad("the font's height is out of range");
  // A height already set by a property stays.
  if (!ascent) ascent = a;
  if (!descent) descent = d;
}

// Mirrors the bits by swapping halves, then pairs, then neighbours: 0x01 becomes 0x10, then 0x40,
// then 0x80.
std::uint8_t reversed(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// `glyphs` must already hold one entry for each of `metrics`; the bitmaps are matched to them by
// index alone.
void readBitmaps(Table t, const std::vector<Metrics>& metrics, std::vector<Glyph>& glyphs,
                 Pace& pace) {
  const std::size_t n = t.count(t.u32(), 4);
  if (n != metrics.size()) t.bad("its glyph count differs from the metrics'");
  std::vector<std::uint32_t> offsets(n);
  for (std::uint32_t& o : offsets) o = t.u32();
  std::array<std::uint32_t, 4> sizes{};
  for (std::uint32_t& s : sizes) s = t.u32();
  const std::uint32_t format = t.format();
  // The bitmaps come in one size for each padding; the format's padding picks the one given.
  const std::uint32_t pad_power = format & kGlyphPadBits;
  // Padding bits of 2 mean rows padded to 4 bytes, and sizes[2] as the length of the data.
  const std::size_t pad = std::size_t{1} << pad_power;
  const std::size_t unit = std::size_t{1} << ((format & kScanUnitBits) >> kScanUnitShift);
  if (unit > 4) t.bad("its scan unit is not 1, 2 or 4 bytes");
  const std::string_view data = t.rest();
  if (sizes[pad_power] > data.size()) t.cut();
  // X swaps the whole block in scan units, whatever the rows; so is it undone here.
  std::string used(data.substr(0, sizes[pad_power]));
  // From here on the leftmost dot of a byte is its highest bit, as the masking of the last byte
  // further down expects.
  if ((format & kBitMsbFirst) == 0) {
    for (char& c : used) c = static_cast<char>(reversed(static_cast<std::uint8_t>(c)));
  }
  // Bytes need swapping only when byte and bit order disagree: a 4-byte unit stored 3 2 1 0
  // becomes 0 1 2 3. A tail shorter than a unit is left as it stands.
  if (((format & kByteMsbFirst) != 0) != ((format & kBitMsbFirst) != 0) && unit > 1) {
    for (std::size_t at = 0; at + unit <= used.size(); at += unit) {
      std::reverse(used.begin() + static_cast<std::ptrdiff_t>(at),
                   used.begin() + static_cast<std::ptrdiff_t>(at + unit));
    }
  }
  // Glyphs that share their bytes could make a small file a huge font: together they may take
  // no more than the data holds.
  std::size_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Metrics& m = metrics[i];
    const int width = m.right - m.left;
    const int height = m.ascent + m.descent;
    // The row's bits rounded up to whole padding units: with a pad of 4, a width of 9 gives (9 +
    // 31) / 32 * 4 = 4 bytes and a width of 33 gives 8. A width of 0 gives 0.
    const std::size_t stride = (static_cast<std::size_t>(width) + 8 * pad - 1) / (8 * pad) * pad;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    total += bytes;
    // The offset is compared with the size before it is subtracted from it, so the subtraction
    // cannot wrap.
    if (total > used.size() || offsets[i] > used.size() || bytes > used.size() - offsets[i]) {
      t.bad("a glyph's dots lie outside its data");
    }
    const std::string_view rows = std::string_view(used).substr(offsets[i], bytes);
    Glyph& g = glyphs[i];
    g.bitmap = Bitmap(width, height);
    g.x_offset = m.left;
    // Descent counts down from the baseline and y_offset up: a descent of 2 puts the box's bottom
    // at -2.
    g.y_offset = -m.descent;
    g.advance = m.width;
    for (int y = 0; y < height; ++y) {
      auto row = g.bitmap.row(y);
      for (std::size_t k = 0; k < row.size(); ++k) {
        row[k] = static_cast<std::uint8_t>(rows[static_cast<std::size_t>(y) * stride + k]);
      }
      // Dots right of the box are not part of the glyph.
      if (width % 8 != 0 && !row.empty()) {
        // Keeps the used high bits: a width of 5 shifts 0xFF by 3, and the low byte of that is
        // 0xF8.
        row.back() = static_cast<std::uint8_t>(row.back() & (0xFF << (8 - width % 8)));
      }
    }
    // The fixed 16 makes empty glyphs count too, so that a long run of them still moves the pace
    // on.
    pace.advance(bytes + 16);
  }
}

// Each glyph's code; -1 for one no code reaches (the first code wins for a glyph reached
// twice).
void readEncodings(Table t, std::vector<Glyph>& glyphs) {
  // The table is a grid with one row for each high byte and one column for each low byte, both
  // ranges inclusive; the indexes follow row by row.
  const auto [min2, max2, min1, max1] = t.record<EncodingsHead>([](const auto& h) {
    return std::array<int, 4>{h.min_byte2, h.max_byte2, h.min_byte1, h.max_byte1};
  });
  if (min2 < 0 || max2 > 255 || min2 > max2 || min1 < 0 || max1 > 255 || min1 > max1) {
    t.bad("its code ranges are out of order");
  }
  for (Glyph& g : glyphs) g.code = -1;
  for (int b1 = min1; b1 <= max1; ++b1) {
    for (int b2 = min2; b2 <= max2; ++b2) {
      // Read before anything is skipped: each code has its entry, and the cursor must pass it even
      // when it holds kNoGlyph.
      const std::uint16_t index = t.u16();
      if (index == kNoGlyph) continue;
      if (index >= glyphs.size()) t.bad("a code names a glyph the font lacks");
      // High byte 1 and low byte 0x41 make code 0x141.
      if (glyphs[index].code < 0) glyphs[index].code = b1 << 8 | b2;
    }
  }
}

// Names belong to glyphs by index, like the bitmaps, so the counts must agree. Each must start and
// end within the declared size of the strings.
void readGlyphNames(Table t, std::vector<Glyph>& glyphs) {
  const std::size_t n = t.count(t.u32(), 4);
  if (n != glyphs.size()) t.bad("its glyph count differs from the metrics'");
  std::vector<std::uint32_t> offsets(n);
  for (std::uint32_t& o : offsets) o = t.u32();
  const std::uint32_t size = t.u32();
  const std::string_view strings = t.rest();
  if (size > strings.size()) t.cut();
  for (std::size_t i = 0; i < n; ++i) {
    if (offsets[i] >= size) t.bad("a name lies outside its strings");
    const std::string_view s = strings.substr(offsets[i], size - offsets[i]);
    const std::size_t nul = s.find('\0');
    if (nul == std::string_view::npos) t.bad("a name has no end");
    glyphs[i].name = s.substr(0, nul);
  }
}

}  // namespace

bool looksLikePcf(std::string_view bytes) {
  return bytes.substr(0, kMagic.size()) == kMagic;
}

namespace {

constexpr std::size_t kTableKinds = 9;
constexpr std::array<std::string_view, kTableKinds> kNames = {
    "properties", "accelerators", "metrics",     "bitmaps",         "ink metrics",
    "encodings",  "widths",       "glyph names", "BDF accelerators"};

// Each table's bytes, by the bit of its type.
using Contents = std::array<std::optional<std::string_view>, kTableKinds>;

// `type` must have exactly one bit set, or the loop finds no match; readContents makes sure of it
// before calling. 256 gives 8, the last index of the tables.
std::size_t bitOf(std::uint32_t type) {
  std::size_t bit = 0;
  while ((1u << bit) != type) ++bit;
  return bit;
}

Contents readContents(std::string_view bytes) {
  if (!looksLikePcf(bytes)) fail("magic missing");
  if (!holdsLayout<PcfHeader>(bytes, 0)) fail("header cut short");
  const std::uint32_t count = layoutAt<PcfHeader>(bytes, 0).table_count;
  if (count == 0 || count > kMostTables) fail("table count out of range");
  if (bytes.size() < sizeof(PcfHeader) + sizeof(TocEntry) * static_cast<std::size_t>(count)) {
    fail("table of contents cut short");
  }
  Contents tables;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto entry = layoutAt<TocEntry>(
        bytes, sizeof(PcfHeader) + sizeof(TocEntry) * static_cast<std::size_t>(i));
    const std::uint32_t type = entry.type;
    std::uint32_t size = entry.size;
    const std::uint32_t offset = entry.offset;
    // Tested in this order so that the subtraction cannot wrap. The 4 bytes demanded are the
    // format word, which is read below without another check.
    if (offset > bytes.size() || bytes.size() - offset < 4 || size < 4) {
      fail("table " + std::to_string(i + 1) + " lies outside the file");
    }
    // X's own compiler gives the last table a size padded past the end of the file; what it
    // holds is still checked read by read.
    size = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes.size() - offset));
    // type & (type - 1) clears the lowest bit set, so anything left means more than one: 96 & 95
    // is 64 and is refused, 32 & 31 is 0. Together with the upper limit this keeps the index from
    // bitOf inside the arrays.
    if (type == 0 || (type & (type - 1)) != 0 || type > kBdfAccelerators) {
      fail("table " + std::to_string(i + 1) + " is of no known type");
    }
    const std::size_t bit = bitOf(type);
    if (tables[bit]) fail(std::string(kNames[bit]) + " table given twice");
    tables[bit] = bytes.substr(offset, size);
    // A table's own format word must be the one the contents list gives.
    if (layoutAt<LeU32>(bytes, offset) != entry.format) {
      fail(std::string(kNames[bit]) + " table's format differs from the contents'");
    }
  }
  return tables;
}

// Empty when the font has no such table; whether that matters is for the caller to decide.
std::optional<Table> tableOf(const Contents& tables, TableType type) {
  const std::size_t bit = bitOf(type);
  if (!tables[bit]) return std::nullopt;
  return Table(*tables[bit], kNames[bit]);
}

}  // namespace

GlyphSet readPcf(std::string_view bytes, StopCheck* check) {
  const Contents tables = readContents(bytes);
  auto table = [&](TableType type) { return tableOf(tables, type); };
  const auto metrics_table = table(kMetrics);
  const auto bitmaps_table = table(kBitmaps);
  if (!metrics_table || !bitmaps_table) fail("font without metrics or bitmaps");
  Pace pace(check);
  GlyphSet set;
  std::string registry, encoding;
  std::optional<int> ascent, descent;
  // Read ahead of the accelerators, which fill in only the heights that are still unset.
  if (const auto t = table(kProperties)) {
    applyProperties(readProperties(*t), set, registry, encoding, ascent, descent);
  }
  // The BDF accelerators are preferred; when they are present the plain ones are not even read.
  if (const auto t = table(kBdfAccelerators)) {
    readAccelerators(*t, ascent, descent);
  } else if (const auto t2 = table(kAccelerators)) {
    readAccelerators(*t2, ascent, descent);
  }
  const std::vector<Metrics> metrics = readMetrics(*metrics_table);
  set.glyphs.resize(metrics.size());
  readBitmaps(*bitmaps_table, metrics, set.glyphs, pace);
  if (const auto t = table(kEncodings)) {
    readEncodings(*t, set.glyphs);
  } else {
    fail("font without encodings");
  }
  if (const auto t = table(kGlyphNames)) readGlyphNames(*t, set.glyphs);
  // Follows the properties, since FONT among them is what sets set.name.
  namesFromXlfd(set.name, set.names);
  // Starting from 0, the fallback heights are never negative, whatever the glyphs' own boxes.
  int top = 0, bottom = 0;
  for (const Metrics& m : metrics) {
    top = std::max(top, m.ascent);
    bottom = std::max(bottom, m.descent);
  }
  set.ascent = ascent.value_or(top);
  set.descent = descent.value_or(bottom);
  // Comes last, once the glyphs have their codes. Registry and encoding are empty strings when the
  // properties gave none.
  readCharacters(set, registry, encoding);
  return set;
}

}  // namespace formats
