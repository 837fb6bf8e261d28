/*
 * Reads a font of any known format into a Source and writes a Source or a plain glyph set as a
 * Target. Reading tries the foreign formats first and the editors' layouts after them, and
 * mapThrough then gives `set` its one glyph per code, while `repertoire` keeps the whole of an
 * outline or foreign bitmap font. Writing from a Source chooses between the two: formats that can
 * hold every glyph take the repertoire, and the rest fall back to the overload that writes glyphs
 * by code.
 */
#include "formats/convert.h"

#include <algorithm>

#include "formats/bdf.h"
#include "formats/character_set.h"
#include "formats/font_page.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/hex.h"
#include "formats/limits.h"
#include "formats/otb.h"
#include "formats/outline.h"
#include "formats/pcf.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/recognise.h"
#include "formats/sfnt.h"
#include "formats/woff2.h"
#include "textio/forms.h"

namespace formats {
namespace {

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

Source fromEditorFile(std::string_view bytes, EditorGuess guess, const ReadOptions& options) {
  // The length of a sideways file settles its columns but not its type, so an asked type replaces
  // the guess only where both have the same columns. This must come before readEditorFile, which
  // is given the type.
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
  // Only the glyphs left out are kept from the counts; `missing` stays 0 for an editor's file.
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

Source fromForeign(std::string_view bytes, ForeignRead read, const ReadOptions& options) {
  Source s;
  // The format must be set: both callers test it before they come here.
  const Recognised kind = *read.format;
  s.format = foreignWords(kind);
  switch (kind.format) {
    case Foreign::kPng:
      s.set = readPngSheet(bytes, options.stop);
      break;
    case Foreign::kOutline: {
      const PixelGrid grid{options.fit_dots.across, options.fit_dots.down};
      // A size of 0 or less means fitting: the size is then worked out from the ascent and descent
      // limits on the grid of the target's dots.
      int size_px = options.size_px > 0 ? options.size_px
                                        : fittingSize(bytes, options.fit_ascent,
                                                      options.fit_descent, kFreeTypeSoname, grid);
      // A font with exactly one strike is read at that strike's size, even over a fitted one,
      // unless the caller asked for a size. With two or more strikes the size stands as it is.
      if (!options.size_asked) {
        const std::vector<int> strikes = strikeSizes(bytes);
        if (strikes.size() == 1 && strikes[0] != size_px) size_px = strikes[0];
      }
      Rendered r =
          renderRepertoire(bytes, size_px, options.hinting, options.stop, kFreeTypeSoname, grid);
      // Only `r.set` is moved from; `r.bitmap_only` is still read below. `set` starts as a full
      // copy, which mapThrough then cuts down to the code page.
      s.repertoire = std::move(r.set);
      s.set = s.repertoire;
      s.format = (r.bitmap_only ? "bitmap-only OpenType font at " : "outline font at ") +
                 std::to_string(size_px) + " pixels" +
                 (options.hinting || r.bitmap_only ? "" : ", not hinted");
      break;
    }
    default:
      s.set = std::move(read.set);
      // The copy is taken before the names are cleared below, because the repertoire must keep its
      // registry for BDF and for the messages that name the character set.
      s.repertoire = s.set;
      s.unconverted = unconvertedSet(s.repertoire);
      // Once mapped, the codes are the code page's.
      s.set.names.registry.clear();
      s.set.names.encoding.clear();
      break;
  }
  if (!s.unconverted.empty()) {
    // Its codes are no code page's: taking them for one would put glyphs on characters
    // they do not show.
    s.set.glyphs.clear();
    // Both counts stay 0, since no mapping took place; `unconverted` is what tells writeFont why
    // `set` is empty.
    return s;
  }
  const MapCounts counts = mapThrough(s.set, options.page);
  s.missing += counts.missing;
  s.out_of_range += counts.out_of_range;
  return s;
}

bool isOutlineTarget(const Target& t) {
  return t.format == Format::kTtf || t.format == Format::kWoff2;
}

// A foreign font by Unicode gives every glyph of it; the others their glyphs by code.
const GlyphSet& outlineGlyphs(const Source& source) {
  // PNG sheets and editors' files leave the repertoire empty, so they come out through `set`.
  return source.repertoire.by_unicode && !source.repertoire.glyphs.empty() ? source.repertoire
                                                                           : source.set;
}

Written writeOutline(const GlyphSet& set, const Target& target, const CodePage& page,
                     const std::optional<EditorGuess>& layout) {
  TrueTypeOptions options;
  // An asked shape wins. Otherwise a known editor layout means printed dots, and anything else
  // square ones.
  options.dots = target.dots.value_or(layout ? DotShape::kPrinted : DotShape::kSquare);
  options.layout = layout;
  options.family = target.family;
  TrueTypeOutput ttf = writeTrueType(set, page, options);
  Written w;
  // The bytes are moved out for a plain TrueType; the counts read from `ttf` below are separate
  // members and unaffected.
  w.bytes = target.format == Format::kWoff2 ? toWoff2(ttf.bytes) : std::move(ttf.bytes);
  w.glyphs = ttf.glyphs;
  w.native_size = ttf.native_size;
  // Both are needed: square dots asked for an editor's file have their size in pixels, as do
  // printed dots without a layout.
  w.native_in_points = options.dots == DotShape::kPrinted && layout.has_value();
  return w;
}

}  // namespace

std::string specimenFor(const Source& source, const Target& target, const CodePage& page,
                        const Written& written, const std::string& url) {
  // The same choice as writeFont makes for outline targets, so that the page lists characters the
  // font file really holds.
  const GlyphSet& set = outlineGlyphs(source);
  SpecimenFont font;
  font.family = target.family.empty() ? sfnt::styleOf(set).family : target.family;
  font.url = url;
  font.woff2 = target.format == Format::kWoff2;
  for (const sfnt::Entry& e : sfnt::glyphEntries(set, page)) {
    // One character stands for each glyph: a glyph showing several appears once, by its first, and
    // one with none is left off the page.
    if (!e.chars.empty()) font.characters.push_back(e.chars.front());
  }
  font.sizes = specimenSizes(written.native_size);
  font.points = written.native_in_points;
  return specimenPage(font);
}

bool hasForeignSignature(std::string_view bytes) {
  // A gzip header is enough by itself; what is packed inside is not looked at.
  return isGzip(bytes) || looksLikePsf(bytes) || looksLikeBdf(bytes) || looksLikePng(bytes) ||
         looksLikeOutline(bytes) || looksLikePcf(bytes);
}

Source readBdfOrPsf(std::string_view bytes, const CodePage& page) {
  const ReadOptions options{page};
  ForeignRead read = readForeign(bytes);
  if (!read.format) {
    // `why` holds the reason when the bytes began like a known format but could not be read; it
    // says more than the general message.
    throw FormatError(read.why.empty() ? "neither a BDF nor a PSF font" : read.why);
  }
  const Foreign f = read.format->format;
  if (f != Foreign::kBdf && f != Foreign::kPsf1 && f != Foreign::kPsf2) {
    throw FormatError("neither a BDF nor a PSF font");
  }
  return fromForeign(bytes, std::move(read), options);
}

Source readFont(std::string_view bytes, const ReadOptions& options) {
  ForeignRead read = readForeign(bytes, options.stop);
  if (read.format) return fromForeign(bytes, std::move(read), options);
  // A failed foreign reading does not end the matter: the bytes may still be an editor's file that
  // happens to begin like something else. Its reason is thrown only once this guess has failed
  // too.
  if (const std::optional<EditorGuess> guess = guessEditorFile(bytes)) {
    return fromEditorFile(bytes, *guess, options);
  }
  if (!read.why.empty()) throw FormatError(read.why);
  throw FormatError(
      "the format cannot be told from the content: not BDF, PSF, PCF, .hex, a PNG sheet, a "
      "TrueType or OpenType font, nor a font file of the editors");
}

std::optional<Target> targetNamed(std::string_view name) {
  Target t;
  // Layout names are tried first, so one that matched a format name below would hide it.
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
  else if (name == "hex")
    t.format = Format::kHex;
  else if (name == "otb")
    t.format = Format::kOtb;
  else if (name == "ttf")
    t.format = Format::kTtf;
  else if (name == "woff2")
    t.format = Format::kWoff2;
  else
    return std::nullopt;
  return t;
}

std::optional<Target> targetForName(std::string_view file_name) {
  Target t;
  std::string_view name = file_name;
  // "a.psf.gz" becomes "a.psf" with gzip set. The comparison is by exact case, so "A.PSF" matches
  // nothing.
  if (endsWith(name, ".gz")) {
    t.gzip = true;
    name.remove_suffix(3);
  }
  if (endsWith(name, ".psf") || endsWith(name, ".psfu")) {
    t.format = Format::kPsf;
    return t;
  }
  // Compression is offered for PSF alone: "a.bdf.gz" ends here with no target, rather than as an
  // unpacked BDF under a misleading name.
  if (t.gzip) return std::nullopt;
  if (endsWith(name, ".bdf")) {
    t.format = Format::kBdf;
    return t;
  }
  if (endsWith(name, ".png")) {
    t.format = Format::kPng;
    return t;
  }
  if (endsWith(name, ".hex")) {
    t.format = Format::kHex;
    return t;
  }
  if (endsWith(name, ".otb")) {
    t.format = Format::kOtb;
    return t;
  }
  if (endsWith(name, ".ttf")) {
    t.format = Format::kTtf;
    return t;
  }
  if (endsWith(name, ".woff2")) {
    t.format = Format::kWoff2;
    return t;
  }
  return std::nullopt;
}

Written writeFont(const GlyphSet& set, const Target& target, const CodePage& page) {
  Written w;
  int usable = 0;
  for (const Glyph& g : set.glyphs) {
    // Counts the glyphs with a code of one byte. This is the number reported for BDF, PSF and PNG,
    // and what the test after the switch goes by.
    if (g.code >= 0 && g.code <= 255) ++usable;
  }
  switch (target.format) {
    case Format::kEditor: {
      EditorOutput e = writeEditorFile(set, target.editor);
      w.bytes = std::move(e.bytes);
      w.glyphs = e.glyphs;
      w.clipped = e.clipped;
      w.out_of_range = e.out_of_range;
      w.narrowed = e.narrowed;
      w.scaled = e.scaled;
      w.letter_rows = e.letter_rows;
      w.scaled_rows = e.scaled_rows;
      // The editors' layouts return here with the writer's own counts, so the test for an empty
      // font below does not apply to them.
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
    case Format::kHex: {
      HexOutput h = writeHex(set, page);
      w.bytes = std::move(h.bytes);
      w.clipped = h.clipped;
      // The glyphs of a Unicode set are not told by their codes, so the writer's count is the
      // right one there.
      usable = set.by_unicode ? h.glyphs : usable;
      break;
    }
    case Format::kOtb: {
      OtbOutput o = writeOtb(set, page);
      w.bytes = std::move(o.bytes);
      usable = o.glyphs;
      break;
    }
    case Format::kTtf:
    case Format::kWoff2:
      // No layout is known for a bare glyph set, so the dots are square unless the target asks
      // otherwise.
      return writeOutline(set, target, page, std::nullopt);
    case Format::kOutline:
      throw FormatError("outline fonts are read, not written");
    case Format::kPcf:
      throw FormatError("PCF fonts are read, not written: write BDF for X");
  }
  // Tested after the bytes are built, but before they are returned: no file without glyphs leaves
  // through here.
  if (usable == 0) throw FormatError("the font has no glyph to write");
  w.glyphs = usable;
  return w;
}

namespace {

int withoutCharacter(const GlyphSet& set) {
  return static_cast<int>(std::count_if(set.glyphs.begin(), set.glyphs.end(),
                                        [](const Glyph& g) { return g.unicode.empty(); }));
}

std::string mebibytes(std::uint64_t bytes) {
  // Rounds up, so that a size just over a limit does not read as the limit itself: 1048576 bytes
  // is 1 MiB, 1048577 bytes is 2 MiB.
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

}  // namespace

Written writeFont(const Source& source, const Target& target, const CodePage& page) {
  // This comes before any choice of glyphs: with `set` empty, the paths below would report a font
  // without glyphs and hide the real reason.
  if (!source.unconverted.empty() && target.format != Format::kBdf) {
    throw FormatError("its characters are " + source.unconverted +
                      ", a character set iconv has no converter for, so no glyph can be given "
                      "its Unicode character; BDF keeps its codes (--to bdf)");
  }
  // Outline targets leave before the choice below, taking the source's layout along so that an
  // editor's file gets its printed dots.
  if (isOutlineTarget(target)) {
    return writeOutline(outlineGlyphs(source), target, page, source.layout);
  }
  // BDF takes any repertoire that has glyphs; PSF2, .hex and OTB take one by Unicode. PSF1, PNG
  // and the editors' layouts are not in the list and go by code.
  const GlyphSet& set = source.repertoire;
  // A font of another character set keeps its own codes only in BDF, which names the set.
  const bool whole =
      (target.format == Format::kBdf ||
       (set.by_unicode && (target.format == Format::kPsf || target.format == Format::kHex ||
                           target.format == Format::kOtb))) &&
      !set.glyphs.empty();
  if (!whole) {
    // Glyphs were read but none fell on the code page, as with a font of Chinese characters alone.
    // Without the count this would look the same as a font with no glyphs, which the call below
    // deals with.
    if (source.set.glyphs.empty() && source.out_of_range > 0) {
      throw FormatError("none of the font's " +
                        textio::countText(source.out_of_range, "glyph", "glyphs") +
                        " shows a character of the code page" +
                        (set.names.registry.empty()
                             ? std::string()
                             : " (its characters are " + characterSetName(set.names) + ")") +
                        "; BDF, PSF, .hex and OTB keep them");
    }
    return writeFont(source.set, target, page);
  }
  Written w;
  switch (target.format) {
    case Format::kBdf:
      w.bytes = writeBdf(set, page, &w.glyphs);
      break;
    case Format::kPsf: {
      // Worked out in 64 bits before anything is built, so that a huge font is refused without
      // first filling memory. A size equal to the limit still passes.
      const std::uint64_t size = psf2Size(set);
      if (size > kLargestOutput && !target.allow_large) {
        const Box cell = psf2Cell(set);
        throw FormatError("the PSF would be " + mebibytes(size) + ": its cell of " +
                          std::to_string(cell.width) + " by " + std::to_string(cell.height) +
                          " dots holds every glyph where it lies, and each of the " +
                          std::to_string(set.glyphs.size()) +
                          " glyphs takes a whole cell; give --allow-large to write it anyway");
      }
      PsfOutput p = writePsf2(set, page);
      w.bytes = target.gzip ? gzip(p.bytes) : std::move(p.bytes);
      w.clipped = p.clipped;
      w.dropped = p.dropped;
      w.glyphs = p.glyphs;
      // Glyphs without a character are what this format cannot address, so they take the place of
      // the code page's count.
      w.out_of_range = withoutCharacter(set);
      break;
    }
    case Format::kOtb: {
      OtbOutput o = writeOtb(set, page);
      w.bytes = std::move(o.bytes);
      w.glyphs = o.glyphs;
      w.out_of_range = withoutCharacter(set);
      break;
    }
    // Stands for .hex, the one format left that `whole` lets through. A format added to `whole`
    // needs its own case, or it would be written as .hex.
    default: {
      HexOutput h = writeHex(set, page);
      w.bytes = std::move(h.bytes);
      w.clipped = h.clipped;
      w.glyphs = h.glyphs;
      w.out_of_range = withoutCharacter(set);
      break;
    }
  }
  return w;
}

}  // namespace formats
