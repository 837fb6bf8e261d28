/*
 * Turns a font file and a text into one block of printer bytes and sends it to the chosen
 * destination. downloadFor reads the font and yields the download bytes with a table of the codes
 * they define; printJob joins them with the text, switching between the download set and the
 * printer's ROM by that table. printText does both before it creates the port, so a bad font or
 * unreadable text sends nothing. Once the port is in use, a break or printer error abandons the
 * job. runPrint turns the outcomes into exit statuses: 2 for a bad command line or time-out
 * variable, 130 for a break, 1 for other failures.
 */
#include "launcher/print_command.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "font/end_mark.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "launcher/command_input.h"
#include "normal/font_codec.h"
#include "pc/charset.h"
#include "pc/error.h"
#include "pc/host/options.h"
#include "pc/host/printer_port.h"
#include "pc/host/sigint_console.h"
#include "pc/printer.h"
#include "pc/utf8.h"
#include "textio/forms.h"

namespace launcher {
namespace {

constexpr std::string_view kName = "glyphcraft print";
// The shell's status of a program ended by Ctrl-C, which the editors give too.
constexpr int kBreakStatus = 130;

constexpr std::string_view kUsage =
    "Usage: glyphcraft print --font FILE [options] [TEXT|-]\n"
    "\n"
    "Prints TEXT (UTF-8; none or \"-\": standard input) in the font of FILE: the font\n"
    "is downloaded as the editors' F1 does with its default answers, the text goes\n"
    "out through code page 437 with the download set active, and the download set\n"
    "is switched off at the end. Codes the font lacks print from the printer's ROM.\n"
    "FILE is an FX, Proprinter or LQ font file of the editors, or BDF, PSF, PCF,\n"
    ".hex, OTB, TrueType or OpenType, fitted to the printer's dots as glyphcraft\n"
    "convert does.\n"
    "\n"
    "Options:\n"
    "  --font FILE      the font\n"
    "  --to LAYOUT      fx, proprinter, lq-draft, lq or lq-proportional: the printer\n"
    "                   and type of a font that is not an editor's file (default\n"
    "                   fx), or another type for one that is\n"
    "  --size PIXELS    outline fonts: pixels to the em; default: the largest that\n"
    "                   fits the layout's matrix\n"
    "  --aspect printer|square\n"
    "                   fonts of other formats: widened to the printer's dots\n"
    "                   (default) or one pixel a column\n"
    "  --printer DEST   a file or device (appended to), |command, cups:QUEUE or\n"
    "                   socket://HOST[:PORT]; default GLYPHCRAFT_PRINTER, else\n"
    "                   lpt1.prn in the working directory\n"
    "  --printer-timeout SECONDS\n"
    "                   how long the printer may take nothing (0: for ever); default\n"
    "                   GLYPHCRAFT_PRINTER_TIMEOUT, else 10\n"
    "  -h, --help, --version\n"
    "See glyphcraft-print(1).\n";

struct Options {
  std::string font;
  std::optional<formats::Layout> layout;
  std::optional<int> size_px;
  bool square_dots = false;
  std::optional<std::string> printer;
  // Kept as text, but parse has already checked that it converts.
  std::optional<std::string> timeout;
  std::optional<std::string> text;  // nothing: standard input
  bool help = false;
  bool version = false;
};

// Starts above the character codes, as --help has the letter 'h' for its id.
enum OptionId : int { kFont = 256, kTo, kSize, kAspect, kPrinter, kTimeout, kVersion };

constexpr pc::OptionSpec kOptions[] = {
    {"font", true, kFont},       {"to", true, kTo},
    {"size", true, kSize},       {"aspect", true, kAspect},
    {"printer", true, kPrinter}, {"printer-timeout", true, kTimeout},
    {"help", false, 'h'},        {"version", false, kVersion},
};

// Two-pass and sideways fonts hold no download characters. The test serves both the --to option
// and the layout found in an editor's file.
bool downloads(formats::Layout layout) {
  return layout != formats::Layout::kTwoPass && layout != formats::Layout::kSideways;
}

Options parse(const std::vector<std::string>& args) {
  const pc::GivenArguments given = pc::readOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()), kOptions);
  Options o;
  for (const pc::GivenOption& opt : given.options) {
    switch (opt.id) {
      case kFont:
        o.font = opt.value;
        break;
      case kTo:
        o.layout = formats::layoutNamed(opt.value);
        if (!o.layout || !downloads(*o.layout)) {
          throw UsageError{"--to is fx, proprinter, lq-draft, lq or lq-proportional, not '" +
                           opt.value + "'"};
        }
        break;
      case kSize:
        o.size_px = wholeNumber(opt.value, "--size", 1, 1024);
        break;
      case kAspect:
        o.square_dots = squareDots(opt.value);
        break;
      case kPrinter:
        o.printer = opt.value;
        break;
      case kTimeout:
        // Converted here only as a check, so that a bad number is refused as a usage error before
        // the font is read.
        if (!pc::printerTimeoutMs(opt.value)) {
          throw UsageError{"--printer-timeout takes a number of seconds, not '" + opt.value + "'"};
        }
        o.timeout = opt.value;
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
  if (o.help || o.version) return o;
  if (o.font.empty()) throw UsageError{"give the font with --font FILE"};
  if (given.operands.size() > 1) {
    throw UsageError{"give the text as one argument (quote it), or on standard input"};
  }
  // Without an operand, or with "-", text stays unset and standard input is read. An empty
  // argument is different: it counts as a text of no characters.
  if (!given.operands.empty() && given.operands[0] != "-") o.text = given.operands[0];
  return o;
}

// The layout of an editor's file: the printer its commands are for, the LQ type its mode
// selection names.
formats::Layout fileLayout(const formats::EditorGuess& guess, std::string_view bytes) {
  // The guess kFx covers both printers here, so the download's start bytes decide. Only a file
  // with the Proprinter's start and without the FX one is taken for Proprinter; one with both or
  // neither stays FX.
  if (guess.layout == formats::Layout::kFx) {
    const bool fx = bytes.find(normal::codec::fx::kStartBytes) != std::string_view::npos;
    const bool pro = bytes.find(normal::codec::proprinter::kStartBytes) != std::string_view::npos;
    return pro && !fx ? formats::Layout::kProprinter : formats::Layout::kFx;
  }
  if (formats::isLq(guess.layout)) {
    if (bytes.starts_with("\x1bp\x01")) return formats::Layout::kLqProportional;
    // The length is given because the last byte is zero, which would end a plain C string after
    // two bytes. A file that starts with neither selection is taken for the ordinary LQ type.
    if (bytes.starts_with(std::string_view("\x1bx\x00", 3))) return formats::Layout::kLqDraft;
    return formats::Layout::kLq;
  }
  return guess.layout;
}

// A font made ready for printJob, together with the counts and words that printText reports.
struct Download {
  formats::Layout layout = formats::Layout::kFx;
  std::string bytes;      // the download without the file's end mark
  std::vector<bool> has;  // by code: the download defines it
  int glyphs = 0;
  int clipped = 0;
  int narrowed = 0;
  std::string scaled;  // the glyphs drawn smaller, in words ("" for none)
  std::string format;  // the font's, in words
};

// The codes a layout's printer takes download characters for.
bool downloadCode(formats::Layout layout, int code) {
  // Codes outside 32 to 127 are not counted as defined on the LQ printers, so printJob takes them
  // from the ROM.
  if (formats::isLq(layout)) return code >= 32 && code <= 127;
  if (layout == formats::Layout::kProprinter) return normal::codec::proprinterCode(code);
  return true;
}

// Builds the download for the layout of --to, for the file's own layout when it is an editor's
// file, or for FX. The reader needs a layout to fit glyphs to before the file's kind is known, so
// the fitting uses --to or FX, and the file's own layout is put in afterwards.
Download downloadFor(const Options& o, std::istream& in) {
  const std::string bytes = readInput(o.font, in);
  formats::ReadOptions read;
  formats::EditorTarget target;
  target.layout = o.layout.value_or(formats::Layout::kFx);
  target.square_dots = o.square_dots;
  // Size 0 goes with the fit values below and leaves the size to the reader; size_asked tells it
  // whether the number came from the user.
  read.size_px = o.size_px.value_or(0);
  read.size_asked = o.size_px.has_value();
  read.fit_ascent = formats::editorAscent(target);
  read.fit_descent = formats::editorDescent(target);
  read.fit_dots = formats::drawingDots(target);
  formats::Source source = formats::readFont(bytes, read);
  if (source.editor) {
    // The check is made even when --to is given: a two-pass or sideways file is refused, not
    // converted to another layout.
    const formats::Layout own = fileLayout(*source.layout, bytes);
    if (!downloads(own)) {
      throw formats::FormatError("a " + source.format +
                                 " holds no download characters; give an FX, Proprinter or LQ "
                                 "font");
    }
    // This must come before writeEditorFile, which writes for target.layout.
    if (!o.layout) target.layout = own;
  }
  const formats::EditorOutput written = formats::writeEditorFile(source.set, target);
  Download d;
  d.layout = target.layout;
  d.bytes = std::string(font::fontFileData(written.bytes));
  d.has.assign(256, false);
  // The table has to match what the printer will really hold. A code marked here but not taken by
  // the printer would be sent with the download set on and lack its character, so codes the layout
  // does not take stay false.
  for (const pc::GlyphRecord& r : formats::editorGlyphs(source.set, target).records) {
    if (r.code >= 0 && r.code < 256 && downloadCode(d.layout, r.code)) {
      d.has[static_cast<std::size_t>(r.code)] = true;
    }
  }
  d.glyphs = written.glyphs;
  d.clipped = written.clipped;
  d.narrowed = written.narrowed;
  d.scaled = formats::scaledWords(written.scaled, written.letter_rows, written.scaled_rows);
  d.format = source.format;
  return d;
}

// The download set on and off: ESC % on the Epson printers, the draft download mode and the
// ROM's draft mode on the Proprinter.
std::string_view downloadSet(formats::Layout layout, bool on) {
  using namespace std::string_view_literals;
  if (layout == formats::Layout::kProprinter) {
    return normal::codec::proprinterModeBytes(on ? normal::codec::ProprinterMode::kDraft
                                                 : normal::codec::ProprinterMode::kDownloadOff);
  }
  // The sv suffix keeps the zero bytes: both strings are four bytes long, and as plain C strings
  // they would lose their ends.
  return on ? "\x1b%\x01\x00"sv : "\x1b%\x00\x00"sv;
}

// Words for an error number when the port has no note of its own. printText adds the number
// itself, so an unlisted one can still be told from the message.
std::string printerFailure(int number) {
  switch (number) {
    case 24:
      return "the printer took nothing within the time-out";
    case 25:
    case 72:
      return "the printer could not be written to";
    case 27:
      return "the printer is out of paper";
    case 68:
      return "there is no printer there";
    case 71:
      return "the printer is not ready";
    default:
      return "the printer failed";
  }
}

std::string codePoint(char32_t c) {
  char text[16];
  // At least four digits, more when needed: a tab gives U+0009 and an emoji U+1F600. The longest
  // result, "U+" with eight digits and the ending zero, takes 11 of the 16 bytes.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Order matters here: font, text, job and time-out are complete before the port is created, so
// their errors leave the printer alone.
int printText(const Options& o, std::istream& in, std::ostream& err, const char* env_printer,
              const char* env_timeout) {
  const Download download = downloadFor(o, in);
  const std::string text = o.text ? *o.text : readInput("-", in);
  const PrintJob job = printJob(download.layout, download.bytes, download.has, text);

  const std::string destination = pc::printerDestination(o.printer, env_printer);
  std::optional<int> timeout_ms = pc::kDefaultPrinterTimeoutMs;
  if (o.timeout) {
    // Sure to hold a value, as parse refused text that does not convert; the port's construction
    // below dereferences it.
    timeout_ms = pc::printerTimeoutMs(*o.timeout);
  } else if (env_timeout != nullptr && *env_timeout != '\0') {
    // The environment is consulted only without --printer-timeout, and an empty variable counts as
    // unset. Unlike the option it has not been checked yet, so a bad value ends the command here
    // with the status of a usage error.
    timeout_ms = pc::printerTimeoutMs(env_timeout);
    if (!timeout_ms) {
      err << kName << ": " << pc::kPrinterTimeoutEnvVariable << " is not a number of seconds: '"
          << env_timeout << "'\n";
      return 2;
    }
  }
  // Ctrl-C while the printer is waited for ends the wait as in the editors, so that the job
  // is called off rather than left in a queue by a killed process.
  pc::SigintConsole breaks;
  pc::PrinterPort port(destination, *timeout_ms);
  // Connected before the first write, so that a break is noticed during it.
  port.watch(&breaks);
  try {
    // One write: the whole job is one print job on a queue or a connection.
    port.write(job.bytes, false);
    // Inside the try as well, because an error or break can still come up while the job is being
    // completed.
    port.finish();
  } catch (const pc::Break&) {
    port.abandon();
    err << "*Break\n";
    return kBreakStatus;
  } catch (const pc::Error& e) {
    port.abandon();
    // The port's own note is preferred, and the general words for the number stand in when it is
    // empty.
    const std::string why =
        port.failureNote().empty() ? printerFailure(e.number()) : port.failureNote();
    err << kName << ": " << destination << ": " << why << " (error " << e.number() << ")\n";
    return 1;
  }
  err << kName << ": " << destination << ": "
      << textio::countText(job.characters, "character", "characters") << " in "
      << textio::countText(download.glyphs, "download character", "download characters") << " for "
      << formats::layoutName(download.layout) << " (read as " << download.format << "; "
      << download.clipped << " clipped, " << download.narrowed << " narrowed"
      << (download.scaled.empty() ? "" : ", " + download.scaled) << "), " << job.from_rom
      << " from the printer's ROM\n";
  if (job.unprintable > 0) {
    err << kName << ": " << textio::countText(job.unprintable, "character", "characters")
        << " outside code page 437 or control characters printed as '?':";
    for (char32_t c : job.unprintable_list) err << " " << codePoint(c);
    // The list stops at eight entries while the count goes on: 10 such characters print eight code
    // points and then the dots. A character that occurs twice is listed twice.
    if (job.unprintable > static_cast<int>(job.unprintable_list.size())) err << " ...";
    err << "\n";
  }
  return 0;
}

}  // namespace

// Builds the job's bytes without touching a printer: the download, the switch to it, the text in
// code page 437 and the switch back. `has` is indexed by code and decides, character by character,
// whether the download set or the ROM prints it. The counts for the report are gathered on the
// way.
PrintJob printJob(formats::Layout layout, std::string_view download, const std::vector<bool>& has,
                  std::string_view text) {
  constexpr std::size_t kListed = 8;
  PrintJob job;
  job.bytes = download;
  // The editors' F1 ends the normal editor's download with a line end; the LQ's prints its
  // characters first.
  if (!formats::isLq(layout)) job.bytes += "\r\n";
  job.bytes += downloadSet(layout, true);
  // Codes 128 to 159 printable: ESC 6 on the Epson printers, character set 2 on the Proprinter.
  job.bytes += "\x1b\x36";
  // Mirrors the state the bytes so far leave the printer in; it starts true because the set was
  // switched on just above. Every later switch must update it.
  bool set_on = true;
  bool line_open = false;
  // The loop has no step of its own: utf8At moves `at` past what it read, so after the call `at`
  // stands on the next character.
  for (std::size_t at = 0; at < text.size();) {
    // A byte that starts no character, or a character cut short, prints as U+FFFD would.
    const char32_t c = pc::utf8At(text, at).value_or(0xFFFD);
    // Drops the first half of a CR LF pair, so that the pair gives one line end. A lone CR goes on
    // and is printed as '?' like other control characters.
    if (c == '\r' && at < text.size() && text[at] == '\n') continue;
    if (c == '\n') {
      job.bytes += "\r\n";
      line_open = false;
      continue;
    }
    ++job.characters;
    line_open = true;
    // Control characters are kept from the printer, where they could act as commands; a tab or ESC
    // in the text becomes '?'.
    std::optional<std::uint8_t> code = c < 32 || c == 127 ? std::nullopt : pc::unicodeToCp437(c);
    if (!code) {
      if (job.unprintable_list.size() < kListed) job.unprintable_list.push_back(c);
      ++job.unprintable;
      // The substitute goes through the same font test as other characters and counts as a ROM
      // character if the font lacks it.
      code = '?';
    }
    const bool in_font = *code < has.size() && has[*code];
    if (!in_font) ++job.from_rom;
    // Switching only on a change keeps the job short. For "AbcD" in a font with capitals alone,
    // the set goes off before b and on again before D, and from_rom counts 2.
    if (in_font != set_on) {
      job.bytes += downloadSet(layout, in_font);
      set_on = in_font;
    }
    job.bytes += static_cast<char>(*code);
  }
  // Ends a last line that had no line end; a text that already closes with one gets no second.
  if (line_open) job.bytes += "\r\n";
  // The printer is left with the download set off, and nothing is sent if the last character
  // already came from the ROM.
  if (set_on) job.bytes += downloadSet(layout, false);
  return job;
}

int runPrint(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, const char* env_printer, const char* env_timeout) {
  Options o;
  try {
    o = parse(args);
  } catch (const UsageError& e) {
    err << kName << ": " << e.message << "\nTry 'glyphcraft print --help' for more.\n";
    return 2;
  }
  // parse returns early for these two options without asking for a font, so they must be answered
  // before printText.
  if (o.help || o.version) return answerHelpOrVersion(o.help, kName, kUsage, out, err);
  try {
    return printText(o, in, err, env_printer, env_timeout);
  } catch (const formats::FormatError& e) {
    err << kName << ": " << inputName(o.font) << ": " << e.what() << "; nothing printed\n";
    return 1;
  } catch (const std::bad_alloc&) {
    // bad_alloc is not a runtime_error, so it needs a handler of its own.
    err << kName << ": not enough memory; nothing printed\n";
    return 1;
  } catch (const std::runtime_error& e) {
    // The port is created outside the try block in printText, so a runtime_error thrown during its
    // construction arrives here.
    err << kName << ": " << e.what() << "; nothing printed\n";
    return 1;
  }
}

}  // namespace launcher
