/*
 * Parses a conversion's command line, checks that the options suit the output format, reads the
 * source font, writes it in the target format and reports the counts. One Options object passes
 * through parse, settle and convertFile, and the later steps fill in what the earlier ones left
 * open, so their order matters. settle needs the parsed output name to find a format; convertFile
 * must have read the font before it can choose a dot shape, family name or sideways type. A
 * UsageError ends in status 2, a failure to read or write in status 1.
 */
#include "launcher/convert_command.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "formats/convert.h"
#include "formats/format_error.h"
#include "launcher/command_input.h"
#include "pc/host/options.h"
#include "pc/host/safe_write.h"
#include "textio/forms.h"

namespace launcher {
namespace {

constexpr std::string_view kName = "glyphcraft convert";

// The ranges and defaults told here are kept by hand: a change to a check in parse or to a default
// in Options needs the same change in this text.
constexpr std::string_view kUsage =
    "Usage: glyphcraft convert [options] INPUT OUTPUT\n"
    "\n"
    "Converts a font between the editors' font files and BDF, PSF (gzip'd or\n"
    "not), Unifont .hex and PNG sheets, reads X's PCF fonts, and draws TrueType\n"
    "or OpenType fonts in dots, and writes any of them as outline TrueType or\n"
    "WOFF2. The input's format is told by its content; the output's by --to,\n"
    "else by its extension (.bdf, .psf, .psf.gz, .hex, .otb, .png, .ttf, .woff2).\n"
    "INPUT or OUTPUT \"-\" is standard input or standard output.\n"
    "\n"
    "Options:\n"
    "  --to FORMAT         fx, proprinter, two-pass, sideways, lq-draft, lq,\n"
    "                      lq-proportional, bdf, psf, psf1, png, hex, otb (bitmap-\n"
    "                      only OpenType, for the desktop), ttf (outline\n"
    "                      TrueType), woff2 (the same for the web)\n"
    "  --dots square|printed\n"
    "                      ttf, woff2: each dot a square pixel, or round at the\n"
    "                      printer's pitch and dot size as on paper (default for\n"
    "                      the editors' files; square for the others)\n"
    "  --family NAME       ttf, woff2: the font's family name; default: the\n"
    "                      file's name for the editors' files, else the font's own\n"
    "  --specimen FILE.html\n"
    "                      ttf, woff2: also write a web page showing the font\n"
    "  --settings REPLIES  the replies to the save's questions, one Y or N each\n"
    "                      in the order the editor asks them (fx: 4; proprinter:\n"
    "                      3, or 2 ending in N; LQ: 2); default: their defaults\n"
    "  --type N            the sideways font type, 1 (TINY) to 7 (LINE DRAWING)\n"
    "  --spacing L,R       LQ left and right space of every character; default:\n"
    "                      from each glyph's box\n"
    "  --size PIXELS       outline fonts: pixels to the em; default: the largest\n"
    "                      size whose ascent and descent fit the editor's matrix\n"
    "                      around its baseline, 16 for the other formats\n"
    "  --no-hinting        outline fonts: filled as they stand, not fitted to the\n"
    "                      pixel grid first\n"
    "  --aspect printer|square\n"
    "                      editors' formats: glyphs widened to the printer's dots\n"
    "                      so they print as the source looks (default), or one\n"
    "                      source pixel to one column\n"
    "  --codepage NAME     cp437 (the PC's, default) or latin1: the character of\n"
    "                      each code\n"
    "  --allow-large       write an output larger than 64 MiB\n"
    "  -h, --help, --version\n"
    "See glyphcraft-convert(1).\n";

// What the command line asked for. Empty optionals and strings mean that the option was not given,
// which settle and convertFile rely on when they pick defaults.
struct Options {
  std::optional<formats::Target> target;
  std::string settings;
  // 0 means not given; --type itself accepts 1 to 7, so the two cannot be confused.
  int sideways_type = 0;
  std::optional<std::pair<int, int>> spacing;
  std::optional<int> size_px;
  bool hinting = true;
  bool square_dots = false;
  bool allow_large = false;
  // The outline fonts'.
  std::optional<formats::DotShape> dots;
  std::string family;
  std::string specimen;
  formats::CodePage page{formats::CodePage::Kind::kCp437};
  bool help = false;
  bool version = false;
  std::string input;
  std::string output;
};

// The text is split at its first comma: "3,4" gives 3 and 4, while "3,4,5" leaves "4,5" for the
// right space, which wholeNumber refuses. An empty side, as in "3,", is refused the same way.
std::pair<int, int> spacingOf(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) throw UsageError{"--spacing takes L,R"};
  return {wholeNumber(text.substr(0, comma), "the left space", 0, 42),
          wholeNumber(text.substr(comma + 1), "the right space", 0, 42)};
}

// The ids start at 256, above the character codes, because --help uses the letter 'h' as its id
// and shares a switch with these.
enum OptionId : int {
  kTo = 256,
  kSettings,
  kType,
  kSpacing,
  kSize,
  kCodepage,
  kNoHinting,
  kAspect,
  kAllowLarge,
  kDots,
  kFamily,
  kSpecimen,
  kVersion
};

// The flag tells whether the option takes a value. An entry added here also needs a case in parse
// or outlineOption, or else it is reported as an unknown option.
constexpr pc::OptionSpec kOptions[] = {
    {"to", true, kTo},
    {"settings", true, kSettings},
    {"type", true, kType},
    {"spacing", true, kSpacing},
    {"size", true, kSize},
    {"codepage", true, kCodepage},
    {"no-hinting", false, kNoHinting},
    {"aspect", true, kAspect},
    {"allow-large", false, kAllowLarge},
    {"dots", true, kDots},
    {"family", true, kFamily},
    {"specimen", true, kSpecimen},
    {"help", false, 'h'},
    {"version", false, kVersion},
};

// The outline fonts' options; false when `opt` is none of them.
bool outlineOption(const pc::GivenOption& opt, Options& o) {
  const std::string_view arg = opt.value;
  switch (opt.id) {
    case kDots:
      if (arg == "square") {
        o.dots = formats::DotShape::kSquare;
      } else if (arg == "printed") {
        o.dots = formats::DotShape::kPrinted;
      } else {
        throw UsageError{"--dots takes square or printed, not '" + std::string(arg) + "'"};
      }
      return true;
    case kFamily:
      // An empty name must be refused here, since an empty family later means that the option was
      // not given and the default would silently apply.
      if (arg.empty()) throw UsageError{"--family needs a name"};
      o.family = arg;
      return true;
    case kSpecimen:
      if (arg.empty()) throw UsageError{"--specimen needs a file name"};
      o.specimen = arg;
      return true;
    default:
      return false;
  }
}

// Options are applied in the order given, so a repeated one overrides the earlier. Values are
// checked on the way, which means that a bad value is an error even beside --help; whether an
// option suits the format is left to settle, as the format may not be known yet.
Options parse(const std::vector<std::string>& args) {
  // args[0] is the command's own name.
  const pc::GivenArguments given = pc::readOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()), kOptions);
  Options o;
  for (const pc::GivenOption& opt : given.options) {
    const std::string_view arg = opt.value;
    // The outline options are tried first; what they do not claim goes on to the switch, whose
    // default case rejects it.
    if (outlineOption(opt, o)) continue;
    switch (opt.id) {
      case kTo:
        o.target = formats::targetNamed(arg);
        if (!o.target) {
          throw UsageError{"unknown format '" + std::string(arg) + "'; the formats are " +
                           std::string(formats::kTargetNames)};
        }
        break;
      case kSettings:
        o.settings = arg;
        break;
      case kType:
        o.sideways_type = wholeNumber(arg, "--type", 1, 7);
        break;
      case kSpacing:
        o.spacing = spacingOf(arg);
        break;
      case kSize:
        o.size_px = wholeNumber(arg, "--size", 1, 1024);
        break;
      case kCodepage: {
        const auto page = formats::CodePage::named(arg);
        if (!page) throw UsageError{"unknown code page '" + std::string(arg) + "' (cp437, latin1)"};
        o.page = *page;
        break;
      }
      case kNoHinting:
        o.hinting = false;
        break;
      case kAspect:
        o.square_dots = squareDots(arg);
        break;
      case kAllowLarge:
        o.allow_large = true;
        break;
      case 'h':
        o.help = true;
        break;
      case kVersion:
        o.version = true;
        break;
      default:
        throw unusableOption(opt);
    }
  }
  // Returning before the operands are counted lets --help and --version stand alone. The target,
  // input and output are then unset, so such an Options must not reach settle.
  if (o.help || o.version) return o;
  if (given.operands.size() != 2) throw UsageError{"give one INPUT and one OUTPUT"};
  o.input = given.operands[0];
  o.output = given.operands[1];
  return o;
}

