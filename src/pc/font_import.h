#pragma once
// Fonts in the formats of the outside world (BDF, PSF...), read by an editor's Load Font From
// Disk as glyph records of its own layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// The first bytes of a file: enough for every signature an import looks at.
inline constexpr std::size_t kFontSignatureBytes = 16;

class FontImport {
 public:
  virtual ~FontImport() = default;
  // Whether a file beginning with `head` (its first kFontSignatureBytes bytes, or the whole of
  // a shorter file) may be a font of a format this reader knows; only then is it imported.
  virtual bool mayRead(std::string_view head) const = 0;
  // The characters of the whole file `file` for `layout`, in the order the editor's load
  // stores them. Nothing when the file is the editor's own after all. Throws pc::Error when it
  // is a font of such a format but damaged, or holds no glyph the layout can hold.
  virtual std::optional<std::vector<GlyphRecord>> import(std::string_view file,
                                                         const FontLayout& layout) = 0;
};

}  // namespace pc
