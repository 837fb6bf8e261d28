#include "formats/outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/character_set.h"
#include "formats/fit.h"
#include "formats/format_error.h"
#include "formats/limits.h"
#include "pc/host/shared_library.h"
#include "pc/utf8.h"

namespace formats {
namespace {

// The functions of FreeType the readers use, by their own names.
// clang-format off
#define GLYPHCRAFT_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) \
  X(FT_Done_FreeType) \
  X(FT_Get_Char_Index) \
  X(FT_Get_First_Char) \
  X(FT_Get_Next_Char) \
  X(FT_Get_Sfnt_Name) \
  X(FT_Get_Sfnt_Name_Count) \
  X(FT_Init_FreeType) \
  X(FT_Load_Glyph) \
  X(FT_New_Memory_Face) \
  X(FT_Render_Glyph) \
  X(FT_Set_Pixel_Sizes)
// clang-format on

struct FreeType {
  GLYPHCRAFT_LIBRARY_TABLE(GLYPHCRAFT_FREETYPE_FUNCTIONS)
};

// FreeType from `soname`, loaded by the first font read; null with `why` when it cannot be.
const FreeType* loadFreeType(const std::string& soname, std::string& why) {
  std::string said;
  const FreeType* ft = pc::sharedLibrary<FreeType>(soname, &said);
  if (ft == nullptr) why = pc::notInstalled("FreeType", said, "libfreetype6");
  return ft;
}

struct LibraryDone {
  const FreeType* ft;
  void operator()(FT_Library l) const { ft->FT_Done_FreeType(l); }
};
struct FaceDone {
  const FreeType* ft;
  void operator()(FT_Face f) const { ft->FT_Done_Face(f); }
};

// bitmap_top is the height of the top row's upper edge above the baseline, so taking the rows from
// it gives the bottom edge: a top of 9 with 12 rows makes y_offset -3.
Glyph fromSlot(FT_GlyphSlot slot) {
  const FT_Bitmap& bm = slot->bitmap;
  const bool grey = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
  // A glyph without rows, such as a space, passes whatever its pixel mode says.
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO && !grey && bm.rows != 0) {
    throw FormatError("FreeType gave a glyph in a pixel mode this program does not read");
  }
  Glyph g;
  g.bitmap = Bitmap(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  for (int y = 0; y < g.bitmap.height(); ++y) {
    // FreeType may pad its rows, so each one is found by pitch and not by the width.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    if (grey) {
      // An embedded grey strike: a dot where it is at least half dark.
      for (int x = 0; x < g.bitmap.width(); ++x) g.bitmap.set(x, y, src[x] >= 128);
      continue;
    }
    // Here both sides pack eight dots to a byte with the leftmost in the high bit, so whole bytes
    // can be copied.
    auto row = g.bitmap.row(y);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = src[i];
  }
  g.x_offset = slot->bitmap_left;
  g.y_offset = slot->bitmap_top - static_cast<int>(bm.rows);
  // The advance is in 64ths of a pixel; adding 32 before the shift rounds it: 600 (9.375 pixels)
  // gives 9, and 608 (9.5) gives 10.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  return g;
}

// Either name may be null in the face. A style of Regular is left out, while Bold is added after a
// blank.
std::string faceName(FT_Face face) {
  std::string name = face->family_name ? face->family_name : "";
  if (face->style_name && std::string_view(face->style_name) != "Regular") {
    name += std::string(" ") + face->style_name;
  }
  return name;
}

}  // namespace

std::string outlineProblem(std::string_view bytes, const std::string& freetype) {
  std::string why;
  const FreeType* ft = loadFreeType(freetype, why);
  if (ft == nullptr) return why;
  FT_Library library = nullptr;
  if (ft->FT_Init_FreeType(&library) != 0) return "FreeType cannot start";
  FT_Face face = nullptr;
  const bool opens = ft->FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                            static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
  if (opens) ft->FT_Done_Face(face);
  ft->FT_Done_FreeType(library);
  return opens ? std::string() : "FreeType cannot read the font";
}

