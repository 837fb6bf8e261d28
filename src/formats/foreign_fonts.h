#pragma once
// The editors' Load Font From Disk reading every foreign font the converter reads, as
// characters of the editor's own layout.
#include <string_view>

#include "formats/code_page.h"
#include "formats/input.h"
#include "formats/recognise.h"
#include "pc/font_import.h"

namespace formats {

class ForeignFonts : public pc::FontImport {
 public:
  // Any foreign format's first bytes: gzip, BDF, PSF, PCF, .hex, PNG, TrueType and OpenType.
  bool mayRead(std::string_view head) const override;
  // The file read within kLargestFontFile and given to importBytes; a larger one is no font,
  // and so the editor's.
  pc::ImportResult import(pc::InputFile& file, const pc::FontLayout& layout,
                          pc::Console& console) override;
  // A file that parses whole as a foreign font becomes the layout's characters: bitmap fonts
  // through code page 437, an outline font drawn to fill the layout's matrix. Anything else is
  // the editor's own, whatever its first bytes. Throws Stopped when `check` asks.
  pc::ImportResult importBytes(std::string_view file, const pc::FontLayout& layout,
                               StopCheck* check = nullptr) const;
  // The same for a file already recognised (readForeign of `file`), which is not parsed again.
  pc::ImportResult importRead(std::string_view file, ForeignRead read, const pc::FontLayout& layout,
                              StopCheck* check = nullptr) const;

 private:
  CodePage page_{CodePage::Kind::kCp437};
};

}  // namespace formats