// The bitmap-only OpenType format does not count: it has no dot shape to choose and takes no
// specimen page.
bool isOutline(const formats::Target& t) {
  return t.format == formats::Format::kTtf || t.format == formats::Format::kWoff2;
}

// Needs a target already chosen, since it dereferences it; settle calls it last for that reason.
void settleOutline(Options& o) {
  formats::Target& t = *o.target;
  if (!isOutline(t) && (o.dots || !o.family.empty() || !o.specimen.empty())) {
    throw UsageError{"--dots, --family and --specimen are for ttf and woff2"};
  }
  // The page names the font by a relative path, and a font sent to standard output has none.
  if (!o.specimen.empty() && o.output == "-") {
    throw UsageError{"--specimen shows the font from its file: give OUTPUT a file name"};
  }
  // Dots may stay unset here; convertFile chooses the shape once it knows whether the source is an
  // editor's font.
  t.dots = o.dots;
  t.family = o.family;
}

// Completes the target from the extension and checks that the options belong to it.
void settle(Options& o) {
  // An explicit --to wins, and the extension is consulted only without it.
  if (!o.target) {
    o.target = formats::targetForName(o.output);
    if (!o.target) {
      throw UsageError{
          "the output's extension does not say its format: name it .bdf, .psf, "
          ".psf.gz, .hex, .otb, .png, .ttf or .woff2, or give --to (" +
          std::string(formats::kTargetNames) + ")"};
    }
  }
  formats::Target& t = *o.target;
  t.allow_large = o.allow_large;
  const bool editor = t.format == formats::Format::kEditor;
  if (!o.settings.empty()) {
    if (!editor) throw UsageError{"--settings is for the editors' formats"};
    // checkSettings answers with the reason for refusing, so an empty string means that the
    // replies suit this layout.
    const std::string why = formats::checkSettings(t.editor.layout, o.settings);
    if (!why.empty()) throw UsageError{"--settings: " + why};
    t.editor.settings = o.settings;
  }
  if (o.spacing) {
    if (!editor || !formats::isLq(t.editor.layout)) {
      throw UsageError{"--spacing is for lq-draft, lq and lq-proportional"};
    }
    t.editor.spacing = o.spacing;
  }
  // Only "square" can be caught here: "printer" leaves square_dots at its default of false and
  // passes with the other formats too.
  if (o.square_dots && !editor) throw UsageError{"--aspect is for the editors' formats"};
  t.editor.square_dots = o.square_dots;
  // The type may still be 0 here. That is no error yet, because convertFile can take it from a
  // source that is itself a sideways font.
  if (editor && t.editor.layout == formats::Layout::kSideways) {
    t.editor.sideways_type = o.sideways_type;
  }
  const bool psf = t.format == formats::Format::kPsf || t.format == formats::Format::kPsf1;
  // The name decides on compression even when --to gave the format: "--to psf" with "a.psf.gz" is
  // compressed, with "a.psf" it is not. For formats other than the two PSF ones a .gz ending
  // changes nothing.
  if (psf && o.output.ends_with(".gz")) t.gzip = true;
  settleOutline(o);
}

