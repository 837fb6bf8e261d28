/*
 * Draws a font as a grey PNG picture of sixteen by sixteen cells, one for each code from 0 to 255,
 * and reads such a picture back after it may have been edited. The picture holds the dots, and a
 * text chunk in it holds what dots cannot show: the cell's box, the font's metrics and name, and
 * each glyph's advance and box. Reading goes through pngProblem, which walks the chunks, then
 * decodeRows, which has libpng fill a Pixels, then the text line by line, with `cut` lifting each
 * listed glyph out of its cell. The cell line must come before the glyph lines, as sheetText
 * writes it. Codes the text does not list are searched for dots at the end.
 */
#include "formats/png_sheet.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "formats/format_error.h"
#include "formats/limits.h"
#include "formats/png_writer.h"

namespace formats {
namespace {

constexpr int kCellsAcross = 16;
constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kPaper = 255;
// This and kAbsent are lighter than kInkBelow, so the reader takes neither the lines nor an
// untouched empty cell for dots.
constexpr std::uint8_t kGrid = 160;
constexpr std::uint8_t kAbsent = 224;
constexpr std::uint8_t kInkBelow = 128;  // a pixel darker than this is a dot
constexpr char kKey[] = "glyphcraft-font";
constexpr std::string_view kFirstLine = "glyphcraft-sheet 1";
constexpr std::array<std::uint8_t, 8> kPngMagic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Cells of at most 256 dots a side, as PSF allows.
constexpr int kMaxCell = 256;
// Sixteen cells of 256 dots, each with a line beside it, and the closing line: 16 * 257 + 1 =
// 4113.
constexpr png_uint_32 kMaxSide = kCellsAcross * (kMaxCell + 1) + 1;

// The picture as grey values, row by row, and the sheet's text.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
  // These point into `grey`, which must not be resized once they are set.
  std::vector<std::uint8_t*> rows;  // into grey, for libpng
  std::string text;
  // Makes no check of its own: x and y must lie inside the picture. readPngSheet matches the
  // picture's size to its cells before a glyph is cut.
  std::uint8_t at(int x, int y) const {
    return grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

struct Reader {
  std::string_view bytes;
  std::size_t pos = 0;
};
void readFromView(png_structp png, png_bytep data, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // pos never passes the end, so the subtraction cannot wrap. png_error does not return, so the
  // copy is reached only when the bytes are there.
  if (length > r->bytes.size() - r->pos) png_error(png, "the PNG ends early");
  std::memcpy(data, r->bytes.data() + r->pos, length);
  r->pos += length;
}

// libpng's messages are not for the user: a failure becomes the FormatError of the caller.
void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// The text array belongs to libpng and goes with its info struct, hence the copy. When the key
// occurs more than once the last text holds.
void takeText(png_structp png, png_infop info, Pixels* p) {
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(texts[i].key, kKey) == 0) p->text.assign(texts[i].text, texts[i].text_length);
  }
}

// The sheet's text and a few other chunks are all a sheet has: a chunk may not claim more.
constexpr png_alloc_size_t kLargestChunk = 1u << 20;
constexpr png_uint_32 kMostAncillaryChunks = 64;

// False when the picture cannot be read (`why` may say why) or a stop was asked for
// (`stopped`).
bool decodeRows(Reader* r, Pixels* p, std::string* why, StopCheck* check, bool* stopped) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  // Any libpng error in the calls below lands here a second time, with setjmp returning non-zero.
  // The three pointers are not changed in between, so they still hold their values and can be
  // freed.
  if (info == nullptr || end == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  png_set_read_fn(png, r, readFromView);
  // Set before the header is read, so that oversized pictures are refused before memory is taken
  // for their rows.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kLargestChunk);
  png_set_chunk_cache_max(png, kMostAncillaryChunks);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    why->assign("the picture is too large for a sheet");
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  // Whatever the picture's colour type, read it as 8-bit grey without alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  // One pass for a plain picture, seven for an interlaced one. It has to be asked for before
  // png_read_update_info, which settles the row format.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows below are spaced `width` bytes apart and libpng writes a full row into each, so a row
  // of any other length would run into its neighbour or leave gaps.
  if (png_get_rowbytes(png, info) != width) {
    why->assign("the picture's pixels cannot be read as grey");
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  p->width = static_cast<int>(width);
  p->height = static_cast<int>(height);
  p->grey.resize(static_cast<std::size_t>(width) * height);
  p->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) p->rows[y] = p->grey.data() + y * width;
  // Row by row, so that a stop asked for is seen; an interlaced picture takes a pass each.
  Pace pace(check);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      // Each pass of an interlaced picture fills in more of the same rows, so every pass must be
      // given the same buffers.
      png_read_row(png, p->rows[y], nullptr);
      bool stop = false;
      try {
        pace.advance(width);
      } catch (const Stopped&) {
        stop = true;
      }
      if (stop) {
        *stopped = true;
        png_destroy_read_struct(&png, &info, &end);
        return false;
      }
    }
  }
  // Chunks that come after the picture data go into `end`, so text may be found in either struct.
  png_read_end(png, end);
  takeText(png, info, p);
  takeText(png, end, p);
  png_destroy_read_struct(&png, &info, &end);
  return true;
}

