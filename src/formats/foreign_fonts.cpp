#include "formats/foreign_fonts.h"

#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/psf.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "pc/error.h"

namespace formats {
namespace {

bool bdfOrPsf(std::string_view head) {
  return looksLikeBdf(head) || looksLikePsf(head);
}

// An editor file of the layout by its shape: the exact length of a two-pass or sideways file,
// or a define command of the normal or LQ editor somewhere in it.
bool ownShape(std::string_view bytes, const EditorTarget& t) {
  const std::optional<EditorGuess> guess = guessEditorFile(bytes);
  switch (t.layout) {
    case Layout::kTwoPass:
      return guess && guess->layout == Layout::kTwoPass;
    case Layout::kSideways:
      return guess && guess->layout == Layout::kSideways &&
             sidewaysColumns(guess->sideways_type) == sidewaysColumns(t.sideways_type);
    case Layout::kFx:
    case Layout::kProprinter:
      return bytes.find(normal::codec::fx::kStartBytes) != std::string_view::npos ||
             bytes.find(normal::codec::proprinter::kStartBytes) != std::string_view::npos;
    default:
      return bytes.find(lq::codec::command::kStartBytes) != std::string_view::npos;
  }
}

enum class Kind { kOwn, kForeign };

// What F3 takes a file with a foreign font's first bytes for. The gzip wrapper must hold a BDF
// or PSF; the fixed-size layouts' own files are told by their length before anything is read.
// A file that fails to unpack is the editor's when it has the editor's shape, else damaged.
Kind recognise(std::string_view bytes, const EditorTarget& t) {
  if (isGzip(bytes)) {
    try {
      if (!bdfOrPsf(gunzip(bytes, pc::kFontSignatureBytes, true))) return Kind::kOwn;
    } catch (const FormatError&) {
      if (ownShape(bytes, t)) return Kind::kOwn;
      throw pc::Error(pc::ErrorNumber::kInputPastEnd);
    }
  }
  if ((t.layout == Layout::kTwoPass || t.layout == Layout::kSideways) && ownShape(bytes, t)) {
    return Kind::kOwn;
  }
  return Kind::kForeign;
}

}  // namespace

bool ForeignFonts::mayRead(std::string_view head) const {
  return isGzip(head) || bdfOrPsf(head);
}

std::optional<std::vector<pc::GlyphRecord>> ForeignFonts::import(std::string_view file,
                                                                 const pc::FontLayout& layout) {
  if (layout.layout == Layout::kSideways &&
      (layout.sideways_type < 1 || layout.sideways_type > 7)) {
    return std::nullopt;
  }
  if (!mayRead(file.substr(0, pc::kFontSignatureBytes))) return std::nullopt;
  const EditorTarget target = targetFor(layout);
  if (recognise(file, target) == Kind::kOwn) return std::nullopt;
  try {
    const Source source = readBdfOrPsf(file, CodePage(CodePage::Kind::kCp437));
    return editorGlyphs(source.set, target).records;
  } catch (const FormatError&) {
    // Bytes that do not read as the font they begin like may be the editor's own file.
    if (ownShape(file, target)) return std::nullopt;
    throw pc::Error(pc::ErrorNumber::kInputPastEnd);
  }
}

}  // namespace formats