bool looksLikeOutline(std::string_view b) {
  // substr clips to the bytes there are, so shorter input matches no tag instead of failing.
  const std::string_view tag = b.substr(0, 4);
  return tag == std::string_view("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" ||
         tag == "ttcf";
}

namespace {

// A face of the font and the library it belongs to, released together (the face first).
struct OpenFace {
  explicit OpenFace(const FreeType& functions)
      : ft(&functions), library(nullptr, {ft}), face(nullptr, {ft}) {}

  const FreeType* ft;
  // The order of these two matters: members are destroyed last to first, so the face goes while
  // its library still exists. Swapped, the library would free the face and FaceDone would then
  // free it again.
  std::unique_ptr<FT_LibraryRec_, LibraryDone> library;
  std::unique_ptr<FT_FaceRec_, FaceDone> face;
  bool scalable = false;
};

OpenFace openFace(std::string_view bytes, const std::string& freetype) {
  std::string why;
  const FreeType* ft = loadFreeType(freetype, why);
  if (ft == nullptr) throw FormatError(why);
  OpenFace open(*ft);
  FT_Library raw_library = nullptr;
  if (ft->FT_Init_FreeType(&raw_library) != 0) throw FormatError("FreeType cannot start");
  open.library.reset(raw_library);
  FT_Face raw_face = nullptr;
  if (ft->FT_New_Memory_Face(open.library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                             static_cast<FT_Long>(bytes.size()), 0, &raw_face) != 0) {
    throw FormatError("FreeType cannot read the font");
  }
  open.face.reset(raw_face);
  open.scalable = (raw_face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
  if (!open.scalable && raw_face->num_fixed_sizes == 0)
    throw FormatError("the font has neither outlines nor bitmaps");
  return open;
}

// Whether the outline is drawn on columns other than its rows: a bitmap font's strikes are
// drawn as they are.
bool stretched(const OpenFace& open, const PixelGrid& grid) {
  return open.scalable && !grid.square();
}

// `size_px` rows to the em, and on a grid of other columns as many columns as the em spans.
bool setSize(const OpenFace& open, int size_px, const PixelGrid& grid) {
  FT_UInt across = 0;
  if (stretched(open, grid)) {
    across = static_cast<FT_UInt>(
        std::max(1L, std::lround(static_cast<double>(size_px) * grid.across / grid.down)));
  }
  return open.ft->FT_Set_Pixel_Sizes(open.face.get(), across, static_cast<FT_UInt>(size_px)) == 0;
}

// The font's own hinting for FreeType's ordinary target; on a printer's grid, for black and
// white, whose hints put each stem on whole columns.
FT_Int32 loadFlags(const OpenFace& open, bool hinting, const PixelGrid& grid) {
  if (!hinting) return FT_LOAD_NO_HINTING;
  return stretched(open, grid) ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
}

// How far the face's letters and digits reach above the baseline and below it at `size_px`,
// drawn as renderOutline draws them and measured as the editors' fitting measures them: what
// has to fit a matrix for text to keep every dot. The face's own ascent and descent for a face
// without them; nothing when it has no such size.
std::optional<std::pair<int, int>> extentAt(const OpenFace& open, int size_px,
                                            const PixelGrid& grid) {
  FT_Face face = open.face.get();
  const FreeType& ft = *open.ft;
  if (!setSize(open, size_px, grid)) return std::nullopt;
  GlyphSet letters;
  for (const std::string_view run : {"09", "AZ", "az"}) {
    for (char c = run[0]; c <= run[1]; ++c) {
      const FT_UInt index = ft.FT_Get_Char_Index(face, static_cast<unsigned char>(c));
      if (index == 0 || ft.FT_Load_Glyph(face, index, loadFlags(open, true, grid)) != 0 ||
          ft.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        continue;
      }
      Glyph g = fromSlot(face->glyph);
      g.code = c;
      letters.glyphs.push_back(std::move(g));
    }
  }
  if (const std::optional<LetterInk> ink = letterInk(letters)) {
    return std::pair(ink->top, ink->depth);
  }
  return std::pair(static_cast<int>(face->size->metrics.ascender >> 6),
                   static_cast<int>(-(face->size->metrics.descender >> 6)));
}

// The strikes' sizes as a size is asked for: pixels to the em, which a strike's height (its
// line, often taller) is not.
std::vector<int> strikeSizes(FT_Face face) {
  std::vector<int> sizes;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    sizes.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6));
  }
  return sizes;
}

}  // namespace

