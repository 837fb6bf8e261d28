/*
 * Turns console font bytes into a GlyphSet and back. readPsf picks one of two header parsers,
 * which reduce both layouts to one Layout, then unpacks the bitmaps and lets readTable attach the
 * characters. The writers settle one cell for the whole font, then append header, bitmaps and
 * Unicode table in that order. A font by code goes through cellsByCode and yields 256 glyphs,
 * while writePsf2 hands a font by Unicode to writeRepertoire. Table entries carry no index: entry
 * n belongs to bitmap n, so neither reading nor writing may skip one.
 */
#include "formats/psf.h"

#include <algorithm>
#include <array>
#include <optional>

#include "formats/byte_layout.h"
#include "formats/character_set.h"
#include "formats/format_error.h"
#include "formats/input.h"
#include "pc/utf8.h"
#include "textio/forms.h"

namespace formats {
namespace {

constexpr Bytes<2> kPsf1Magic = {0x36, 0x04};
constexpr Bytes<4> kPsf2Magic = {0x72, 0xB5, 0x4A, 0x86};

// Both header structs are laid straight over the file's bytes, so the size checks below them stop
// the build if a field or padding changes the layout.
struct Psf1Header {
  Bytes<2> magic;
  U8 mode;
  U8 charsize;  // the glyphs' height, one byte a row
};
static_assert(sizeof(Psf1Header) == 4);

struct Psf2Header {
  Bytes<4> magic;
  LeU32 version, header_size, flags, length, charsize, height, width;
};
static_assert(sizeof(Psf2Header) == 32);

constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint8_t kPsf1HasSequences = 0x04;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2StartSequence = 0xFE;
constexpr int kCodes = 256;
// As many glyphs and dots as the reader takes.
constexpr std::size_t kPsf2MostGlyphs = 65536;
constexpr int kPsfLargestSide = 256;

std::uint8_t byteAt(std::string_view b, std::size_t i) {
  // Where char is signed, 0xFF would otherwise compare as -1 and match neither a magic byte nor a
  // separator.
  return static_cast<std::uint8_t>(b[i]);
}

template <std::size_t N>
bool hasMagic(std::string_view b, const std::array<std::uint8_t, N>& magic) {
  if (b.size() < N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (byteAt(b, i) != magic[i]) return false;
  }
  return true;
}

// What both headers come down to. Past this point the two versions differ only in how their tables
// are coded.
struct Layout {
  std::size_t glyphs = 0;
  int width = 0;
  int height = 0;
  std::size_t data = 0;  // where the glyphs start
  std::size_t charsize = 0;
  bool table = false;
};

Layout psf1Layout(std::string_view b) {
  if (!holdsLayout<Psf1Header>(b, 0)) throw FormatError("PSF1 header cut short");
  const auto h = layoutAt<Psf1Header>(b, 0);
  const std::uint8_t mode = h.mode;
  Layout l;
  l.glyphs = (mode & kPsf1Has512) ? 512 : 256;
  l.width = 8;
  // The height byte may be 0 here; readPsf refuses it once the layout is known.
  l.height = h.charsize;
  l.data = sizeof(Psf1Header);
  l.charsize = static_cast<std::size_t>(l.height);
  // Either bit announces a table, since readTable copes with sequences in both cases. Mode 0x03,
  // for example, means 512 glyphs with a table.
  l.table = (mode & (kPsf1HasTable | kPsf1HasSequences)) != 0;
  return l;
}

Layout psf2Layout(std::string_view b) {
  if (!holdsLayout<Psf2Header>(b, 0)) throw FormatError("PSF2 header cut short");
  const auto h = layoutAt<Psf2Header>(b, 0);
  Layout l;
  const std::uint32_t header = h.header_size;
  const std::uint32_t count = h.length;
  const std::uint32_t charsize = h.charsize;
  const std::uint32_t height = h.height;
  const std::uint32_t width = h.width;
  // A header longer than the known fields is accepted, because the glyphs start where it says it
  // ends.
  if (header < sizeof(Psf2Header) || header > b.size()) throw FormatError("PSF2 header size wrong");
  // These limits must come before the size check, whose 32-bit sums could otherwise wrap. Within
  // them a glyph takes at most 256 rows of 32 bytes, 8192 in all.
  if (width == 0 || width > kPsfLargestSide || height == 0 || height > kPsfLargestSide ||
      count == 0 || count > kPsf2MostGlyphs) {
    throw FormatError("PSF2 glyph size or count out of range");
  }
  if (charsize != height * ((width + 7) / 8)) throw FormatError("PSF2 glyph size inconsistent");
  l.glyphs = count;
  l.width = static_cast<int>(width);
  l.height = static_cast<int>(height);
  l.data = header;
  l.charsize = charsize;
  l.table = (h.flags & kPsf2HasTable) != 0;
  return l;
}

// The characters of each glyph; a sequence (a character with combining marks) is one glyph
// for several characters at once and no single code can show it, so it is passed over.
// Returns where the table ends.
std::size_t readTable(std::string_view b, std::size_t pos, bool psf2, std::vector<Glyph>& glyphs,
                      Pace& pace) {
  for (Glyph& g : glyphs) {
    const std::size_t entry = pos;
    bool in_sequence = false;
    for (;;) {
      // Only a separator ends an entry, so input that stops after a whole character is still an
      // error.
      if (pos >= b.size()) throw FormatError("PSF Unicode table cut short");
      if (psf2) {
        const std::uint8_t byte = byteAt(b, pos);
        // UTF-8 never uses 0xFF or 0xFE, so testing for both markers before decoding cannot
        // swallow a character.
        if (byte == kPsf2Separator) {
          ++pos;
          break;
        }
        if (byte == kPsf2StartSequence) {
          // The flag stays set until the separator, so everything after the first sequence marker
          // is left out. In PSF1 the entry 0041 FFFE 0041 0301 FFFF gives just U+0041.
          in_sequence = true;
          ++pos;
          continue;
        }
        // utf8At moves pos past the character. Characters inside a sequence are decoded too, both
        // to step over them and to refuse bad bytes there.
        const auto c = pc::utf8At(b, pos);
        if (!c) throw FormatError("PSF2 Unicode table holds a byte that is not UTF-8");
        if (!in_sequence) g.unicode.push_back(*c);
      } else {
        if (!holdsLayout<LeU16>(b, pos)) throw FormatError("PSF1 Unicode table cut short");
        const std::uint16_t v = layoutAt<LeU16>(b, pos);
        pos += sizeof(LeU16);
        if (v == kPsf1Separator) break;
        if (v == kPsf1StartSequence) {
          in_sequence = true;
        } else if (v >= 0xD800 && v <= 0xDFFF) {
          throw FormatError("PSF1 Unicode table holds a surrogate, which is no character");
        } else if (!in_sequence) {
          g.unicode.push_back(v);
        }
      }
    }
    // Progress is counted in table bytes, so a long entry weighs more than an empty one.
    pace.advance(pos - entry);
  }
  return pos;
}

// Glyph n of the file is code n; codes the font lacks are blank and claim no character.
struct Cells {
  // Null for a code without a glyph. The pointers lead into the GlyphSet, which must outlive the
  // Cells.
  std::array<const Glyph*, kCodes> glyph{};
  int clipped = 0;
};

Cells cellsByCode(const GlyphSet& set) {
  Cells cells;
  for (const Glyph& g : set.glyphs) {
    // The first glyph with a code keeps it; later duplicates and codes outside 0 to 255 are left
    // out.
    if (g.code >= 0 && g.code < kCodes && !cells.glyph[static_cast<std::size_t>(g.code)]) {
      cells.glyph[static_cast<std::size_t>(g.code)] = &g;
    }
  }
  return cells;
}

// The glyph bitmaps of every code in `cell`, row by row, each row padded to whole bytes.
void appendGlyphs(std::string& out, Cells& cells, const Box& cell) {
  const Bitmap blank(cell.width, cell.height);
  for (const Glyph* g : cells.glyph) {
    // A code without a glyph still takes a full blank bitmap, or every later glyph would move down
    // one code.
    Placed p{blank, false};
    if (g) p = inCell(*g, cell);
    if (p.clipped) ++cells.clipped;
    out.append(reinterpret_cast<const char*>(p.matrix.bytes().data()), p.matrix.bytes().size());
  }
}

}  // namespace

bool looksLikePsf(std::string_view bytes) {
  return hasMagic(bytes, kPsf1Magic) || hasMagic(bytes, kPsf2Magic);
}

GlyphSet readPsf(std::string_view b, StopCheck* check) {
  const bool psf2 = hasMagic(b, kPsf2Magic);
  if (!psf2 && !hasMagic(b, kPsf1Magic)) throw FormatError("not a PSF font (no magic)");
  const Layout l = psf2 ? psf2Layout(b) : psf1Layout(b);
  if (l.height == 0) throw FormatError("PSF glyphs of no height");
  const std::size_t end = l.data + l.glyphs * l.charsize;
  // Checked before the glyphs are allocated, so a header that claims too much costs no memory and
  // the reads below stay within the bytes.
  if (end > b.size()) throw FormatError("PSF glyphs cut short");
  GlyphSet set;
  // A height of 16 gives descent 4 and ascent 12, and each bitmap then sits at y_offset -4. The
  // ascent is what remains, so the two add up to the height whatever the rounding.
  set.descent = l.height / 4;
  set.ascent = l.height - set.descent;
  set.by_unicode = l.table;
  set.glyphs.resize(l.glyphs);
  Pace pace(check);
  for (std::size_t n = 0; n < l.glyphs; ++n) {
    pace.advance(l.charsize);
    Glyph& g = set.glyphs[n];
    g.code = static_cast<int>(n);
    g.bitmap = Bitmap(l.width, l.height);
    g.y_offset = -set.descent;
    g.advance = l.width;
    // Glyphs lie back to back. At 9 by 16 dots a row takes 2 bytes and a glyph 32, so after a
    // 32-byte header glyph 3 starts at byte 128.
    const std::size_t at = l.data + n * l.charsize;
    for (int y = 0; y < l.height; ++y) {
      auto row = g.bitmap.row(y);
      for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = byteAt(b, at + static_cast<std::size_t>(y) * row.size() + i);
      }
      // Bits right of the glyph's width are padding, not dots.
      if (l.width % 8 != 0) {
        // At width 12 the last byte holds 4 dots: 0xFF shifted left by 4 keeps the top four bits
        // and clears the rest.
        row.back() = static_cast<std::uint8_t>(row.back() & (0xFF << (8 - l.width % 8)));
      }
    }
  }
  const std::size_t table_end = l.table ? readTable(b, end, psf2, set.glyphs, pace) : end;
  // What follows the last glyph or the table is no part of a font: the file is something
  // else that begins like one.
  if (table_end != b.size()) {
    throw FormatError(
        "PSF file is " +
        textio::countText(static_cast<long long>(b.size() - table_end), "byte", "bytes") +
        " longer than its header and glyphs say");
  }
  return set;
}

