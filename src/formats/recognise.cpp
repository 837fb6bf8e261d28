/*
 * Decides whether bytes are a foreign font by running the real parsers. readForeign unpacks gzip
 * first, then has parseBitmapFont try the bitmap formats, and turns to PNG and outline fonts only
 * for bytes that were not packed and that no bitmap check claimed. A failure leaves `format` empty
 * and its reason in `why`; bytes that resemble nothing leave both empty.
 */
#include "formats/recognise.h"

#include "formats/bdf.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "formats/hex.h"
#include "formats/outline.h"
#include "formats/pcf.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"

namespace formats {
namespace {

// The bitmap formats, parsed whole; `why` says what failed.
std::optional<Foreign> parseBitmapFont(std::string_view bytes, GlyphSet& set, std::string& why,
                                       StopCheck* check) {
  try {
    // The first check that matches decides: if its reader then fails, no later format is tried.
    // `set` is assigned only after a reader returns, so a failure leaves it as it was.
    if (looksLikePsf(bytes)) {
      set = readPsf(bytes, check);
      // The whole magic has matched by now, so the first byte exists and is enough to tell the two
      // versions apart.
      return bytes[0] == 0x36 ? Foreign::kPsf1 : Foreign::kPsf2;
    }
    if (looksLikeBdf(bytes)) {
      set = readBdf(bytes, check);
      return Foreign::kBdf;
    }
    if (looksLikePcf(bytes)) {
      set = readPcf(bytes, check);
      return Foreign::kPcf;
    }
    if (looksLikeHex(bytes)) {
      set = readHex(bytes, check);
      return Foreign::kHex;
    }
  } catch (const FormatError& e) {
    why = e.what();
  }
  return std::nullopt;
}

}  // namespace

ForeignRead readForeign(std::string_view bytes, StopCheck* check) {
  ForeignRead r;
  if (isGzip(bytes)) {
    try {
      r.unpacked = gunzip(bytes, kLargestFontFile, false, check);
    } catch (const FormatError& e) {
      r.why = e.what();
      return r;
    }
    if (const auto f = parseBitmapFont(r.unpacked, r.set, r.why, check)) {
      r.format = Recognised{*f, true};
    } else if (r.why.empty()) {
      r.why = "the gzip stream holds no font this program reads";
    }
    return r;
  }
  if (const auto f = parseBitmapFont(bytes, r.set, r.why, check)) {
    r.format = Recognised{*f, false};
    return r;
  }
  // A reason here means the bytes began like a bitmap font and broke off, which settles the
  // matter.
  if (!r.why.empty()) return r;
  if (looksLikePng(bytes)) {
    r.why = pngProblem(bytes);
    if (r.why.empty()) r.format = Recognised{Foreign::kPng, false};
  } else if (looksLikeOutline(bytes)) {
    r.why = outlineProblem(bytes);
    if (r.why.empty()) r.format = Recognised{Foreign::kOutline, false};
  }
  return r;
}

std::optional<Recognised> recogniseForeign(std::string_view bytes, StopCheck* check) {
  return readForeign(bytes, check).format;
}

std::string foreignWords(const Recognised& r) {
  std::string s = r.gzip ? "gzip'd " : "";
  switch (r.format) {
    case Foreign::kBdf:
      return s + "BDF font";
    case Foreign::kPsf1:
      return s + "PSF1 font";
    case Foreign::kPsf2:
      return s + "PSF2 font";
    case Foreign::kPcf:
      return s + "PCF font";
    case Foreign::kHex:
      return s + ".hex font";
    case Foreign::kPng:
      return s + "PNG sheet";
    case Foreign::kOutline:
      return s + "outline font";
  }
  return s;
}

}  // namespace formats
