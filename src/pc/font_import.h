#pragma once
// Fonts in the formats of the outside world (BDF, PSF...), read by an editor's Load Font From
// Disk as if they were one of its own files.
#include <optional>
#include <string>
#include <string_view>

#include "pc/files.h"

namespace pc {

class FontImport {
 public:
  virtual ~FontImport() = default;
  // When the file `name` is a font of a format this reader knows (told by its signature),
  // gives it converted to `layout`, the editor's own file layout, as the bytes of such a file.
  // Nothing when it is not such a font (or cannot be opened): the editor then reads it as its
  // own. Throws pc::Error when it is such a font but damaged.
  // Layouts: "fx", "proprinter", "two-pass", "sideways-1" .. "sideways-7", "lq-draft", "lq",
  // "lq-proportional".
  virtual std::optional<std::string> convert(FileSystem& fs, const std::string& name,
                                             std::string_view layout) = 0;
};

}  // namespace pc
