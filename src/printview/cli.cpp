/*
 * Turns the command line into one run: either the network listener, or one captured stream drawn
 * to PNG or PDF. In the second case the output is chosen and tested before the stream is read,
 * then the printer is settled, by option or by guess. The interpreter feeds the rasteriser, which
 * asks the page writer whether a page is wanted and hands it each finished image. Write failures
 * travel as exceptions from inside those callbacks back to run(), while read errors and malformed
 * data are reported after the drawing. The exit status is 2 for wrong arguments, 1 for a failed or
 * malformed run and 0 otherwise.
 */
#include "printview/cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "pc/host/file_io.h"
#include "pc/host/options.h"
#include "pc/host/safe_write.h"
#include "printview/interpreter.h"
#include "printview/listener.h"
#include "printview/pdf.h"
#include "printview/render.h"

namespace printview {
namespace {

// The ranges and defaults are plain text here and again in the messages of parseArguments; they
// have to be changed together with the constants the code tests.
constexpr const char* kUsage =
    "Usage: printview [OPTION]... INPUT [OUTPUT]\n"
    "  or:  printview --listen [HOST:]PORT [--out DIR] [OPTION]...\n"
    "Renders a captured printer stream (e.g. lpt1.prn) as pictures of the paper.\n"
    "INPUT or OUTPUT \"-\" is standard input or standard output.\n"
    "With --listen it is a network printer's raw port: each connection is one job,\n"
    "written to DIR as one PDF (default) or PNG pages, until Ctrl-C or SIGTERM.\n"
    "  --printer fx|proprinter|lq1500\n"
    "                   the printer the stream is for (guessed if not given)\n"
    "  --format png|pdf PNG files, one a page (default), or one PDF file (the default\n"
    "                   of --listen)\n"
    "  --dpi N          pixels per inch, 72 to 1440 (default 720)\n"
    "  --pages A-B      only pages A to B (also A, A- or -B)\n"
    "  --compression N  PNG or PDF compression 0 to 9 (default 1, the fastest)\n"
    "  --paper INCHES   the paper's width, 3 to 16 (default 8.5; over 10 is a wide\n"
    "                   carriage of 136 columns, e.g. 14.875)\n"
    "  --as-designed    also draw the dots the printer leaves out\n"
    "  --listen [HOST:]PORT\n"
    "                   take jobs on PORT (9100 if only HOST is given) of HOST\n"
    "                   (default 127.0.0.1; 0.0.0.0 or :: for every network)\n"
    "  --out DIR        the folder for the jobs' pages (default: the current one)\n"
    "  --idle-timeout SECONDS\n"
    "                   a connection that sends nothing for this long ends its job\n"
    "                   (default 60)\n"
    "  --help, --version\n";

enum class Format { kPng, kPdf };

// Filled by parseArguments and only read afterwards. The initial values are what holds when an
// option is not given.
struct Options {
  std::optional<Family> family;
  Format format = Format::kPng;
  // Tells a chosen PNG from the default one: an OUTPUT ending in ".pdf" and --listen both turn to
  // PDF unless a format was asked for.
  bool format_given = false;
  int dpi = kDotsPerInch;
  int first_page = 1;
  // Pages count from 1 here, and from 0 in PageWriter; the largest int stands for "to the end".
  int last_page = std::numeric_limits<int>::max();
  int compression = kDefaultCompression;
  std::int64_t paper_width = kPaperWidth;
  ReadOptions read;
  std::string input;
  std::optional<std::string> output;
  std::optional<ListenAddress> listen;
  std::optional<std::string> out_folder;
  int idle_timeout_ms = kDefaultIdleTimeoutMs;
  // Kept apart from the range, since "--pages 1-" leaves the range at its defaults and must still
  // be refused with --listen.
  bool pages_given = false;
};

std::optional<Family> parseFamily(std::string_view name) {
  if (name == "fx") return Family::kFx;
  if (name == "proprinter") return Family::kProprinter;
  if (name == "lq1500") return Family::kLq1500;
  return std::nullopt;
}

// The whole text must be a number in the range, both ends included. Empty text, "12x", a leading
// '+' and a value too large for int all give nothing.
std::optional<int> parseNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Inches as a decimal number ("8.5", "14.875") within the widths a carriage takes, in paper
// units.
std::optional<std::int64_t> parseInches(std::string_view text) {
  double inches = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), inches);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  const auto units = static_cast<std::int64_t>(std::lround(inches * kUnitsPerInch));
  if (!(inches >= 0) || units < kMinPaperWidth || units > kMaxPaperWidth) return std::nullopt;
  return units;
}

