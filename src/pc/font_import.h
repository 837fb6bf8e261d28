#pragma once
// Fonts in the formats of the outside world (BDF, PSF, PCF, .hex, PNG sheets, TrueType and
// OpenType), read by an editor's Load Font From Disk as glyph records of its own layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/files.h"

namespace pc {

// The editors' own font-file layouts.
enum class EditorLayout { kFx, kProprinter, kTwoPass, kSideways, kLqDraft, kLq, kLqProportional };

// The layout an editor loads into; a sideways font type says the size of its characters.
struct FontLayout {
  EditorLayout layout = EditorLayout::kFx;
  int sideways_type = 0;  // 1 to 7 for kSideways

  bool operator==(const FontLayout&) const = default;
};

// One character as an editor's font table holds it.
struct GlyphRecord {
  int code = 0;
  // The normal editor's attribute byte: 128 + width when not shifted, the width alone when
  // shifted down a dot.
  int attribute = 0;
  // The LQ editor's left space, width and right space in dots.
  int left = 0;
  int width = 0;
  int right = 0;
  // The column bytes in the record's order: 11 (normal), 24 of the first pass and 24 of the
  // second (two-pass), the font type's columns (sideways), a triplet a column of the width (LQ).
  std::vector<std::uint8_t> columns;

  bool operator==(const GlyphRecord&) const = default;
};

// A foreign font's characters for a layout, and what of the font they leave out.
struct ImportedFont {
  std::vector<GlyphRecord> records;  // in the order the editor's load stores them
  int clipped = 0;                   // characters that lost dots to the matrix
  int missing = 0;                   // codes the font has no glyph for
  int out_of_range = 0;              // glyphs the layout has no room or no code for

  bool operator==(const ImportedFont&) const = default;
};

struct ImportResult {
  enum class Kind {
    kOwn,       // not a foreign font: the editor's own, if it can be one (see `why`)
    kImported,  // `font` holds its characters
    kRefused,   // a sound foreign font of which the layout can hold nothing
  };
  Kind kind = Kind::kOwn;
  ImportedFont font;
  // In words: why a file that began like a foreign font is not one (kOwn; empty when it began
  // like none), or why a foreign font gives nothing (kRefused).
  std::string why;
};

// The first bytes of a file: enough for every signature an import looks at.
inline constexpr std::size_t kFontSignatureBytes = 16;

// No bitmap font comes near this (Unifont, every plane, is about 20 MiB as BDF), nor any
// editor's file: a larger file, or gzip stream unpacked, is refused, before it is read where
// its size is known, by the editors' loads as by convert.
inline constexpr std::size_t kLargestFontFile = std::size_t{32} << 20;

// Why such a file is refused.
inline std::string largerThanAnyFont() {
  return "larger than " + std::to_string(kLargestFontFile >> 20) + " MiB, more than any font";
}

class FontImport {
 public:
  virtual ~FontImport() = default;
  // Whether a file beginning with `head` (its first kFontSignatureBytes bytes, or the whole of
  // a shorter file) may be a font of a format this reader knows; only then is it imported.
  virtual bool mayRead(std::string_view head) const = 0;
  // Reads the file from its first byte through `file`, within the import's own bound on the
  // size of a font, and gives its characters for `layout`. `console` is asked for Ctrl-C and
  // the ending signals as the file is read and parsed (pc::Break, pc::Hangup). Throws pc::Error
  // only for a failing device.
  virtual ImportResult import(InputFile& file, const FontLayout& layout, Console& console) = 0;
};

}  // namespace pc