// The extra dot is the grid line between cells. Cells 8 wide start 9 apart, so code 17, in column
// 1, begins at x = 1 + 9 = 10.
int pitch(const Box& cell) {
  return cell.width + 1;
}
int rowPitch(const Box& cell) {
  return cell.height + 1;
}

std::string sheetText(const GlyphSet& set, const Box& cell) {
  auto n = [](int v) { return std::to_string(v); };
  std::string t = std::string(kFirstLine) + "\n";
  t += "cell " + n(cell.width) + " " + n(cell.height) + " " + n(cell.x) + " " + n(cell.y) + "\n";
  t += "metrics " + n(set.ascent) + " " + n(set.descent) + "\n";
  t += "name " + set.name + "\n";
  for (const Glyph& g : set.glyphs) {
    // The picture has no cell for other codes, so they get no line either.
    if (g.code < 0 || g.code > 255) continue;
    t += "glyph " + n(g.code) + " " + n(g.advance) + " " + n(g.x_offset) + " " + n(g.y_offset) +
         " " + n(g.bitmap.width()) + " " + n(g.bitmap.height()) + "\n";
  }
  return t;
}

}  // namespace

bool looksLikePng(std::string_view bytes) {
  if (bytes.size() < kPngMagic.size()) return false;
  for (std::size_t i = 0; i < kPngMagic.size(); ++i) {
    if (static_cast<std::uint8_t>(bytes[i]) != kPngMagic[i]) return false;
  }
  return true;
}

std::string writePngSheet(const GlyphSet& set) {
  Box cell = set.cell();
  // A font with no dots still gets a cell of one dot, the least the reader accepts.
  cell.width = std::max(cell.width, 1);
  cell.height = std::max(cell.height, 1);
  if (cell.width > kMaxCell || cell.height > kMaxCell) {
    throw FormatError("the font's cell is too large for a sheet");
  }
  Pixels p;
  p.width = kCellsAcross * pitch(cell) + 1;
  p.height = kCellsAcross * rowPitch(cell) + 1;
  // Everything starts as grid; what the cells do not paint over remains as the lines.
  p.grey.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), kGrid);
  std::array<const Glyph*, 256> by_code{};
  for (const Glyph& g : set.glyphs) {
    // The first glyph with a code is the one drawn. sheetText may list a later one too, but the
    // reader also keeps the first, so dots and numbers stay matched.
    if (g.code >= 0 && g.code < 256 && !by_code[static_cast<std::size_t>(g.code)]) {
      by_code[static_cast<std::size_t>(g.code)] = &g;
    }
  }
  for (int code = 0; code < 256; ++code) {
    const Glyph* g = by_code[static_cast<std::size_t>(code)];
    const int left = 1 + (code % kCellsAcross) * pitch(cell);
    const int top = 1 + (code / kCellsAcross) * rowPitch(cell);
    const Bitmap dots = g ? inCell(*g, cell).matrix : Bitmap(cell.width, cell.height);
    for (int y = 0; y < cell.height; ++y) {
      for (int x = 0; x < cell.width; ++x) {
        std::uint8_t v = !g ? kAbsent : dots.dot(x, y) ? kInk : kPaper;
        p.grey[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(p.width) +
               static_cast<std::size_t>(left + x)] = v;
      }
    }
  }
  p.text = sheetText(set, cell);
  std::string out;
  // The picture points into p.grey, so `p` must stay unchanged until appendPng is done.
  const PngPicture picture{p.width, p.height, 8, p.grey.data(), static_cast<std::size_t>(p.width)};
  PngOptions options;
  options.text_key = kKey;
  options.text = p.text;
  if (!appendPng(picture, options, out)) throw FormatError("libpng cannot write the sheet");
  return out;
}

