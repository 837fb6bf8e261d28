#include "printview/cli.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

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
    "  --compression N  PNG compression 0 to 9 (default 1, the fastest)\n"
    "  --as-designed    also draw the dots the printer leaves out\n"
    "  --help, --version\n";

enum class Format { kPng, kPdf };

struct Options {
  std::optional<Family> family;
  Format format = Format::kPng;
  bool formatGiven = false;
  int dpi = kDotsPerInch;
  int firstPage = 1;
  int lastPage = std::numeric_limits<int>::max();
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
  enum : int { kPrinter = 256, kFormat, kDpi, kPages, kCompression, kAsDesigned, kVersion };
  static const option kLong[] = {{"printer", required_argument, nullptr, kPrinter},
                                 {"format", required_argument, nullptr, kFormat},
                                 {"dpi", required_argument, nullptr, kDpi},
                                 {"pages", required_argument, nullptr, kPages},
                                 {"compression", required_argument, nullptr, kCompression},
                                 {"as-designed", no_argument, nullptr, kAsDesigned},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, kVersion},
                                 {nullptr, 0, nullptr, 0}};
  std::vector<std::string> copies = args;
  copies.insert(copies.begin(), "printview");
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  auto wrong = [&](const std::string& message) {
    c.err << "printview: " << message << "\nTry 'printview --help' for more information.\n";
    return 2;
  };
  // getopt keeps its place between calls: start it afresh (0 also reinitialises GNU's state).
  optind = 0;
  opterr = 0;
  for (;;) {
    int index = 0;
    const int opt = getopt_long(argc, argv.data(), ":h", kLong, &index);
    if (opt == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    switch (opt) {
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
        o.formatGiven = true;
        break;
      case kDpi: {
        const auto n = parseNumber(value, kMinDotsPerInch, kMaxDotsPerInch);
        if (!n) return wrong("--dpi needs a number from 72 to 1440, not \"" + value + "\"");
        o.dpi = *n;
        break;
      }
      case kPages:
        if (!parsePages(value, o.firstPage, o.lastPage)) {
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
        o.read.asDesigned = true;
        break;
      case ':':
        return wrong(std::string(argv[static_cast<std::size_t>(optind - 1)]) + " needs a value");
      default: {
        const std::string given = optopt > 0 && optopt < 256
                                      ? std::string("-") + static_cast<char>(optopt)
                                      : std::string(argv[static_cast<std::size_t>(optind - 1)]);
        return wrong("unknown option " + given);
      }
    }
  }
  const int left = argc - optind;
  if (left < 1) return wrong("no INPUT given");
  if (left > 2) return wrong("more than INPUT and OUTPUT given");
  o.input = argv[static_cast<std::size_t>(optind)];
  if (left == 2) o.output = argv[static_cast<std::size_t>(optind + 1)];
  if (!o.formatGiven && o.output && endsWith(*o.output, ".pdf")) o.format = Format::kPdf;
  return 0;
}

std::string errorText(int error) {
  return std::strerror(error);
}

// Reads up to kMaxInputBytes; more is refused. Returns an empty string or the message.
std::string readLimited(int fd, std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errorText(errno);
    if (n == 0) return {};
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      return "it is larger than 64 MiB, more than any printer stream; nothing rendered";
    }
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
}

bool readInput(const Options& o, Console& c, std::vector<std::uint8_t>& bytes, bool& regular) {
  if (o.input == "-") {
    regular = false;
    std::vector<char> chunk(std::size_t{1} << 16);
    while (c.in) {
      c.in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      const auto n = static_cast<std::size_t>(c.in.gcount());
      if (bytes.size() + n > kMaxInputBytes) {
        c.err << "printview: cannot read standard input: it is larger than 64 MiB, more than "
                 "any printer stream; nothing rendered\n";
        return false;
      }
      bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
    }
    if (c.in.bad()) {
      c.err << "printview: cannot read standard input\n";
      return false;
    }
    return true;
  }
  const int fd = ::open(o.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    c.err << "printview: cannot read " << o.input << ": " << errorText(errno) << "\n";
    return false;
  }
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = errorText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    problem = "it is a folder";
  } else if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes) {
    problem = "it is larger than 64 MiB, more than any printer stream; nothing rendered";
  } else {
    regular = S_ISREG(st.st_mode);
    if (regular) bytes.reserve(static_cast<std::size_t>(st.st_size));
    problem = readLimited(fd, bytes);
  }
  ::close(fd);
  if (!problem.empty()) {
    c.err << "printview: cannot read " << o.input << ": " << problem << "\n";
    return false;
  }
  return true;
}

// Names an existing target that is not a regular file (after symlinks), or nothing.
std::optional<std::string> specialFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

struct WriteFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const pc::WriteResult r = pc::writeFileSafely(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (r.not_regular) {
    throw WriteFailed("cannot write " + path + ": " + specialFile(path).value_or("not a file") +
                      ", not a file; nothing written");
  }
  if (r.error != 0) throw WriteFailed("cannot write " + path + ": " + errorText(r.error));
}