// The file's name without its folder and extensions: an editor file's family name.
std::string familyOf(const std::string& path) {
  if (path == "-") return {};
  std::string stem = std::filesystem::path(path).filename().string();
  const std::size_t dot = stem.find('.');
  // Cuts at the first dot, so "fonts/ROMAN.FNT.BAK" gives "ROMAN". A name that begins with a dot
  // is kept whole, as cutting it would leave nothing.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  return stem;
}

// The format's words for the report. The sideways type and the dot shape are settled during
// convertFile, so this is called after the font has been written.
std::string targetWords(const formats::Target& t) {
  switch (t.format) {
    case formats::Format::kEditor: {
      std::string s(formats::layoutName(t.editor.layout));
      if (t.editor.layout == formats::Layout::kSideways) {
        s += " type " + std::to_string(t.editor.sideways_type);
      }
      return s;
    }
    case formats::Format::kBdf:
      return "BDF";
    case formats::Format::kPsf:
      return t.gzip ? "gzip'd PSF2" : "PSF2";
    case formats::Format::kPsf1:
      return t.gzip ? "gzip'd PSF1" : "PSF1";
    case formats::Format::kPng:
      return "PNG sheet";
    case formats::Format::kHex:
      return ".hex";
    case formats::Format::kOtb:
      return "bitmap-only OpenType";
    case formats::Format::kTtf:
    case formats::Format::kWoff2: {
      // An unset dot shape adds no word to the name.
      const std::string shape = t.dots == formats::DotShape::kSquare    ? "square-dot "
                                : t.dots == formats::DotShape::kPrinted ? "printed-dot "
                                                                        : "";
      return shape + (t.format == formats::Format::kTtf ? "TrueType" : "WOFF2");
    }
    default:
      return "?";
  }
}