namespace {

// The words of one line of the sheet's text, as numbers after the first.
struct TextLine {
  std::string_view key;
  std::vector<int> numbers;
  std::string_view rest;
};

// The numbers stop at the first word that is not wholly one: "metrics 12 x 4" gives just 12. The
// caller then finds the wrong count and passes over the line. Key and rest are views into the
// line.
TextLine parseLine(std::string_view line) {
  TextLine t;
  const std::size_t blank = line.find(' ');
  t.key = line.substr(0, blank);
  if (blank == std::string_view::npos) return t;
  t.rest = line.substr(blank + 1);
  std::string_view r = t.rest;
  while (!r.empty()) {
    const std::size_t b = r.find(' ');
    const std::string_view w = r.substr(0, b);
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Refuses numbers too large for an int, words such as "12a", and the empty word between two
    // blanks.
    if (ec != std::errc() || end != w.data() + w.size()) break;
    t.numbers.push_back(v);
    if (b == std::string_view::npos) break;
    r.remove_prefix(b + 1);
  }
  return t;
}

// The glyph's box in cell coordinates (x right, y down from the cell's top).
struct CellRect {
  int left, top, right, bottom;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
};

CellRect inkOf(const Pixels& p, int x0, int y0, const Box& cell) {
  // Starts inside out, so a cell without dots comes back as empty. In a cell of 8 by 16 it is {8,
  // 16, 0, 0}, and a single dot at (3, 5) makes it {3, 5, 4, 6}.
  CellRect r{cell.width, cell.height, 0, 0};
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      if (p.at(x0 + x, y0 + y) >= kInkBelow) continue;
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x + 1);
      r.top = std::min(r.top, y);
      r.bottom = std::max(r.bottom, y + 1);
    }
  }
  return r;
}

// Lifts one glyph out of its cell. The listed box is kept, blank margins included, and grows only
// where dots were drawn outside it: {1, 2, 5, 10} with a new dot at (6, 1) becomes {1, 1, 7, 10}.
// An empty box gives way to the dots' own, or stays where it is when there are none.
Glyph cut(const Pixels& p, const Box& cell, int code, int advance, CellRect box) {
  const int x0 = 1 + (code % kCellsAcross) * pitch(cell);
  const int y0 = 1 + (code / kCellsAcross) * rowPitch(cell);
  const CellRect ink = inkOf(p, x0, y0, cell);
  if (!ink.empty()) {
    if (box.empty()) {
      box = ink;
    } else {
      box = {std::min(box.left, ink.left), std::min(box.top, ink.top),
             std::max(box.right, ink.right), std::max(box.bottom, ink.bottom)};
    }
  }
  Glyph g;
  g.code = code;
  g.advance = advance;
  g.bitmap = Bitmap(std::max(0, box.right - box.left), std::max(0, box.bottom - box.top));
  g.x_offset = cell.x + box.left;
  // Turns the box's bottom, counted down from the cell's top, into a height above the baseline:
  // with cell.y -3, height 16 and bottom 13 it is 0. listedBox does the reverse, so both must
  // change together.
  g.y_offset = cell.y + cell.height - box.bottom;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      const int cx = box.left + x;
      const int cy = box.top + y;
      if (cx >= 0 && cy >= 0 && cx < cell.width && cy < cell.height &&
          p.at(x0 + cx, y0 + cy) < kInkBelow) {
        g.bitmap.set(x, y);
      }
    }
  }
  return g;
}

// The box a glyph line gives ("glyph CODE ADVANCE X Y WIDTH HEIGHT"), in the cell's
// coordinates. A glyph with dots lies within its cell, as the sheet's writer draws it; one
// without may stand anywhere a glyph may.
CellRect listedBox(const Box& cell, const std::vector<int>& v) {
  const std::string what = "the sheet's glyph " + std::to_string(v[0]);
  if (!withinGlyph(v[1]) || !withinGlyph(v[2]) || !withinGlyph(v[3]) || v[4] < 0 || v[5] < 0 ||
      v[4] > kMaxCell || v[5] > kMaxCell) {
    throw FormatError(what + " is out of range");
  }
  const int left = v[2] - cell.x;
  const int bottom = cell.y + cell.height - v[3];
  const CellRect box{left, bottom - v[5], left + v[4], bottom};
  if (!box.empty() &&
      (box.left < 0 || box.top < 0 || box.right > cell.width || box.bottom > cell.height)) {
    throw FormatError(what + " lies outside its cell");
  }
  return box;
}

}  // namespace

namespace {

// Most significant byte first, as PNG stores its numbers. The caller makes sure that four bytes
// follow i. Without the cast, a byte above 0x7F could be sign-extended over the others.
std::uint32_t be32(std::string_view b, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(b[i + k]);
  return v;
}

}  // namespace