void writeOut(Console& c, const std::vector<std::uint8_t>& bytes) {
  c.out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
void warnOlderPages(const std::string& output, int firstStale, Console& c) {
  const std::string base = pngBase(output);
  int last = firstStale - 1;
  struct stat st {};
  while (last < kMaxPages &&
         ::lstat((base + "-" + std::to_string(last + 1) + ".png").c_str(), &st) == 0) {
    ++last;
  }
  if (last < firstStale) return;
  const std::string first = base + "-" + std::to_string(firstStale) + ".png";
  c.err << "printview: older pages remain beyond the last one written: " << first;
  if (last > firstStale) c.err << " to " << base << "-" << last << ".png";
  c.err << " (not removed)\n";
}

int run(const Options& o, Console& c) {
  const bool toStdout = o.output && *o.output == "-";
  // Reject a special OUTPUT before anything is read or drawn.
  if (o.output && !toStdout) {
    if (const auto what = specialFile(*o.output)) {
      c.err << "printview: cannot write " << *o.output << ": it is " << *what
            << ", not a file; nothing written\n";
      return 1;
    }
  }
  std::vector<std::uint8_t> bytes;
  bool regularInput = false;
  if (!readInput(o, c, bytes, regularInput)) return 1;

  const std::string extension = o.format == Format::kPdf ? ".pdf" : ".png";
  // Without OUTPUT, a file's pictures go beside it; a pipe's or device's to standard output.
  const bool stdoutOut = toStdout || (!o.output && !regularInput);
  const std::string output =
      stdoutOut ? "-" : (o.output ? *o.output : defaultOutput(o.input, extension));
  if (stdoutOut && c.outIsTerminal) {
    c.err << "printview: standard output is a terminal; name an OUTPUT file for the pictures\n";
    return 1;
  }
  if (!stdoutOut && !o.output) {
    if (const auto what = specialFile(output)) {
      c.err << "printview: cannot write " << output << ": it is " << *what
            << ", not a file; nothing written\n";
      return 1;
    }
  }

  const std::string inputName = o.input == "-" ? "standard input" : o.input;
  Family family;
  if (o.family) {
    family = *o.family;
    c.err << inputName << ": printer " << familyName(family) << "\n";
  } else {
    const Guess guess = guessFamily(bytes);
    family = guess.family;
    c.err << inputName << ": printer " << familyName(family) << " (guessed: " << guess.reason
          << "; choose another with --printer)\n";
  }

  const int first = o.firstPage - 1;
  const int last = o.lastPage == std::numeric_limits<int>::max() ? o.lastPage : o.lastPage - 1;
  int written = 0;
  int lastWritten = -1;
  bool onlyPage = false;
  PdfDocument pdf;
  std::vector<std::uint8_t> encoded;
  auto wanted = [&](int page) {
    if (page < first || page > last) return false;
    // Standard output takes one PNG: the first page asked for.
    return !(stdoutOut && o.format == Format::kPng && page != first);
  };
  auto done = [&](int page, const PageImage& image, bool final) {
    if (o.format == Format::kPdf) {
      pdf.addPage(image);
    } else {
      encoded = encodePng(image, o.compression);
      if (stdoutOut) {
        writeOut(c, encoded);
      } else {
        const std::string name = pageFileName(output, page, page == 0 && final);
        writeFile(name, encoded);
        c.err << "wrote " << name << "\n";
      }
    }
    ++written;
    lastWritten = page;
    onlyPage = page == 0 && final;
  };

  const std::int64_t diameter = family == Family::kLq1500 ? kLqPinPitch : kNinePinPitch;
  PageRasteriser rasteriser(diameter, o.dpi, done, wanted);
  Reading reading;
  try {
    reading = interpret(bytes, family, rasteriser, o.read);
    rasteriser.finish();
    if (o.format == Format::kPdf && written > 0) {
      const std::vector<std::uint8_t> file = pdf.finish();
      if (stdoutOut) {
        writeOut(c, file);
      } else {
        writeFile(output, file);
        c.err << "wrote " << output << " (" << written << (written == 1 ? " page" : " pages")
              << ")\n";
      }
    }
  } catch (const WriteFailed& e) {
    c.err << "printview: " << e.what() << "\n";
    return 1;
  }

  for (const Problem& w : reading.warnings) {
    c.err << "printview: " << inputName << " offset " << w.offset << ": " << w.text << "\n";
  }
  for (const Problem& e : reading.errors) {
    c.err << "printview: " << inputName << " offset " << e.offset << ": " << e.text << "\n";
  }
  if (reading.errorsNotKept > 0) {
    c.err << "printview: " << inputName << ": " << reading.errorsNotKept << " more errors\n";
  }
  for (const std::string& note : reading.notes) c.err << "printview: " << note << "\n";

  const int pages = rasteriser.pages();
  if (written == 0) {
    c.err << "printview: no page " << o.firstPage << ": the paper has " << pages
          << (pages == 1 ? " page" : " pages") << "; nothing written\n";
    return 1;
  }
  if (stdoutOut && o.format == Format::kPng && pages > 1) {
    c.err << "printview: standard output holds page " << o.firstPage << " of " << pages
          << "; choose others with --pages or take them all with --format pdf\n";
  }
  if (!stdoutOut && o.format == Format::kPng) {
    warnOlderPages(output, onlyPage ? 1 : lastWritten + 2, c);
  }
  if (!reading.errors.empty()) {
    c.err << "printview: " << inputName << " is malformed; the pictures show what could be read\n";
    return 1;
  }
  return 0;
}

}  // namespace

std::string defaultOutput(const std::string& input, const std::string& extension) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? input.substr(0, dot) : input) + extension;
}

std::string pageFileName(const std::string& output, int page, bool onlyPage) {
  if (onlyPage) return output;
  return pngBase(output) + "-" + std::to_string(page + 1) + ".png";
}

int runCommand(const std::vector<std::string>& args, Console console) {
  Options options;
  bool done = false;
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