namespace {

// Always announces a table, so the caller must follow the bitmaps with one entry for each of the
// `count` glyphs, empty ones included. A 9 by 16 cell gives a stride of 2 and a charsize of 32.
void appendPsf2Header(std::string& out, std::uint32_t count, const Box& cell) {
  const auto stride = static_cast<std::uint32_t>((cell.width + 7) / 8);
  appendLayout(out, Psf2Header{.magic = kPsf2Magic,
                               .version = 0,
                               .header_size = sizeof(Psf2Header),
                               .flags = kPsf2HasTable,
                               .length = count,
                               .charsize = stride * static_cast<std::uint32_t>(cell.height),
                               .height = cell.height,
                               .width = cell.width});
}

bool sameGlyph(const Glyph& a, const Glyph& b) {
  // Glyphs without a name never count as the same, however alike they are drawn.
  return !a.name.empty() && a.name == b.name && a.bitmap == b.bitmap && a.x_offset == b.x_offset &&
         a.y_offset == b.y_offset && a.advance == b.advance;
}

// Every glyph of a font by Unicode, in its order, with all the characters it shows. A run of
// glyphs of one name drawn alike is one glyph under several characters, as a BDF written here
// gives such a glyph (BDF has one character a glyph).
PsfOutput writeRepertoire(const GlyphSet& set, Box cell) {
  std::vector<std::pair<const Glyph*, std::vector<char32_t>>> glyphs;
  for (const Glyph& g : set.glyphs) {
    // Only the latest group is compared, so like glyphs further apart stay separate and the font's
    // order holds. Two neighbours named alike with the same drawing, one for U+0041 and one for
    // U+0391, become one glyph with both characters. A glyph without characters is never joined.
    if (!glyphs.empty() && !g.unicode.empty() && !glyphs.back().second.empty() &&
        sameGlyph(*glyphs.back().first, g)) {
      auto& chars = glyphs.back().second;
      chars.insert(chars.end(), g.unicode.begin(), g.unicode.end());
      continue;
    }
    glyphs.emplace_back(&g, g.unicode);
  }
  PsfOutput out;
  // The limit applies after runs are joined: 65,540 groups write 65,536 glyphs and report 4 as
  // dropped.
  const std::size_t count = std::min(glyphs.size(), kPsf2MostGlyphs);
  out.dropped = static_cast<int>(glyphs.size() - count);
  out.glyphs = static_cast<int>(count);
  appendPsf2Header(out.bytes, static_cast<std::uint32_t>(count), cell);
  for (std::size_t i = 0; i < count; ++i) {
    const Placed p = inCell(*glyphs[i].first, cell);
    if (p.clipped) ++out.clipped;
    out.bytes.append(reinterpret_cast<const char*>(p.matrix.bytes().data()),
                     p.matrix.bytes().size());
  }
  // A second pass, because the table follows all the bitmaps. It must use the same count and order
  // as the first.
  for (std::size_t i = 0; i < count; ++i) {
    for (char32_t c : glyphs[i].second) pc::appendUtf8(out.bytes, c);
    out.bytes += static_cast<char>(kPsf2Separator);
  }
  return out;
}

}  // namespace