// The specimen page beside the font: the font by its path from the page's folder.
bool writeSpecimen(const Options& o, const formats::Source& source, const formats::Written& w,
                   std::ostream& err) {
  namespace fs = std::filesystem;
  // Both paths are made absolute first, because a relative path can be worked out only between two
  // paths of the same kind. With the page at /w/site/p.html and the font at /w/out/f.ttf the
  // result is ../out/f.ttf. The work is on the names alone, so symbolic links are not followed.
  const fs::path page = fs::absolute(o.specimen);
  const fs::path url = fs::absolute(o.output).lexically_relative(page.parent_path());
  // generic_string gives forward slashes, as a URL needs.
  const std::string html = formats::specimenFor(source, *o.target, o.page, w, url.generic_string());
  const pc::WriteResult result = pc::writeFileSafely(o.specimen, html);
  if (result.ok()) return true;
  err << kName << ": cannot write " << o.specimen << ": "
      << (result.not_regular ? "not a regular file" : std::strerror(result.error)) << "\n";
  return false;
}

// Reads the font, completes the target from what was read, writes the output and then the specimen
// page, and reports. It changes the target inside `o`, and later steps such as targetWords and
// writeSpecimen use those changes. It may still throw UsageError, for a missing sideways type that
// only the source could have supplied.
int convertFile(Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
  formats::Target& t = *o.target;
  const bool sideways_out =
      t.format == formats::Format::kEditor && t.editor.layout == formats::Layout::kSideways;
  formats::ReadOptions read;
  read.page = o.page;
  read.sideways_type = o.sideways_type;
  read.hinting = o.hinting;
  // A size the user gave is marked as asked for and takes the place of the fitting below.
  if (o.size_px) {
    read.size_px = *o.size_px;
    read.size_asked = true;
  } else if (t.format == formats::Format::kEditor && !(sideways_out && o.sideways_type == 0)) {
    // Size 0 goes with the ascent and descent the glyphs have to fit, so that the reader can find
    // the size itself. A sideways target without --type is left out, as its type, and so its
    // matrix, is not known before the font is read; it keeps the reader's default size, as the
    // other formats do.
    read.size_px = 0;
    read.fit_ascent = formats::editorAscent(t.editor);
    read.fit_descent = formats::editorDescent(t.editor);
  }
  // This applies to an editor target with --size as well, so it stands outside the branches above.
  if (t.format == formats::Format::kEditor) read.fit_dots = formats::drawingDots(t.editor);
  const std::string input = readInput(o.input, in);
  formats::Source source = formats::readFont(input, read);
  // For an editor's file the family always comes from the file name; from standard input it is
  // empty.
  if (source.editor) source.set.names.family = familyOf(o.input);
  // The editors' characters are printed characters: they look so unless told otherwise.
  // A font of no name of its own takes its file's.
  if (isOutline(t) && t.family.empty() && source.set.names.family.empty()) {
    t.family = familyOf(o.input);
  }
  // Only now is it known whether the source has an editor layout. A shape given with --dots is
  // left alone.
  if (isOutline(t) && !t.dots) {
    t.dots = source.layout ? formats::DotShape::kPrinted : formats::DotShape::kSquare;
  }
  // Without --type the sideways type can come only from a sideways source; any other source needs
  // the option. The check comes before writeFont, which needs the type.
  if (sideways_out && t.editor.sideways_type == 0) {
    if (!source.layout || source.layout->layout != formats::Layout::kSideways) {
      throw UsageError{"--to sideways needs --type 1 to 7"};
    }
    t.editor.sideways_type = source.layout->sideways_type;
  }
  // The output is built whole in memory, so a font that cannot be expressed in the format is
  // refused before the output file is touched.
  const formats::Written w = formats::writeFont(source, t, o.page);
  const bool to_stdout = o.output == "-";
  if (to_stdout) {
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    // Without the flush a full disk or closed pipe could go unnoticed until after success had been
    // reported.
    out.flush();
    if (!out) {
      err << kName << ": cannot write standard output\n";
      return 1;
    }
  } else {
    const pc::WriteResult result = pc::writeFileSafely(o.output, w.bytes);
    // Tested before ok() because this refusal has words of its own instead of an errno text.
    if (result.not_regular) {
      err << kName << ": " << o.output << " is not a regular file; nothing written\n";
      return 1;
    }
    if (!result.ok()) {
      err << kName << ": cannot write " << o.output << ": " << std::strerror(result.error) << "\n";
      return 1;
    }
  }
  // Comes after the font's own write, so a font that could not be stored gets no page pointing at
  // it.
  if (!o.specimen.empty() && !writeSpecimen(o, source, w, err)) return 1;
  // Glyphs a repertoire keeps are in range; an editor's layout reports the ones it has no
  // code for.
  const bool whole = !source.repertoire.glyphs.empty() &&
                     (t.format == formats::Format::kBdf || t.format == formats::Format::kPsf ||
                      t.format == formats::Format::kHex || t.format == formats::Format::kOtb ||
                      (isOutline(t) && source.repertoire.by_unicode));
  // When the whole repertoire was written, the source's own count does not apply and the writer's
  // dropped glyphs stand in for it: 3 dropped and 2 out of range report 5. Otherwise the counts of
  // reader and writer are added.
  const int out_of_range =
      whole ? w.dropped + w.out_of_range : source.out_of_range + w.out_of_range;
  // The report goes to the error stream, so that it cannot mix with a font sent to standard
  // output. The narrowed count appears for editor formats, the scaled words only when some glyph
  // was scaled, and the missing count is 0 when the whole repertoire was written.
  err << kName << ": " << (to_stdout ? "standard output" : o.output) << ": "
      << textio::countText(w.glyphs, "glyph", "glyphs") << " as " << targetWords(t) << " (read as "
      << source.format << "); " << w.clipped << " clipped, "
      << (t.format == formats::Format::kEditor ? std::to_string(w.narrowed) + " narrowed, " : "")
      << (w.scaled > 0 ? formats::scaledWords(w.scaled, w.letter_rows, w.scaled_rows) + ", " : "")
      << (whole ? 0 : source.missing) << " missing, " << out_of_range << " out of range\n";
  return 0;
}

}  // namespace

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return runConvert(args, std::cin, out, err);
}

int runConvert(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
  // Declared outside the try blocks because the handlers of the second one name the input from it.
  Options o;
  try {
    o = parse(args);
    // Must come before settle, which would complain about the missing output name.
    if (o.help || o.version) return answerHelpOrVersion(o.help, kName, kUsage, out, err);
    settle(o);
  } catch (const UsageError& e) {
    err << kName << ": " << e.message << "\nTry 'glyphcraft convert --help' for more.\n";
    return 2;
  }
  // A second block, because font and memory errors need the input's name, which is known only
  // after parsing. UsageError is caught again for the sideways type check in convertFile.
  try {
    return convertFile(o, in, out, err);
  } catch (const UsageError& e) {
    err << kName << ": " << e.message << "\nTry 'glyphcraft convert --help' for more.\n";
    return 2;
  } catch (const formats::FormatError& e) {
    err << kName << ": " << inputName(o.input) << ": " << e.what() << "; nothing written\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << kName << ": " << inputName(o.input)
        << ": not enough memory for the font; nothing written\n";
    return 1;
  }
}

}  // namespace launcher
