#pragma once
// The editors' Load Font From Disk reading BDF and PSF fonts as characters of their own layout.
#include <optional>
#include <string_view>
#include <vector>

#include "pc/font_import.h"

namespace formats {

class ForeignFonts : public pc::FontImport {
 public:
  // BDF ("STARTFONT") and PSF1 or PSF2 (by their magic), gzip'd or not.
  bool mayRead(std::string_view head) const override;
  // The font mapped through code page 437. A file of the layout's own shape (a two-pass or
  // sideways file of its exact length) is the editor's, whatever its first bytes; so is a
  // normal-editor or LQ file that does not read as the foreign font its first bytes suggest but
  // holds the editor's define commands. A damaged BDF or PSF throws pc::Error 62; so does one
  // with no glyph the layout can hold.
  std::optional<std::vector<pc::GlyphRecord>> import(std::string_view file,
                                                     const pc::FontLayout& layout) override;
};

}  // namespace formats