std::vector<int> strikeSizes(std::string_view bytes, const std::string& freetype) {
  const OpenFace open = openFace(bytes, freetype);
  return open.scalable ? std::vector<int>() : strikeSizes(open.face.get());
}

int fittingSize(std::string_view bytes, int ascent, int descent, const std::string& freetype,
                const PixelGrid& grid) {
  const OpenFace open = openFace(bytes, freetype);
  FT_Face face = open.face.get();
  std::vector<int> sizes;
  if (open.scalable) {
    // At twice the rows to the em, any font's letters and digits span more than the rows.
    for (int s = std::min(1024, 2 * (ascent + descent) + 2); s >= 1; --s) sizes.push_back(s);
  } else {
    sizes = strikeSizes(face);
    std::sort(sizes.rbegin(), sizes.rend());
  }
  for (int s : sizes) {
    const auto extent = extentAt(open, s, grid);
    if (extent && extent->first <= ascent && extent->second <= descent) return s;
  }
  return sizes.empty() ? 1 : sizes.back();
}

namespace {

// A name of the font's name table in the Windows platform's Unicode (UTF-16, big-endian), as
// UTF-8; empty when the font has none.
std::string sfntName(const FreeType& ft, FT_Face face, FT_UShort id) {
  const FT_UInt count = ft.FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n{};
    if (ft.FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != id || n.platform_id != 3 ||
        (n.encoding_id != 1 && n.encoding_id != 10)) {
      continue;
    }
    std::string out;
    for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
      char32_t c = static_cast<char32_t>(n.string[k] << 8 | n.string[k + 1]);
      if (c >= 0xD800 && c <= 0xDBFF && k + 3 < n.string_len) {
        const char32_t low = static_cast<char32_t>(n.string[k + 2] << 8 | n.string[k + 3]);
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        k += 2;
      }
      pc::appendUtf8(out, c);
    }
    return out;
  }
  return {};
}

// The face opened at `size_px`, its names and height in `out.set`.
OpenFace openAt(std::string_view bytes, int size_px, const std::string& freetype, Rendered& out,
                const PixelGrid& grid = {}) {
  if (size_px < 1 || size_px > 1024) throw FormatError("the size must be 1 to 1024 pixels");
  OpenFace open = openFace(bytes, freetype);
  const FreeType& ft = *open.ft;
  FT_Face face = open.face.get();
  if (!setSize(open, size_px, grid)) {
    if (open.scalable) {
      throw FormatError("the font cannot be drawn at " + std::to_string(size_px) + " pixels");
    }
    std::string sizes;
    for (int s : strikeSizes(face)) sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
    throw FormatError("the bitmap font has no strike of " + std::to_string(size_px) +
                      " pixels; it has " + sizes + " (give --size)");
  }
  out.bitmap_only = !open.scalable;
  out.set.name = faceName(face);
  FontNames& names = out.set.names;
  names.family = face->family_name ? face->family_name : "";
  const std::string_view style = face->style_name ? face->style_name : "";
  names.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? "Bold" : "Medium";
  names.slant = (face->style_flags & FT_STYLE_FLAG_ITALIC)
                    ? (style.find("Oblique") != std::string_view::npos ? "O" : "I")
                    : "R";
  names.copyright = sfntName(ft, face, TT_NAME_ID_COPYRIGHT);
  names.notice = sfntName(ft, face, TT_NAME_ID_LICENSE);
  names.pixel_size = size_px;
  if (stretched(open, grid)) {
    names.resolution_x = grid.across;
    names.resolution_y = grid.down;
  }
  // A face may say a line far taller than its glyphs; the font's height is bounded as every
  // reader bounds it.
  auto bounded = [](FT_Pos v) {
    return static_cast<int>(std::clamp<FT_Pos>(v, -kLargestGlyph, kLargestGlyph));
  };
  out.set.ascent = bounded(face->size->metrics.ascender >> 6);
  out.set.descent = bounded(-(face->size->metrics.descender >> 6));
  return open;
}

