#pragma once
// TrueType and OpenType fonts through FreeType, rendered in black and white at a pixel size.
// FreeType is loaded when the first outline font is read: most runs read none.
#include <string>
#include <string_view>
#include <vector>

#include "formats/code_page.h"
#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The soname of FreeType the readers load (tests name another).
inline constexpr const char* kFreeTypeSoname = "libfreetype.so.6";

// The sfnt signatures of TrueType, OpenType (CFF) and font collections.
bool looksLikeOutline(std::string_view bytes);
// Empty when FreeType opens the bytes as a font; else why not, in words (FreeType not
// installed among them).
std::string outlineProblem(std::string_view bytes, const std::string& freetype = kFreeTypeSoname);

struct Rendered {
  GlyphSet set;  // by code, in code order (renderRepertoire: by Unicode)
  int missing = 0;
  bool bitmap_only = false;  // an sfnt of bitmap strikes only, drawn from the strike asked for
};

// The dots an inch an outline is drawn on, across and down; 0 and 0: square pixels. A printer's
// dots are seldom square: drawn on them, the font's hints fit its stems to the columns the head
// prints rather than to pixels that are then stretched.
struct PixelGrid {
  int across = 0;
  int down = 0;
  bool square() const { return across <= 0 || down <= 0 || across == down; }
};

// The sizes of a font of bitmap strikes only, as a size is asked for (pixels to the em);
// empty for an outline font. Throws FormatError as fittingSize.
std::vector<int> strikeSizes(std::string_view bytes, const std::string& freetype = kFreeTypeSoname);

// The largest pixel size at which the font's letters and digits, as renderOutline draws them and
// letterInk measures them, reach at most `ascent` pixels above the baseline and `descent` below it
// (the font's own ascent and descent when it has none of them); for a font of bitmap strikes only,
// its largest strike that fits. The smallest size or strike when none fits: the one that loses
// least when it is drawn smaller. Throws FormatError when FreeType cannot use the font or is not
// installed.
// An outline font is measured as drawn on `grid`.
int fittingSize(std::string_view bytes, int ascent, int descent,
                const std::string& freetype = kFreeTypeSoname, const PixelGrid& grid = {});

// Each code's character of `page` rendered at `size_px` pixels to the em, one bit a pixel,
// placed on the font's own baseline. With hinting (the default) the font's hints for
// FreeType's ordinary target fit the outline to the pixel grid before it is filled in black
// and white; without, the outline is filled as it stands. Codes the font has
// no glyph for are missing (code 0 aside). A font of bitmap strikes only is drawn from its
// strike of `size_px`. Throws FormatError when FreeType cannot use the font or the size (for
// a bitmap font, naming the sizes --size takes) or is not installed; Stopped when `check` asks.
Rendered renderOutline(std::string_view bytes, int size_px, const CodePage& page,
                       bool hinting = true, StopCheck* check = nullptr,
                       const std::string& freetype = kFreeTypeSoname);

// Every character the font maps, drawn as renderOutline draws it: a font by Unicode, each
// glyph once with all the characters mapped to it, in the order of its first. The names
// include the name table's copyright and licence (as the notice). Throws as renderOutline.
// On a `grid` of dots that are not square, an outline font is drawn `size_px` rows to the em
// and as many columns as the em is wide on the grid, hinted for black and white, and its
// resolution is the grid's; a bitmap font is drawn as it is.
Rendered renderRepertoire(std::string_view bytes, int size_px, bool hinting = true,
                          StopCheck* check = nullptr, const std::string& freetype = kFreeTypeSoname,
                          const PixelGrid& grid = {});

}  // namespace formats
