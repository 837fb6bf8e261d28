#pragma once
// Converting a font file from any format this folder reads to any it writes: the work of
// `glyphcraft convert` and of the editors' import, as functions over bytes.
#include <optional>
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/editor_fonts.h"
#include "formats/glyph_set.h"
#include "formats/input.h"
#include "formats/truetype.h"

namespace formats {

enum class Format {
  kEditor,  // one of the editors' layouts (EditorTarget says which)
  kBdf,
  kPsf,   // PSF2
  kPsf1,  // the older PSF layout, 8 dots wide
  kPng,
  kHex,      // GNU Unifont's
  kOtb,      // bitmap-only OpenType
  kOutline,  // read only
  kPcf,      // read only
  kTtf,      // outline TrueType of the dots
  kWoff2,    // the same as a web font
};

// The names --to takes: the editors' layouts, "bdf", "psf", "psf1", "png", "hex", "otb",
// "ttf", "woff2".
struct Target {
  Format format = Format::kBdf;
  EditorTarget editor;  // for kEditor
  bool gzip = false;    // PSF wrapped in gzip
  // Write a file larger than kLargestOutput (a font whose glyphs lie far apart makes a PSF
  // cell, and so every glyph, huge); else it is refused, saying how large it would be.
  bool allow_large = false;
  // kTtf and kWoff2: the dots' shape (nothing: printed for the editors' files, else square)
  // and the family name (empty: the source's).
  std::optional<DotShape> dots;
  std::string family;
};
std::optional<Target> targetNamed(std::string_view name);
// The format an output file name's extension asks for: .bdf, .psf, .psfu, .psf.gz, .psfu.gz,
// .png, .hex, .otb, .ttf, .woff2.
std::optional<Target> targetForName(std::string_view file_name);
inline constexpr std::string_view kTargetNames =
    "fx, proprinter, two-pass, sideways, lq-draft, lq, lq-proportional, bdf, psf, psf1, png, "
    "hex, otb, ttf, woff2";

struct Source {
  GlyphSet set;  // by code, in the font's order
  // A foreign bitmap font whole, every glyph of it, for the formats that hold more than 256:
  // one told by Unicode for BDF, PSF2, .hex and OTB, one of another character set for BDF; empty
  // for the others.
  GlyphSet repertoire;
  // The character set of a font whose codes iconv cannot turn into characters
  // ("FontSpecific-0"): only BDF takes it, and `set` is empty.
  std::string unconverted;
  std::string format;                 // in words, for messages
  bool editor = false;                // one of the editors' own files
  std::optional<EditorGuess> layout;  // which, when it is
  int missing = 0;
  int out_of_range = 0;
};

struct ReadOptions {
  CodePage page{CodePage::Kind::kCp437};
  // Outline fonts: pixels to the em; 0: the largest size whose ascent and descent are at most
  // fit_ascent and fit_descent.
  int size_px = 16;
  // Whether size_px was asked for: when not, a bitmap-only font of one strike is read at it.
  bool size_asked = false;
  int fit_ascent = 0;
  int fit_descent = 0;
  // Outline fonts fitted to an editor's matrix: drawn on these dots (drawingDots); 0 and 0:
  // square pixels.
  DotsPerInch fit_dots = {};
  bool hinting = true;  // outline fonts
  // The type a sideways file was written for (1 to 7); 0: the type of its length with the
  // most rows.
  int sideways_type = 0;
  StopCheck* stop = nullptr;  // asked as the font is read
};

// The font in `bytes`, told by its content: a foreign font when recogniseForeign says so,
// else one of the editors' files (two-pass and sideways by length, LQ by its mode selection,
// the normal editor's by an escape). Throws FormatError, saying what is wrong with a file
// that begins like a foreign font and is no editor's file either; Stopped when asked.
Source readFont(std::string_view bytes, const ReadOptions& options);

// BDF or PSF, gzip'd or not, and nothing else; no editor file is considered. Throws
// FormatError.
Source readBdfOrPsf(std::string_view bytes, const CodePage& page);

struct Written {
  std::string bytes;
  int glyphs = 0;
  int clipped = 0;
  int out_of_range = 0;  // glyphs with no code of the layout, or no character (.hex, OTB, PSF)
  int dropped = 0;       // glyphs past what the format holds
  int narrowed = 0;      // editors' layouts: glyphs narrower than their proportions
  int scaled = 0;        // editors' layouts: glyphs drawn smaller to fit the rows (EditorGlyphs)
  int letter_rows = 0;
  int scaled_rows = 0;
  // Outline fonts: the size at which they match the source (TrueTypeOutput::native_size),
  // and whether that is in points, the printed dots' paper size, rather than pixels.
  double native_size = 0;
  bool native_in_points = false;
};

// Throws FormatError when nothing can be written.
Written writeFont(const GlyphSet& set, const Target& target, const CodePage& page);
// The same from a source: the formats that hold a whole repertoire take it when the source
// has one, the others its glyphs by code. A source of a character set iconv cannot convert
// goes only to BDF; any other target refuses it, naming the set.
Written writeFont(const Source& source, const Target& target, const CodePage& page);

// The web page that shows the outline font `written` from `source` for `target`, the font
// file at `url` (relative to the page).
std::string specimenFor(const Source& source, const Target& target, const CodePage& page,
                        const Written& written, const std::string& url);

// Whether the bytes begin with a signature of a format that is not an editor's (after gzip).
bool hasForeignSignature(std::string_view bytes);

}  // namespace formats