// Walks the chunks from the signature to IEND and returns the first fault in words, or an empty
// string. Each turn moves on by at least 12 bytes, so the loop ends.
std::string pngProblem(std::string_view bytes) {
  if (!looksLikePng(bytes)) return "not a PNG picture (no signature)";
  std::size_t pos = kPngMagic.size();
  bool first = true;
  for (;;) {
    // Length, type and check sum take 4 bytes each, so no chunk is shorter than 12. Having them
    // also makes the subtraction in the next test safe from wrapping.
    if (bytes.size() - pos < 12) return "PNG chunk cut short";
    const std::uint32_t length = be32(bytes, pos);
    const std::string_view type = bytes.substr(pos + 4, 4);
    if (length > 0x7FFFFFFFu || length > bytes.size() - pos - 12) {
      return "PNG chunk " + std::string(type) + " claims more bytes than the file has";
    }
    for (char c : type) {
      if (!std::isalpha(static_cast<unsigned char>(c))) return "PNG chunk of no valid type";
    }
    if (first && type != "IHDR") return "PNG does not begin with IHDR";
    first = false;
    const std::uint32_t want = be32(bytes, pos + 8 + length);
    // The check sum covers type and data but not the length, so it starts 4 bytes in and runs for
    // length + 4.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + pos + 4), length + 4));
    if (crc != want) return "PNG chunk " + std::string(type) + " fails its check sum";
    pos += 12 + length;
    if (type == "IEND") {
      return pos == bytes.size() ? std::string() : "bytes after the PNG's IEND";
    }
  }
}

GlyphSet readPngSheet(std::string_view bytes, StopCheck* check) {
  // Done before libpng sees the bytes, because its own messages are dropped and could not tell the
  // user which chunk is at fault.
  if (const std::string problem = pngProblem(bytes); !problem.empty()) throw FormatError(problem);
  Reader r{bytes, 0};
  Pixels p;
  std::string why;
  bool stopped = false;
  if (!decodeRows(&r, &p, &why, check, &stopped)) {
    if (stopped) throw Stopped();
    throw FormatError(why.empty() ? "the PNG picture is damaged" : why);
  }
  // rfind from position 0 tests only the beginning. A picture without the sheet's text has an
  // empty one and is refused here as well.
  if (p.text.rfind(kFirstLine, 0) != 0) {
    throw FormatError("the PNG picture is not a sheet written by glyphcraft convert");
  }
  GlyphSet set;
  std::optional<Box> cell;
  std::array<bool, 256> listed{};
  std::size_t pos = 0;
  while (pos < p.text.size()) {
    std::size_t end = p.text.find('\n', pos);
    if (end == std::string::npos) end = p.text.size();
    const TextLine t = parseLine(std::string_view(p.text).substr(pos, end - pos));
    pos = end + 1;
    if (t.key == "cell" && t.numbers.size() == 4) {
      cell = Box{t.numbers[2], t.numbers[3], t.numbers[0], t.numbers[1]};
      // The picture must be exactly as large as its cells require: 145 by 273 for cells of 8 by
      // 16. The unchecked reads in `cut` rely on this.
      if (cell->width < 1 || cell->height < 1 || cell->width > kMaxCell ||
          cell->height > kMaxCell || p.width != kCellsAcross * pitch(*cell) + 1 ||
          p.height != kCellsAcross * rowPitch(*cell) + 1) {
        throw FormatError("the sheet's size does not match its cells");
      }
      if (!withinGlyph(cell->x) || !withinGlyph(cell->y)) {
        throw FormatError("the sheet's cell lies further from the origin than a glyph may");
      }
    } else if (t.key == "metrics" && t.numbers.size() == 2) {
      if (!withinGlyph(t.numbers[0]) || !withinGlyph(t.numbers[1])) {
        throw FormatError("the sheet's ascent or descent is out of range");
      }
      set.ascent = t.numbers[0];
      set.descent = t.numbers[1];
    } else if (t.key == "name") {
      // The whole remainder of the line, so names with blanks in them survive.
      set.name = t.rest;
    } else if (t.key == "glyph" && t.numbers.size() == 6 && cell) {
      const auto& v = t.numbers;
      // Codes without a cell and repeated codes are skipped; the first line for a code counts.
      if (v[0] < 0 || v[0] > 255 || listed[static_cast<std::size_t>(v[0])]) continue;
      // Marked even when the cell is blank, so that a glyph without dots, such as a space, keeps
      // its listed advance and is not looked at again below.
      listed[static_cast<std::size_t>(v[0])] = true;
      set.glyphs.push_back(cut(p, *cell, v[0], v[1], listedBox(*cell, v)));
    }
  }
  if (!cell) throw FormatError("the sheet's text gives no cell size");
  // A cell drawn in where the font had no glyph becomes one, as wide as the cell.
  for (int code = 0; code < 256; ++code) {
    if (listed[static_cast<std::size_t>(code)]) continue;
    // The empty box makes `cut` take the dots' own bounds. A cell without any yields a blank
    // bitmap and no glyph. Glyphs found here follow the listed ones, so the set need not be in
    // code order.
    Glyph g = cut(p, *cell, code, cell->width, CellRect{0, 0, 0, 0});
    if (!g.bitmap.blank()) set.glyphs.push_back(std::move(g));
  }
  return set;
}

}  // namespace formats