Box psf2Cell(const GlyphSet& set) {
  Box cell = set.cell();
  // The lower bound keeps an empty font's cell readable, as psf2Layout refuses a side of 0. Dots
  // beyond the upper bound are counted as clipped when the glyphs are placed.
  cell.width = std::clamp(cell.width, 1, kPsfLargestSide);
  cell.height = std::clamp(cell.height, 1, kPsfLargestSide);
  return cell;
}

std::uint64_t psf2Size(const GlyphSet& set) {
  const Box cell = psf2Cell(set);
  const std::uint64_t glyphs = std::min(set.glyphs.size(), kPsf2MostGlyphs);
  return sizeof(Psf2Header) + glyphs * static_cast<std::uint64_t>((cell.width + 7) / 8) *
                                  static_cast<std::uint64_t>(cell.height);
}

PsfOutput writePsf2(const GlyphSet& set, const CodePage& page) {
  const Box cell = psf2Cell(set);
  if (set.by_unicode) return writeRepertoire(set, cell);
  Cells cells = cellsByCode(set);
  PsfOutput out;
  appendPsf2Header(out.bytes, kCodes, cell);
  appendGlyphs(out.bytes, cells, cell);
  for (int code = 0; code < kCodes; ++code) {
    // A blank code claims no character but still gets its separator, which keeps the later entries
    // in step with their glyphs.
    if (cells.glyph[static_cast<std::size_t>(code)])
      pc::appendUtf8(out.bytes, page.toUnicode(code));
    out.bytes += static_cast<char>(kPsf2Separator);
  }
  out.clipped = cells.clipped;
  return out;
}

PsfOutput writePsf1(const GlyphSet& set, const CodePage& page) {
  Box cell = set.cell();
  cell.width = 8;
  // The header keeps the height in one byte, so 255 is the most it can say. At 8 dots wide a row
  // is one byte, which makes height and glyph size the same number.
  cell.height = std::clamp(cell.height, 1, 255);
  Cells cells = cellsByCode(set);
  PsfOutput out;
  // Leaving the 512-glyph bit unset promises 256 glyphs, the number appendGlyphs writes.
  appendLayout(out.bytes,
               Psf1Header{.magic = kPsf1Magic, .mode = kPsf1HasTable, .charsize = cell.height});
  appendGlyphs(out.bytes, cells, cell);
  for (int code = 0; code < kCodes; ++code) {
    const char32_t c = page.toUnicode(code);
    // The old table holds only the first 65,534 characters.
    if (cells.glyph[static_cast<std::size_t>(code)] && c < kPsf1StartSequence) {
      appendLayout(out.bytes, LeU16{c});
    }
    appendLayout(out.bytes, LeU16{kPsf1Separator});
  }
  out.clipped = cells.clipped;
  return out;
}

}  // namespace formats