// "A-B", "A", "A-" or "-B", pages counted from 1.
bool parsePages(std::string_view text, int& first, int& last) {
  // Split at the first dash: "3-5" gives 3 to 5, "3-" 3 to the end and "-5" 1 to 5. In "1-2-3" the
  // second part is "2-3", which is no number, so it is refused. `first` and `last` change only on
  // success.
  const std::size_t dash = text.find('-');
  const int most = std::numeric_limits<int>::max();
  if (dash == std::string_view::npos) {
    const auto n = parseNumber(text, 1, most);
    if (!n) return false;
    first = last = *n;
    return true;
  }
  const std::string_view a = text.substr(0, dash);
  const std::string_view b = text.substr(dash + 1);
  // A lone "-" would otherwise mean all pages.
  if (a.empty() && b.empty()) return false;
  const auto from = a.empty() ? std::optional<int>(1) : parseNumber(a, 1, most);
  const auto to = b.empty() ? std::optional<int>(most) : parseNumber(b, 1, most);
  if (!from || !to || *from > *to) return false;
  first = *from;
  last = *to;
  return true;
}

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Nonzero: exit with it (a message was given); 0 and done set: help or version answered.
int parseArguments(const std::vector<std::string>& args, Options& o, Console& c, bool& done) {
  // The ids begin at 256, above the characters, so that none can equal the 'h' used for help.
  enum : int {
    kPrinter = 256,
    kFormat,
    kDpi,
    kPages,
    kCompression,
    kPaper,
    kAsDesigned,
    kVersion,
    kListen,
    kOut,
    kIdleTimeout
  };
  static constexpr pc::OptionSpec kLong[] = {{"printer", true, kPrinter},
                                             {"format", true, kFormat},
                                             {"dpi", true, kDpi},
                                             {"pages", true, kPages},
                                             {"compression", true, kCompression},
                                             {"paper", true, kPaper},
                                             {"as-designed", false, kAsDesigned},
                                             {"listen", true, kListen},
                                             {"out", true, kOut},
                                             {"idle-timeout", true, kIdleTimeout},
                                             {"help", false, 'h'},
                                             {"version", false, kVersion}};
  // Status 2 marks a mistake in the arguments, as against 1 for a run that failed.
  auto wrong = [&](const std::string& message) {
    c.err << "printview: " << message << "\nTry 'printview --help' for more information.\n";
    return 2;
  };
  // Options are handled in the order given: --help or --version ends the work at once, a wrong
  // option before it is reported instead, and of a repeated option the last counts.
  const pc::GivenArguments given = pc::readOptions(args, kLong);
  for (const pc::GivenOption& opt : given.options) {
    const std::string& value = opt.value;
    switch (opt.id) {
      case 'h':
        c.out << kUsage;
        done = true;
        return 0;
      case kVersion:
        c.out << "printview " PRINTVIEW_VERSION "\n";
        done = true;
        return 0;
      case kPrinter:
        o.family = parseFamily(value);
        if (!o.family) return wrong("unknown printer \"" + value + "\" (fx, proprinter or lq1500)");
        break;
      case kFormat:
        if (value == "png") {
          o.format = Format::kPng;
        } else if (value == "pdf") {
          o.format = Format::kPdf;
        } else {
          return wrong("unknown format \"" + value + "\" (png or pdf)");
        }
        o.format_given = true;
        break;
      case kDpi: {
        const auto n = parseNumber(value, kMinDotsPerInch, kMaxDotsPerInch);
        if (!n) return wrong("--dpi needs a number from 72 to 1440, not \"" + value + "\"");
        o.dpi = *n;
        break;
      }
      case kPages:
        if (!parsePages(value, o.first_page, o.last_page)) {
          return wrong("--pages needs A-B, A, A- or -B with pages from 1, not \"" + value + "\"");
        }
        o.pages_given = true;
        break;
      case kListen:
        o.listen = parseListenAddress(value);
        if (!o.listen) {
          return wrong("--listen needs [HOST:]PORT with a port from 0 to 65535, not \"" + value +
                       "\"");
        }
        break;
      case kOut:
        o.out_folder = value;
        break;
      case kIdleTimeout: {
        const auto n = parseNumber(value, 1, 86400);
        if (!n) return wrong("--idle-timeout needs seconds from 1 to 86400, not \"" + value + "\"");
        // At most 86400 * 1000 = 86,400,000, which fits an int.
        o.idle_timeout_ms = *n * 1000;
        break;
      }
      case kCompression: {
        const auto n = parseNumber(value, 0, 9);
        if (!n) return wrong("--compression needs a number from 0 to 9, not \"" + value + "\"");
        o.compression = *n;
        break;
      }
      case kPaper: {
        const auto width = parseInches(value);
        if (!width)
          return wrong("--paper needs a width from 3 to 16 inches, not \"" + value + "\"");
        o.paper_width = *width;
        // Set together with the width, so that the characters a line takes fit the paper.
        o.read.line_length = lineLengthFor(*width);
        break;
      }
      case kAsDesigned:
        o.read.as_designed = true;
        break;
      case pc::kMissingValue:
        return wrong(opt.word + " needs a value");
      default:
        return wrong("unknown option " +
                     (opt.letter != 0 ? std::string("-") + opt.letter : opt.word));
    }
  }
  const std::size_t left = given.operands.size();
  // Which options go together can be judged only here, when all have been read, since --listen may
  // come after --out or --pages.
  if (o.listen) {
    if (left > 0) return wrong("--listen takes no INPUT or OUTPUT: its jobs come from the network");
    if (o.pages_given) return wrong("--pages is not for --listen: every job is drawn whole");
    return 0;
  }
  if (o.out_folder) return wrong("--out is for --listen; name an OUTPUT file instead");
  if (left < 1) return wrong("no INPUT given");
  if (left > 2) return wrong("more than INPUT and OUTPUT given");
  o.input = given.operands[0];
  if (left == 2) o.output = given.operands[1];
  // The extension decides only when no format was given: "--format png" with "x.pdf" still makes a
  // PNG.
  if (!o.format_given && o.output && endsWith(*o.output, ".pdf")) o.format = Format::kPdf;
  return 0;
}

