#include "formats/convert.h"

#include "formats/bdf.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/outline.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"

namespace formats {
namespace {

// No font of 256 glyphs comes near this; a larger stream is not one.
constexpr std::size_t kUnpackedLimit = 64u << 20;

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

Source fromEditorFile(std::string_view bytes, EditorGuess guess, const ReadOptions& options) {
  if (guess.layout == Layout::kSideways && options.sideways_type != 0) {
    if (sidewaysColumns(options.sideways_type) != sidewaysColumns(guess.sideways_type)) {
      throw FormatError("the file's length is that of a sideways font of " +
                        std::to_string(sidewaysColumns(guess.sideways_type)) +
                        " columns, not of type " + std::to_string(options.sideways_type));
    }
    guess.sideways_type = options.sideways_type;
  }
  const CodePage& page = options.page;
  Source s;
  s.set = readEditorFile(bytes, guess.layout, guess.sideways_type);
  s.out_of_range = mapThrough(s.set, page).out_of_range;
  s.editor = true;
  s.layout = guess;
  if (guess.layout == Layout::kSideways) {
    s.format = "sideways font file (type " + std::to_string(guess.sideways_type) + ")";
  } else if (isLq(guess.layout)) {
    s.format = "LQ font file";
  } else if (guess.layout == Layout::kTwoPass) {
    s.format = "two-pass font file";
  } else {
    s.format = "printer-format font file";
  }
  return s;
}

Source fromForeign(std::string_view bytes, const ReadOptions& options) {
  Source s;
  if (looksLikePsf(bytes)) {
    s.set = readPsf(bytes);
    s.format = bytes[0] == 0x36 ? "PSF1 font" : "PSF2 font";
  } else if (looksLikeBdf(bytes)) {
    s.set = readBdf(bytes);
    s.format = "BDF font";
  } else if (looksLikePng(bytes)) {
    s.set = readPngSheet(bytes);
    s.format = "PNG sheet";
  } else {
    Rendered r = renderOutline(bytes, options.size_px, options.page, options.hinting);
    s.set = std::move(r.set);
    s.missing = r.missing;
    s.format = "outline font at " + std::to_string(options.size_px) + " pixels" +
               (options.hinting ? "" : ", not hinted");
  }
  const MapCounts counts = mapThrough(s.set, options.page);
  s.missing += counts.missing;
  s.out_of_range += counts.out_of_range;
  return s;
}

}  // namespace

bool hasForeignSignature(std::string_view bytes) {
  return isGzip(bytes) || looksLikePsf(bytes) || looksLikeBdf(bytes) || looksLikePng(bytes) ||
         looksLikeOutline(bytes);
}

Source readBdfOrPsf(std::string_view bytes, const CodePage& page) {
  const ReadOptions options{page};
  if (isGzip(bytes)) {
    const std::string unpacked = gunzip(bytes, kUnpackedLimit);
    if (!looksLikeBdf(unpacked) && !looksLikePsf(unpacked)) {
      throw FormatError("the gzip stream holds neither a BDF nor a PSF font");
    }
    return fromForeign(unpacked, options);
  }
  if (!looksLikeBdf(bytes) && !looksLikePsf(bytes)) {
    throw FormatError("neither a BDF nor a PSF font");
  }
  return fromForeign(bytes, options);
}

Source readFont(std::string_view bytes, const ReadOptions& options) {
  if (hasForeignSignature(bytes)) {
    try {
      if (isGzip(bytes)) {
        const std::string unpacked = gunzip(bytes, kUnpackedLimit);
        if (!hasForeignSignature(unpacked) || isGzip(unpacked)) {
          throw FormatError("the gzip stream holds no font this program reads");
        }
        Source s = fromForeign(unpacked, options);
        s.format = "gzip'd " + s.format;
        return s;
      }
      return fromForeign(bytes, options);
    } catch (const FormatError&) {
      // Raw column bytes may begin with anything: an editor file's shape decides.
      const std::optional<EditorGuess> guess = guessEditorFile(bytes);
      if (!guess || guess->layout == Layout::kFx || isLq(guess->layout)) throw;
      return fromEditorFile(bytes, *guess, options);
    }
  }
  const std::optional<EditorGuess> guess = guessEditorFile(bytes);
  if (!guess) {
    throw FormatError(
        "the format cannot be told from the content: not BDF, PSF, a PNG sheet, a TrueType or "
        "OpenType font, nor a font file of the editors");
  }
  return fromEditorFile(bytes, *guess, options);
}

std::optional<Target> targetNamed(std::string_view name) {
  Target t;
  if (const auto layout = layoutNamed(name)) {
    t.format = Format::kEditor;
    t.editor.layout = *layout;
    return t;
  }
  if (name == "bdf")
    t.format = Format::kBdf;
  else if (name == "psf")
    t.format = Format::kPsf;
  else if (name == "psf1")
    t.format = Format::kPsf1;
  else if (name == "png")
    t.format = Format::kPng;
  else
    return std::nullopt;
  return t;
}

std::optional<Target> targetForName(std::string_view file_name) {
  Target t;
  std::string_view name = file_name;
  if (endsWith(name, ".gz")) {
    t.gzip = true;
    name.remove_suffix(3);
  }
  if (endsWith(name, ".psf") || endsWith(name, ".psfu")) {
    t.format = Format::kPsf;
    return t;
  }
  if (t.gzip) return std::nullopt;
  if (endsWith(name, ".bdf")) {
    t.format = Format::kBdf;
    return t;
  }
  if (endsWith(name, ".png")) {
    t.format = Format::kPng;
    return t;
  }
  return std::nullopt;
}

Written writeFont(const GlyphSet& set, const Target& target, const CodePage& page) {
  Written w;
  int usable = 0;
  for (const Glyph& g : set.glyphs) {
    if (g.code >= 0 && g.code <= 255) ++usable;
  }
  switch (target.format) {
    case Format::kEditor: {
      EditorOutput e = writeEditorFile(set, target.editor);
      w.bytes = std::move(e.bytes);
      w.glyphs = e.glyphs;
      w.clipped = e.clipped;
      w.out_of_range = e.out_of_range;
      return w;
    }
    case Format::kBdf:
      w.bytes = writeBdf(set, page);
      break;
    case Format::kPsf:
    case Format::kPsf1: {
      PsfOutput p = target.format == Format::kPsf ? writePsf2(set, page) : writePsf1(set, page);
      w.bytes = target.gzip ? gzip(p.bytes) : std::move(p.bytes);
      w.clipped = p.clipped;
      break;
    }
    case Format::kPng:
      w.bytes = writePngSheet(set);
      break;
    case Format::kOutline:
      throw FormatError("outline fonts are read, not written");
  }
  if (usable == 0) throw FormatError("the font has no glyph to write");
  w.glyphs = usable;
  return w;
}

}  // namespace formats
