/*
 * Turns a captured printer stream into PNG files or one PDF, from the command line to the exit
 * status. runCommand lets parseArguments fill Options and passes them to run, which settles input,
 * output and printer family before it draws. The stream goes through a ByteSource into interpret,
 * which feeds the rasteriser; that works with two callbacks, one to choose pages and one to encode
 * and write them. Write failures travel as WriteFailed, while read failures are looked up at the
 * end. Status 0 is success, 1 a failed run and 2 a wrong command line.
 */
#include "printview/cli.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "pc/host/file_io.h"
#include "pc/host/options.h"
#include "pc/host/safe_write.h"
#include "printview/interpreter.h"
#include "printview/pdf.h"
#include "printview/render.h"

namespace printview {
namespace {

constexpr const char* kUsage =
    "Usage: printview [OPTION]... INPUT [OUTPUT]\n"
    "Renders a captured printer stream (e.g. lpt1.prn) as pictures of the paper.\n"
    "INPUT or OUTPUT \"-\" is standard input or standard output.\n"
    "  --printer fx|proprinter|lq1500\n"
    "                   the printer the stream is for (guessed if not given)\n"
    "  --format png|pdf PNG files, one a page (default), or one PDF file\n"
    "  --dpi N          pixels per inch, 72 to 1440 (default 720)\n"
    "  --pages A-B      only pages A to B (also A, A- or -B)\n"
    "  --compression N  PNG or PDF compression 0 to 9 (default 1, the fastest)\n"
    "  --as-designed    also draw the dots the printer leaves out\n"
    "  --help, --version\n";

enum class Format { kPng, kPdf };

// What the command line asks for, starting from the defaults. format_given tells a chosen PNG from
// the default one, and the largest int in last_page means that there is no upper limit.
struct Options {
  std::optional<Family> family;
  Format format = Format::kPng;
  bool format_given = false;
  int dpi = kDotsPerInch;
  int first_page = 1;
  int last_page = std::numeric_limits<int>::max();
  int compression = kDefaultCompression;
  ReadOptions read;
  std::string input;
  std::optional<std::string> output;
};

std::optional<Family> parseFamily(std::string_view name) {
  if (name == "fx") return Family::kFx;
  if (name == "proprinter") return Family::kProprinter;
  if (name == "lq1500") return Family::kLq1500;
  return std::nullopt;
}

// The whole text has to be one number within low to high. "72x" leaves characters over, an empty
// text has no number and a huge one overflows from_chars; all of them give nothing. A leading "+"
// or blank is refused as well.
std::optional<int> parseNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// "A-B", "A", "A-" or "-B", pages counted from 1.
bool parsePages(std::string_view text, int& first, int& last) {
  // Split at the first dash: "3-" means 3 to the end and "-4" means 1 to 4. "5-3" is refused for
  // its order and "1-2-3" because "2-3" is no number. On false, first and last keep their old
  // values.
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
  // Numbering from 256 keeps these ids clear of character codes such as the 'h' used for help.
  enum : int { kPrinter = 256, kFormat, kDpi, kPages, kCompression, kAsDesigned, kVersion };
  static constexpr pc::OptionSpec kLong[] = {{"printer", true, kPrinter},
                                             {"format", true, kFormat},
                                             {"dpi", true, kDpi},
                                             {"pages", true, kPages},
                                             {"compression", true, kCompression},
                                             {"as-designed", false, kAsDesigned},
                                             {"help", false, 'h'},
                                             {"version", false, kVersion}};
  // Gives the message and the status together, so that a case can end with "return wrong(...)".
  auto wrong = [&](const std::string& message) {
    c.err << "printview: " << message << "\nTry 'printview --help' for more information.\n";
    return 2;
  };
  const pc::GivenArguments given = pc::readOptions(args, kLong);
  for (const pc::GivenOption& opt : given.options) {
    const std::string& value = opt.value;
    switch (opt.id) {
      // Options are taken in the order given, so a wrong one before --help still ends with 2,
      // while anything after it is not looked at.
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
        break;
      case kCompression: {
        const auto n = parseNumber(value, 0, 9);
        if (!n) return wrong("--compression needs a number from 0 to 9, not \"" + value + "\"");
        o.compression = *n;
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
  if (left < 1) return wrong("no INPUT given");
  if (left > 2) return wrong("more than INPUT and OUTPUT given");
  o.input = given.operands[0];
  if (left == 2) o.output = given.operands[1];
  // The name decides only when --format was not given: "out.pdf" alone makes a PDF, but with
  // --format png it stays PNG.
  if (!o.format_given && o.output && endsWith(*o.output, ".pdf")) o.format = Format::kPdf;
  return 0;
}

std::string errorText(int error) {
  return std::strerror(error);
}

// Lets interpret and guessFamily read a file through the common interface. An error stays in the
// ReadFile, where run looks for it after drawing.
class FileSource : public ByteSource {
 public:
  explicit FileSource(pc::ReadFile& file) : file_(file) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override { return file_.read(into, size); }

 private:
  pc::ReadFile& file_;
};

class StreamSource : public ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    // A last, short read sets the stream's fail state but still counts its bytes in gcount, so
    // those are delivered first and the next call ends here with 0.
    if (!in_) return 0;
    in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::istream& in_;
};

// What the guess reads of a stream that cannot be read twice is kept on the disk, and read
// again before the rest of the stream.
class KeepingSource : public ByteSource {
 public:
  KeepingSource(ByteSource& inner, pc::ScratchFile& kept) : inner_(inner), kept_(kept) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    const std::size_t n = inner_.read(into, size);
    // Only the n bytes really read are kept, as the rest of the buffer holds nothing from the
    // stream. The result of append is not tested here; run asks the scratch file for its error at
    // the end.
    if (n > 0) kept_.append(std::string_view(reinterpret_cast<const char*>(into), n));
    return n;
  }

 private:
  ByteSource& inner_;
  pc::ScratchFile& kept_;
};

// Delivers the kept bytes first and then goes on with the source they came from, which already
// stands behind them. A read never mixes the two: with 1000 bytes kept and 4096 asked for, the
// first call gives at most 1000 and the stream follows in a later one.
class ReplayingSource : public ByteSource {
 public:
  ReplayingSource(const pc::ScratchFile& kept, ByteSource& rest) : kept_(kept), rest_(rest) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    if (at_ < kept_.size()) {
      const std::size_t n = kept_.readAt(at_, into, size);
      at_ += n;
      if (n > 0) return n;
      at_ = kept_.size();  // a failure: its error is said at the end
    }
    return rest_.read(into, size);
  }

 private:
  const pc::ScratchFile& kept_;
  ByteSource& rest_;
  std::size_t at_ = 0;
};

// Names an existing target that is not a regular file (after symlinks), or nothing.
std::optional<std::string> specialFile(const std::string& path) {
  // A missing path counts as fine, because writing will create it.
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

// A type of its own lets run catch failed writes around the drawing and report them there, while
// other exceptions go on to runCommand. The text is the full message without the program's name.
struct WriteFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void checkWritten(const std::string& path, const pc::WriteResult& r) {
  // Tested before the error number, as it gives the clearer message. The path is looked at again
  // to name its kind, and the fallback text covers a path that has become missing or regular
  // since.
  if (r.not_regular) {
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

// Used for the pieces of a PDF, so it does not flush. The stream may still hold bytes back, and a
// failure can then show only at a later write or at the flush in run.
void writeOut(Console& c, std::string_view bytes) {
  c.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!c.out) {
    // Copied at once, because later library calls may change errno. With 0 there is no reason to
    // give and the message ends without one.
    const int e = errno;
    throw WriteFailed("cannot write to standard output" + (e != 0 ? ": " + errorText(e) : ""));
  }
}

void writeOut(Console& c, const std::vector<std::uint8_t>& bytes) {
  writeOut(c, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // A PNG is the whole output, so it is pushed out here and a failure shows before the page is
  // counted as written.
  c.out.flush();
  if (!c.out) {
    const int e = errno;
    throw WriteFailed("cannot write to standard output" + (e != 0 ? ": " + errorText(e) : ""));
  }
}

// Takes off only ".png": "out.png" gives "out", while "out.img" stays whole and leads to names
// such as "out.img-1.png".
std::string pngBase(const std::string& output) {
  return endsWith(output, ".png") ? output.substr(0, output.size() - 4) : output;
}

// Pages of an earlier, longer run are left alone, but said.
void warnOlderPages(const std::string& output, int first_stale, Console& c) {
  const std::string base = pngBase(output);
  // Starts one below first_stale, so that finding nothing leaves it smaller. With first_stale 3
  // and pages 3 and 4 on the disk it ends at 4 and both are named. The search stops at the first
  // gap in the numbers.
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

// Does the whole job for valid options and returns 0 or 1. Checks that need no drawing come first,
// so a run that cannot deliver ends before any output is touched.
int run(const Options& o, Console& c) {
  const bool to_stdout = o.output && *o.output == "-";
  // Reject a special OUTPUT before anything is read or drawn.
  if (o.output && !to_stdout) {
    if (const auto what = specialFile(*o.output)) {
      c.err << "printview: cannot write " << *o.output << ": it is " << *what
            << ", not a file; nothing written\n";
      return 1;
    }
  }
  const bool from_stdin = o.input == "-";
  const std::string input_name = from_stdin ? "standard input" : o.input;
  std::optional<pc::ReadFile> file;
  if (!from_stdin) {
    file.emplace(o.input);
    if (file->error() != 0) {
      c.err << "printview: cannot read " << o.input << ": "
            << (file->error() == EISDIR ? std::string("it is a folder") : errorText(file->error()))
            << "\n";
      return 1;
    }
  }
  // Decides two things below: whether the guess may open the input a second time, and whether the
  // pictures go beside it when no OUTPUT is given.
  const bool regular_input = file && file->regular();
  std::optional<FileSource> file_source;
  std::optional<StreamSource> stream_source;
  ByteSource* input = nullptr;
  if (file) {
    input = &file_source.emplace(*file);
  } else {
    input = &stream_source.emplace(c.in);
  }

  const std::string extension = o.format == Format::kPdf ? ".pdf" : ".png";
  // Without OUTPUT, a file's pictures go beside it; a pipe's or device's to standard output.
  const bool stdout_out = to_stdout || (!o.output && !regular_input);
  const std::string output =
      stdout_out ? "-" : (o.output ? *o.output : defaultOutput(o.input, extension));
  // Pictures are binary data and would only garble a terminal.
  if (stdout_out && c.out_is_terminal) {
    c.err << "printview: standard output is a terminal; name an OUTPUT file for the pictures\n";
    return 1;
  }
  // The check at the top knew only a named OUTPUT; this name was derived from the input, so it is
  // checked now.
  if (!stdout_out && !o.output) {
    if (const auto what = specialFile(output)) {
      c.err << "printview: cannot write " << output << ": it is " << *what
            << ", not a file; nothing written\n";
      return 1;
    }
  }

  Family family;
  // A regular file is read twice, anything else is kept while the guess reads it.
  std::optional<pc::ScratchFile> kept_for_guess;
  // Declared outside the branch because input may point at the replaying source until the drawing
  // ends, and that one refers to the scratch file.
  std::optional<KeepingSource> keeping;
  std::optional<ReplayingSource> replaying;
  if (o.family) {
    family = *o.family;
    c.err << input_name << ": printer " << familyName(family) << "\n";
  } else {
    Guess guess;
    if (regular_input) {
      // A second ReadFile does the guessing, so the first one still stands at its start when
      // interpret reads it.
      pc::ReadFile again(o.input);
      FileSource source(again);
      guess = guessFamily(source);
    } else {
      kept_for_guess.emplace();
      guess = guessFamily(keeping.emplace(*input, *kept_for_guess));
      // The argument is still the original source. The new object binds to it before input is
      // turned to the new object, so the replay does not refer to itself.
      input = &replaying.emplace(*kept_for_guess, *input);
    }
    family = guess.family;
    c.err << input_name << ": printer " << familyName(family) << " (guessed: " << guess.reason
          << "; choose another with --printer)\n";
  }

  const int first = o.first_page - 1;
  // Pages count from 0 from here on: --pages 2-4 gives first 1 and last 3. The largest int stays
  // as it is, meaning no limit.
  const int last = o.last_page == std::numeric_limits<int>::max() ? o.last_page : o.last_page - 1;
  int written = 0;
  int last_written = -1;
  bool only_page = false;
  // A PDF's pages go to the disk as they are finished, so that memory holds none of them;
  // the file is begun with its first page.
  std::optional<pc::ScratchFile> pdf_file;
  std::optional<PdfDocument> pdf;
  // The scratch file is made before the document, since the document's bytes are appended to it.
  // Standard output needs none and takes the bytes directly. A failed append throws through the
  // document up to the catch in run.
  auto beginPdf = [&] {
    if (!stdout_out) pdf_file.emplace();
    pdf.emplace(
        [&](std::string_view bytes) {
          if (stdout_out) {
            writeOut(c, bytes);
          } else if (!pdf_file->append(bytes)) {
            throw WriteFailed("cannot write " + output + ": " + errorText(pdf_file->error()));
          }
        },
        o.compression);
  };
  std::vector<std::uint8_t> encoded;
  auto wanted = [&](int page) {
    if (page < first || page > last) return false;
    // Standard output takes one PNG: the first page asked for.
    return !(stdout_out && o.format == Format::kPng && page != first);
  };
  // Takes one finished page, writes it in the chosen format and keeps the counts that the closing
  // messages use. Page 0 that is also final is the only page, and its PNG gets the plain output
  // name instead of "-1".
  auto done = [&](int page, const PageImage& image, bool final) {
    if (o.format == Format::kPdf) {
      if (!pdf) beginPdf();
      pdf->addPage(image);
    } else {
      encoded = encodePng(image, o.compression);
      if (stdout_out) {
        writeOut(c, encoded);
      } else {
        const std::string name = pageFileName(output, page, page == 0 && final);
        writeFile(name, encoded);
        c.err << "wrote " << name << "\n";
      }
    }
    ++written;
    last_written = page;
    only_page = page == 0 && final;
  };

  // The dot size depends on the pin spacing of the family, so the family has to be settled before
  // the rasteriser is made.
  const std::int64_t diameter = family == Family::kLq1500 ? kLqPinPitch : kNinePinPitch;
  PageRasteriser rasteriser(diameter, o.dpi, done, wanted);
  Reading reading;
  try {
    reading = interpret(*input, family, rasteriser, o.read);
    rasteriser.finish();
    // Without a page pdf was never filled, so it must not be used; the case is reported further
    // down.
    if (o.format == Format::kPdf && written > 0) {
      pdf->finish();
      if (stdout_out) {
        // Brings out a failure that the buffered writes have not shown yet.
        c.out.flush();
        if (!c.out) throw WriteFailed("cannot write to standard output");
      } else {
        // The output name is first touched here, with the PDF complete in the scratch file, so a
        // failure while drawing leaves an earlier PDF as it was.
        checkWritten(output, pc::writeFileSafely(output, *pdf_file));
        c.err << "wrote " << output << " (" << written << (written == 1 ? " page" : " pages")
              << ")\n";
      }
    }
  } catch (const WriteFailed& e) {
    // Ends the run without the stream's own warnings and errors. PNG files written before the
    // failure stay.
    c.err << "printview: " << e.what() << "\n";
    return 1;
  }

  // A stream that could not be read to its end is said after what could be rendered of it.
  // What the guess read of a pipe is read again from the disk: a failure there loses it too.
  const int read_error = file && file->error() != 0 ? file->error()
                         : kept_for_guess           ? kept_for_guess->error()
                                                    : 0;
  // bad() is asked and not fail(), because reaching the end of the input sets the fail state too.
  // This way there is no error number, so the message below goes without a reason.
  const bool read_failed = read_error != 0 || (from_stdin && c.in.bad());
  for (const Problem& w : reading.warnings) {
    c.err << "printview: " << input_name << " offset " << w.offset << ": " << w.text << "\n";
  }
  for (const Problem& e : reading.errors) {
    c.err << "printview: " << input_name << " offset " << e.offset << ": " << e.text << "\n";
  }
  if (reading.errors_not_kept > 0) {
    c.err << "printview: " << input_name << ": " << reading.errors_not_kept << " more errors\n";
  }
  for (const std::string& note : reading.notes) c.err << "printview: " << note << "\n";

  // Comes after the stream's messages, so they are still seen, and ends with 1 even when pages
  // were written.
  if (read_failed) {
    c.err << "printview: cannot read " << input_name;
    if (read_error != 0) c.err << ": " << errorText(read_error);
    c.err << "\n";
    return 1;
  }
  const int pages = rasteriser.pages();
  // The range began behind the last page, as with --pages 5 on a paper of 3 pages.
  if (written == 0) {
    c.err << "printview: no page " << o.first_page << ": the paper has " << pages
          << (pages == 1 ? " page" : " pages") << "; nothing written\n";
    return 1;
  }
  // Only a notice: the one PNG was delivered as asked, and the status does not change.
  if (stdout_out && o.format == Format::kPng && pages > 1) {
    c.err << "printview: standard output holds page " << o.first_page << " of " << pages
          << "; choose others with --pages or take them all with --format pdf\n";
  }
  if (!stdout_out && o.format == Format::kPng) {
    // The first page number that this run did not write. last_written counts from 0, so 2 stands
    // for "-3.png" and the next is 2 + 2 = 4. An only page has no number in its name, so even
    // "-1.png" is an older one.
    warnOlderPages(output, only_page ? 1 : last_written + 2, c);
  }
  // Errors in the stream give status 1 although the pictures are kept; warnings and notes alone
  // leave it at 0.
  if (!reading.errors.empty()) {
    c.err << "printview: " << input_name << " is malformed; the pictures show what could be read\n";
    return 1;
  }
  return 0;
}

}  // namespace

std::string defaultOutput(const std::string& input, const std::string& extension) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  // The dot must lie in the last part of the path and not begin it. "lpt1.prn" becomes "lpt1.png",
  // while "jobs.d/lpt1" and ".prn" have no extension and get the new one added at the end.
  const bool has_extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + extension;
}

std::string pageFileName(const std::string& output, int page, bool only_page) {
  // page counts from 0 and names from 1: page 2 of "out.png" is "out-3.png".
  if (only_page) return output;
  return pngBase(output) + "-" + std::to_string(page + 1) + ".png";
}

int runCommand(const std::vector<std::string>& args, Console console) {
  Options options;
  bool done = false;
  // Help and version come back as 0 with done set, so the status alone could not tell them from
  // options that are ready to run.
  if (const int status = parseArguments(args, options, console, done); status != 0 || done) {
    return status;
  }
  try {
    return run(options, console);
  } catch (const std::bad_alloc&) {
    console.err << "printview: out of memory\n";
  } catch (const std::exception& e) {
    console.err << "printview: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace printview