std::string errorText(int error) {
  return std::strerror(error);
}

// Names an existing target that is not a regular file (after symlinks), or nothing.
std::optional<std::string> specialFile(const std::string& path) {
  // A missing path counts as fit, since the file can be created. The phrases are worded to follow
  // "it is" in refused() and the colon in checkWritten().
  switch (pc::pathKind(path)) {
    case pc::PathKind::kMissing:
    case pc::PathKind::kRegular:
      return std::nullopt;
    case pc::PathKind::kFolder:
      return "a folder";
    case pc::PathKind::kFifo:
      return "a FIFO";
    case pc::PathKind::kDevice:
      return "a device";
    case pc::PathKind::kSocket:
      return "a socket";
    case pc::PathKind::kOther:
      break;
  }
  return "not a regular file";
}

// Thrown inside the drawing callbacks to leave the interpreter at once; run() catches it by type,
// while other exceptions go on to runCommand.
struct WriteFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void checkWritten(const std::string& path, const pc::WriteResult& r) {
  if (r.not_regular) {
    // The path's kind is looked up afresh here and may have changed since the write was refused,
    // hence the fallback text.
    throw WriteFailed("cannot write " + path + ": " + specialFile(path).value_or("not a file") +
                      ", not a file; nothing written");
  }
  if (r.error != 0) throw WriteFailed("cannot write " + path + ": " + errorText(r.error));
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  checkWritten(
      path, pc::writeFileSafely(
                path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// Does not flush, as a PDF arrives in many pieces; a failure may therefore show only at a later
// piece or at the flush in PageWriter::finish.
void writeOut(Console& c, std::string_view bytes) {
  c.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!c.out) {
    // Copied before the message is built, as building it could change errno. Zero means that no
    // cause is known, and none is named.
    const int e = errno;
    throw WriteFailed("cannot write to standard output" + (e != 0 ? ": " + errorText(e) : ""));
  }
}

void writeOut(Console& c, const std::vector<std::uint8_t>& bytes) {
  writeOut(c, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The picture is complete here, so it is pushed out now: a write that went no further than the
  // buffer could still fail unnoticed.
  c.out.flush();
  if (!c.out) {
    const int e = errno;
    throw WriteFailed("cannot write to standard output" + (e != 0 ? ": " + errorText(e) : ""));
  }
}

std::string pngBase(const std::string& output) {
  return endsWith(output, ".png") ? output.substr(0, output.size() - 4) : output;
}

// Pages of an earlier, longer run are left alone, but said.
void warnOlderPages(const std::string& output, int first_stale, Console& c) {
  const std::string base = pngBase(output);
  // Counts up while the next numbered file exists: with first_stale 4 and files -4 and -5 present,
  // `last` goes from 3 to 5 and both are named. The search ends at the first gap, so files beyond
  // one are not mentioned.
  int last = first_stale - 1;
  while (last < kMaxPages && pc::pathExists(base + "-" + std::to_string(last + 1) + ".png")) {
    ++last;
  }
  if (last < first_stale) return;
  const std::string first = base + "-" + std::to_string(first_stale) + ".png";
  c.err << "printview: older pages remain beyond the last one written: " << first;
  if (last > first_stale) c.err << " to " << base << "-" << last << ".png";
  c.err << " (not removed)\n";
}

// The stream to read, open.
struct Input {
  std::string name;  // for messages
  bool from_stdin = false;
  // When standard input cannot be opened by its path this stays empty and stream_source is used.
  std::optional<pc::ReadFile> file;  // INPUT, or standard input read as it comes
  std::optional<pc::StreamSource> stream_source;
  std::optional<ReplayedSource> replayed;
  // Points at one of the members above once openInput has run, so an Input must not be copied or
  // moved after that.
  ByteSource* source = nullptr;

  // False for standard input even when it is redirected from a file: it has no name to put the
  // pictures beside or to open a second time.
  bool regular() const { return !from_stdin && file && file->regular(); }
};

// Opens INPUT; false when it cannot be read (said).
bool openInput(const Options& o, Console& c, Input& in) {
  in.from_stdin = o.input == "-";
  in.name = in.from_stdin ? "standard input" : o.input;
  if (!in.from_stdin) {
    in.file.emplace(o.input);
    // A named INPUT that cannot be opened ends the run, whereas standard input still has the
    // stream to fall back on.
    if (in.file->error() != 0) {
      const int e = in.file->error();
      c.err << "printview: cannot read " << o.input << ": " << pc::readFailure(e) << "\n";
      return false;
    }
  } else if (!c.in_path.empty()) {
    // Its descriptor hands over what has arrived; a stream would wait for a buffer's worth.
    in.file.emplace(c.in_path);
    if (in.file->error() != 0) in.file.reset();
  }
  if (in.file) {
    in.source = &*in.file;
  } else {
    in.source = &in.stream_source.emplace(c.in);
  }
  return true;
}

// Says why `path` cannot take the pictures, before anything is read or drawn.
bool refused(const std::string& path, Console& c) {
  // Follows symlinks, so a link to a device is refused like the device.
  const auto what = specialFile(path);
  if (!what) return false;
  c.err << "printview: cannot write " << path << ": it is " << *what
        << ", not a file; nothing written\n";
  return true;
}

// Where the pictures go: a file, or "-" for standard output; nothing when refused (said).
std::optional<std::string> chooseOutput(const Options& o, const Input& in, Console& c) {
  // Without OUTPUT, a file's pictures go beside it; a pipe's or device's to standard output.
  if ((o.output && *o.output == "-") || (!o.output && !in.regular())) {
    // Picture bytes would only garble a terminal, so the run ends before reading.
    if (c.out_is_terminal) {
      c.err << "printview: standard output is a terminal; name an OUTPUT file for the pictures\n";
      return std::nullopt;
    }
    return "-";
  }
  // Already tested at the start of run(); the name made up below has not been, and is tested here.
  if (o.output) return *o.output;
  const std::string output = defaultOutput(o.input, o.format == Format::kPdf ? ".pdf" : ".png");
  if (refused(output, c)) return std::nullopt;
  return output;
}

// Settles the printer and leaves in.source at the start of the stream, whichever way the guess was
// made. It has to run before the interpreter takes the source, because it may replace it.
Family choosePrinter(const Options& o, Input& in, Console& c) {
  if (o.family) {
    c.err << in.name << ": printer " << familyName(*o.family) << "\n";
    return *o.family;
  }
  Guess guess;
  if (in.regular()) {
    // A second reader does the guessing, so the first has not moved when the drawing begins.
    pc::ReadFile again(o.input);
    guess = guessFamily(again);
  } else {
    // Read once: what the guess reads, its look-ahead at most, is kept in memory and read again
    // before the rest of the stream, which is drawn as it comes.
    ReplayedSource& replayed = in.replayed.emplace(*in.source);
    guess = guessFamily(replayed);
    replayed.replay();
    // The replayed source goes on reading from the one it wraps, so that one must stay in place in
    // `in`.
    in.source = &replayed;
  }
  c.err << in.name << ": printer " << familyName(guess.family) << " (guessed: " << guess.reason
        << "; choose another with --printer)\n";
  return guess.family;
}

// Each finished page to its PNG file, into the PDF or to standard output, as it comes.
class PageWriter {
 public:
  // Holds references to the options and the console, which must outlive the writer.
  PageWriter(const Options& o, const std::string& output, Console& c)
      : o_(o), output_(output), to_stdout_(output == "-"), c_(c) {}

  // A PDF file is put together in a scratch file first, so that it is never half written:
  // false when that cannot be made (said).
  bool ready() {
    // PNG files are written one by one and standard output takes its bytes directly, so neither
    // needs the scratch file.
    if (o_.format != Format::kPdf || to_stdout_) return true;
    if (pdf_file_.emplace().error() == 0) return true;
    c_.err << "printview: cannot make a scratch file for " << output_ << " in "
           << pc::scratchFolder() << ": " << errorText(pdf_file_->error())
           << "; nothing written (TMPDIR chooses another folder)\n";
    return false;
  }
  bool wanted(int page) const {
    // `page` counts from 0 and the options from 1: --pages 2-3 lets pages 1 and 2 through.
    // Subtracting on the option's side keeps the largest int from overflowing.
    if (page < o_.first_page - 1 || page > o_.last_page - 1) return false;
    // Standard output takes one PNG: the first page asked for.
    return !(to_stdout_ && o_.format == Format::kPng && page != o_.first_page - 1);
  }
  void done(int page, const PageImage& image, bool final) {
    if (o_.format == Format::kPdf) {
      // Begun at the first page that is wanted. If none comes, pdf_ stays empty, finish() does
      // nothing and an existing OUTPUT is left as it was.
      if (!pdf_) beginPdf();
      pdf_->addPage(image);
    } else {
      writePng(page, image, final);
    }
    ++written_;
    last_written_ = page;
    // True when the first page is also the last, in which case the file has the plain OUTPUT name
    // and no number.
    only_page_ = page == 0 && final;
  }
  // The PDF's end, and its file; said.
  void finish();
  int written() const { return written_; }
  bool toStdout() const { return to_stdout_; }
  const std::string& output() const { return output_; }
  // The first page number (from 1) that an older, longer run may have left behind.
  int firstStale() const { return only_page_ ? 1 : last_written_ + 2; }

 private:
  void beginPdf();
  void writePng(int page, const PageImage& image, bool final);

  const Options& o_;
  std::string output_;
  bool to_stdout_;
  Console& c_;
  std::optional<pc::ScratchFile> pdf_file_;
  std::optional<PdfDocument> pdf_;
  std::vector<std::uint8_t> encoded_;
  int written_ = 0;
  int last_written_ = -1;
  bool only_page_ = false;
};

void PageWriter::writePng(int page, const PageImage& image, bool final) {
  encoded_ = encodePng(image, o_.compression);
  // wanted() has let just one page through in this case, so two PNGs never run together in the
  // stream.
  if (to_stdout_) {
    writeOut(c_, encoded_);
    return;
  }
  const std::string name = pageFileName(output_, page, page == 0 && final);
  writeFile(name, encoded_);
  c_.err << "wrote " << name << "\n";
}

// A PDF's pages go to the disk as they are finished, so that memory holds none of them; the
// file is begun with its first page.
void PageWriter::beginPdf() {
  // The callback keeps `this`, so the writer must stay where it is while the document lives.
  // ready() must have made pdf_file_ before this runs for a file.
  pdf_.emplace(
      [this](std::string_view bytes) {
        if (to_stdout_) {
          writeOut(c_, bytes);
        } else if (!pdf_file_->append(bytes)) {
          // Leaves through the PDF writer and the interpreter up to run(); OUTPUT itself has not
          // been touched yet.
          throw WriteFailed("cannot write the scratch file for " + output_ + " in " +
                            pc::scratchFolder() + ": " + errorText(pdf_file_->error()) +
                            "; nothing written");
        }
      },
      o_.compression);
}

void PageWriter::finish() {
  if (!pdf_) return;
  // Comes before the copy below, because the end of the document also passes through the callback
  // into the scratch file.
  pdf_->finish();
  if (to_stdout_) {
    // The pieces were written without flushing, so a failure of the last ones shows only after
    // this.
    c_.out.flush();
    if (!c_.out) throw WriteFailed("cannot write to standard output");
    return;
  }
  // OUTPUT is replaced here and nowhere earlier, so a run that fails while drawing leaves an older
  // PDF alone.
  checkWritten(output_, pc::writeFileSafely(output_, *pdf_file_));
  c_.err << "wrote " << output_ << " (" << written_ << (written_ == 1 ? " page" : " pages")
         << ")\n";
}

void sayProblems(const Reading& reading, const std::string& name, Console& c) {
  for (const Problem& w : reading.warnings) {
    c.err << "printview: " << name << " offset " << w.offset << ": " << w.text << "\n";
  }
  for (const Problem& e : reading.errors) {
    c.err << "printview: " << name << " offset " << e.offset << ": " << e.text << "\n";
  }
  // Just some of the errors are kept in the reading; the rest are told by their number.
  if (reading.errors_not_kept > 0) {
    c.err << "printview: " << name << ": " << reading.errors_not_kept << " more errors\n";
  }
  for (const std::string& note : reading.notes) c.err << "printview: " << note << "\n";
}

// What the reading found, after what could be drawn of it, and the exit status.
int report(const Options& o, const Input& in, const Reading& reading, int pages,
           const PageWriter& writer, Console& c) {
  sayProblems(reading, in.name, c);
  // Asked before the page count, since a read that broke off may be the very reason why the wanted
  // page never came. Pages drawn up to then have been written, yet the status is 1.
  if (const int e = in.source->error(); e != 0) {
    c.err << "printview: cannot read " << in.name << ": " << pc::readFailure(e) << "\n";
    return 1;
  }
  // The range began beyond the end of the paper, as with --pages 7 for a stream of three pages.
  // The rasteriser counts pages whether or not they were wanted, so the true number can be told.
  if (writer.written() == 0) {
    c.err << "printview: no page " << o.first_page << ": the paper has " << pages
          << (pages == 1 ? " page" : " pages") << "; nothing written\n";
    return 1;
  }
  if (writer.toStdout() && o.format == Format::kPng && pages > 1) {
    c.err << "printview: standard output holds page " << o.first_page << " of " << pages
          << "; choose others with --pages or take them all with --format pdf\n";
  }
  if (!writer.toStdout() && o.format == Format::kPng) {
    // Numbered files are made for PNG alone, so a PDF or standard output leaves nothing to look
    // for.
    warnOlderPages(writer.output(), writer.firstStale(), c);
  }
  // Comes last: the pictures are kept, and status 1 lets a script notice that they may be
  // incomplete.
  if (!reading.errors.empty()) {
    c.err << "printview: " << in.name << " is malformed; the pictures show what could be read\n";
    return 1;
  }
  return 0;
}

int listen(const Options& o, Console& c) {
  ListenSettings settings;
  settings.address = *o.listen;
  settings.folder = o.out_folder.value_or(".");
  settings.job.family = o.family;
  // The format starts out as PNG, the default for a single file; jobs from the network become PDF
  // unless PNG was asked for by name.
  settings.job.png = o.format_given && o.format == Format::kPng;
  settings.job.dpi = o.dpi;
  settings.job.compression = o.compression;
  settings.job.paper_width = o.paper_width;
  settings.job.read = o.read;
  settings.idle_timeout_ms = o.idle_timeout_ms;
  return runListener(settings, c.err);
}

// The steps go from cheap refusals to costly work: output and scratch file are settled before the
// guess reads from the stream, so a refused run has not used up piped input.
int run(const Options& o, Console& c) {
  if (o.listen) return listen(o, c);
  // A special OUTPUT is refused before anything is read or drawn.
  if (o.output && *o.output != "-" && refused(*o.output, c)) return 1;
  Input in;
  if (!openInput(o, c, in)) return 1;
  const std::optional<std::string> output = chooseOutput(o, in, c);
  if (!output) return 1;
  PageWriter writer(o, *output, c);
  if (!writer.ready()) return 1;
  const Family family = choosePrinter(o, in, c);
  // The pin pitch depends on the printer, so the guess has to be finished before the rasteriser is
  // made. Its callbacks hold `writer` by reference, which is declared earlier and so outlives it.
  PageRasteriser rasteriser(
      family == Family::kLq1500 ? kLqPinPitch : kNinePinPitch, o.dpi,
      [&](int page, const PageImage& image, bool final) { writer.done(page, image, final); },
      [&](int page) { return writer.wanted(page); }, o.paper_width);
  Reading reading;
  try {
    // The order matters: the rasteriser must hand over what it still holds before the writer
    // closes the PDF, or a last page would come too late.
    reading = interpret(*in.source, family, rasteriser, o.read);
    rasteriser.finish();
    writer.finish();
  } catch (const WriteFailed& e) {
    // The report is skipped, as its remarks on pages and older files would describe output that
    // was not completed.
    c.err << "printview: " << e.what() << "\n";
    return 1;
  }
  return report(o, in, reading, rasteriser.pages(), writer, c);
}

}  // namespace

std::string defaultOutput(const std::string& input, const std::string& extension) {
  const std::size_t slash = input.find_last_of('/');
  // The last dot begins an extension only inside the file's own name and not as its first
  // character: "jobs/lpt1.prn" gives "jobs/lpt1" plus the new extension, while "a.b/lpt1" and
  // "jobs/.prn" keep their whole name and have it added.
  const std::size_t dot = input.find_last_of('.');
  const bool has_extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + extension;
}

// `page` counts from 0 and the name from 1: page 2 of "out.png" or of "out" goes to "out-3.png".
// An only page takes OUTPUT exactly as given, whatever its extension.
std::string pageFileName(const std::string& output, int page, bool only_page) {
  if (only_page) return output;
  return pngBase(output) + "-" + std::to_string(page + 1) + ".png";
}

int runCommand(const std::vector<std::string>& args, Console console) {
  Options options;
  bool done = false;
  // Help and version end here with status 0 and `done` set, before the options are used.
  if (const int status = parseArguments(args, options, console, done); status != 0 || done) {
    return status;
  }
  try {
    return run(options, console);
  } catch (const std::bad_alloc&) {
    // Told apart from the other exceptions to give a plain message in place of the library's own
    // text; both then end with status 1.
    console.err << "printview: out of memory\n";
  } catch (const std::exception& e) {
    console.err << "printview: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace printview