// The glyph of `index` drawn as renderOutline draws it; `what` names it in messages.
Glyph drawGlyph(const OpenFace& open, FT_UInt index, FT_Int32 flags, int size_px,
                const std::string& what) {
  const FreeType& ft = *open.ft;
  FT_Face face = open.face.get();
  // Hinted, then filled one bit a pixel: on square pixels the dots of the BDF fonts that
  // FreeType's usual converters make.
  if (ft.FT_Load_Glyph(face, index, flags) != 0 ||
      ft.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
    throw FormatError("FreeType cannot draw the glyph of " + what);
  }
  Glyph g = fromSlot(face->glyph);
  if (!withinLimits(g)) {
    throw FormatError("at " + std::to_string(size_px) + " pixels the glyph of " + what +
                      " is larger than " + std::to_string(kLargestGlyph) +
                      " dots or stands as far off");
  }
  return g;
}

}  // namespace

Rendered renderOutline(std::string_view bytes, int size_px, const CodePage& page, bool hinting,
                       StopCheck* check, const std::string& freetype) {
  Rendered out;
  const OpenFace open = openAt(bytes, size_px, freetype, out);
  const FreeType& ft = *open.ft;
  FT_Face face = open.face.get();
  Pace pace(check);
  for (int code = 0; code < 256; ++code) {
    pace.advance(kStopCheckBytes);
    const char32_t c = page.toUnicode(code);
    const FT_UInt index = ft.FT_Get_Char_Index(face, c);
    if (index == 0) {
      if (code != 0) ++out.missing;
      continue;
    }
    Glyph g = drawGlyph(open, index, loadFlags(open, hinting, {}), size_px,
                        "code " + std::to_string(code));
    g.code = code;
    g.unicode = {c};
    out.set.glyphs.push_back(std::move(g));
  }
  return out;
}

Rendered renderRepertoire(std::string_view bytes, int size_px, bool hinting, StopCheck* check,
                          const std::string& freetype, const PixelGrid& grid) {
  Rendered out;
  const OpenFace open = openAt(bytes, size_px, freetype, out, grid);
  const FT_Int32 flags = loadFlags(open, hinting, grid);
  const FreeType& ft = *open.ft;
  FT_Face face = open.face.get();
  out.set.by_unicode = true;
  Pace pace(check);
  // A glyph the map gives several characters is drawn once and shows them all.
  std::map<FT_UInt, std::size_t> drawn;
  FT_UInt index = 0;
  for (FT_ULong c = ft.FT_Get_First_Char(face, &index); index != 0;
       c = ft.FT_Get_Next_Char(face, c, &index)) {
    if (c > 0x10FFFF) continue;
    const auto [at, fresh] = drawn.emplace(index, out.set.glyphs.size());
    if (!fresh) {
      out.set.glyphs[at->second].unicode.push_back(static_cast<char32_t>(c));
      continue;
    }
    pace.advance(kStopCheckBytes);
    char what[24];
    std::snprintf(what, sizeof what, "U+%04lX", static_cast<unsigned long>(c));
    Glyph g = drawGlyph(open, index, flags, size_px, what);
    g.code = static_cast<int>(c);
    g.unicode = {static_cast<char32_t>(c)};
    out.set.glyphs.push_back(std::move(g));
  }
  if (out.set.glyphs.empty()) throw FormatError("the font maps no character to a glyph");
  return out;
}

}  // namespace formats
