/*
 * Turns a foreign font file into character records for an editor's layout. import reads the file,
 * importBytes has it recognised and parsed, and importRead does the conversion: a glyph set is
 * chosen by format, mapped through the code page, then turned into the editor's glyphs. A file not
 * recognised as a foreign font goes back as the editor's own, while one that is recognised but
 * cannot be converted is refused with a reason.
 */
#include "formats/foreign_fonts.h"

#include <algorithm>
#include <utility>

#include "formats/character_set.h"
#include "formats/convert.h"
#include "formats/editor_fonts.h"
#include "formats/format_error.h"
#include "formats/hex.h"
#include "formats/outline.h"
#include "formats/png_sheet.h"
#include "formats/recognise.h"

namespace formats {
namespace {

using Kind = pc::ImportResult::Kind;

// Drawn at the height of the editor's matrix, as the converter draws it by default; a font of
// bitmap strikes only, from its largest strike within that height, since F3 asks no size.
Rendered drawToFit(std::string_view bytes, int height, const CodePage& page, StopCheck* check) {
  // The first failure is the one reported, since it speaks of the height really wanted; later ones
  // would name smaller sizes the user did not ask for. Its text is cut at " (give", where present.
  std::string first;
  for (int size = height; size > 0; --size) {
    try {
      return renderOutline(bytes, size, page, true, check);
    } catch (const FormatError& e) {
      if (first.empty())
        first = std::string(e.what()).substr(0, std::string(e.what()).find(" (give"));
      // Only a missing strike is worth another try one dot smaller; another failure ends the
      // search. This rests on the wording of renderOutline's message, so the two must change
      // together.
      if (std::string_view(e.what()).find("no strike") == std::string_view::npos) break;
    }
  }
  throw FormatError(first);
}

// Leaves the kind as ImportResult starts it; an empty reason means there is nothing to tell the
// user.
pc::ImportResult own(std::string why) {
  pc::ImportResult r;
  r.why = std::move(why);
  return r;
}

}  // namespace

bool ForeignFonts::mayRead(std::string_view head) const {
  return hasForeignSignature(head) || looksLikeHex(head);
}

pc::ImportResult ForeignFonts::import(pc::InputFile& file, const pc::FontLayout& layout,
                                      pc::Console& console) {
  pc::ConsoleStop check(console);
  std::string bytes;
  try {
    bytes = readBounded(file, &check);
  } catch (const FormatError& e) {
    return own(e.what());
  }
  return importBytes(bytes, layout, &check);
}

pc::ImportResult ForeignFonts::importBytes(std::string_view file, const pc::FontLayout& layout,
                                           StopCheck* check) const {
  return importRead(file, readForeign(file, check), layout, check);
}

pc::ImportResult ForeignFonts::importRead(std::string_view file, ForeignRead read,
                                          const pc::FontLayout& layout, StopCheck* check) const {
  // Must come before targetFor, so that a sideways layout whose type is not 1 to 7 is never turned
  // into a target.
  if (layout.layout == Layout::kSideways &&
      (layout.sideways_type < 1 || layout.sideways_type > 7)) {
    return own({});
  }
  if (!read.format) return own(std::move(read.why));
  const Recognised kind = *read.format;
  // For a gzip file this is a view into read.unpacked, so that string must stay unmoved and
  // unchanged while body is in use.
  const std::string_view body = kind.gzip ? std::string_view(read.unpacked) : file;
  const EditorTarget target = targetFor(layout);
  pc::ImportResult r;
  try {
    GlyphSet set;
    switch (kind.format) {
      case Foreign::kPng:
        set = readPngSheet(body, check);
        break;
      case Foreign::kOutline: {
        Rendered drawn = drawToFit(body, matrixHeight(target), page_, check);
        set = std::move(drawn.set);
        r.font.missing = drawn.missing;
        break;
      }
      default:
        set = std::move(read.set);
        if (const std::string charset = unconvertedSet(set); !charset.empty()) {
          throw FormatError("its characters are " + charset +
                            ", a character set iconv has no converter for");
        }
        break;
    }
    const MapCounts counts = mapThrough(set, page_);
    // Added, not assigned: an outline font has already stored the characters its drawing lacked.
    r.font.missing += counts.missing;
    EditorGlyphs glyphs = editorGlyphs(set, target);
    r.font.records = std::move(glyphs.records);
    r.font.clipped = glyphs.clipped;
    r.font.out_of_range = counts.out_of_range + glyphs.out_of_range;
  } catch (const FormatError& e) {
    // From here the format is known, so a failure is a refusal that names it, not a file handed
    // back as the editor's own.
    r.kind = Kind::kRefused;
    r.why = foreignWords(kind) + ": " + e.what();
    return r;
  }
  r.kind = Kind::kImported;
  return r;
}

}  // namespace formats
