#include "printview/cli.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "printview/interpreter.h"
#include "printview/render.h"

namespace printview {
namespace {

constexpr const char* kUsage =
    "Usage: printview [--printer fx|proprinter|lq1500] INPUT [OUTPUT.png]\n"
    "Renders a captured printer stream (for example lpt1.prn) as PNG pictures of the paper.\n"
    "  --help, --version\n";

std::optional<Family> parseFamily(const std::string& name) {
  if (name == "fx") return Family::kFx;
  if (name == "proprinter") return Family::kProprinter;
  if (name == "lq1500") return Family::kLq1500;
  return std::nullopt;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole input. A folder opens like a file and fails only on the first read, which the
// stream library reports by throwing.
bool readInput(const std::string& input, std::vector<std::uint8_t>& bytes, std::ostream& err) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    err << "printview: cannot read " << input << ": " << std::strerror(errno) << "\n";
    return false;
  }
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    const int error = errno;
    err << "printview: cannot read " << input << ": " << std::strerror(error) << "\n";
    return false;
  }
  if (in.bad()) {
    err << "printview: cannot read " << input << "\n";
    return false;
  }
  return true;
}

}  // namespace

std::string defaultOutput(const std::string& input) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? input.substr(0, dot) : input) + ".png";
}

std::vector<std::string> pageFileNames(const std::string& output, int pages) {
  if (pages <= 1) return {output};
  const std::string base = endsWith(output, ".png") ? output.substr(0, output.size() - 4) : output;
  std::vector<std::string> names;
  for (int i = 1; i <= pages; ++i) names.push_back(base + "-" + std::to_string(i) + ".png");
  return names;
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<Family> family;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    }
    if (a == "--version") {
      out << "printview " PRINTVIEW_VERSION "\n";
      return 0;
    }
    if (a == "--printer" || a.rfind("--printer=", 0) == 0) {
      std::string name;
      if (a == "--printer") {
        if (i + 1 == args.size()) {
          err << "printview: --printer needs fx, proprinter or lq1500\n" << kUsage;
          return 2;
        }
        name = args[++i];
      } else {
        name = a.substr(std::strlen("--printer="));
      }
      family = parseFamily(name);
      if (!family) {
        err << "printview: unknown printer \"" << name << "\" (fx, proprinter or lq1500)\n";
        return 2;
      }
      continue;
    }
    if (a.size() > 1 && a[0] == '-') {
      err << "printview: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    files.push_back(a);
  }
  if (files.empty() || files.size() > 2) {
    err << kUsage;
    return 2;
  }
  const std::string& input = files[0];
  const std::string output = files.size() == 2 ? files[1] : defaultOutput(input);

  std::vector<std::uint8_t> bytes;
  if (!readInput(input, bytes, err)) return 1;

  if (family) {
    out << input << ": printer " << familyName(*family) << "\n";
  } else {
    const Guess guess = guessFamily(bytes);
    family = guess.family;
    out << input << ": printer " << familyName(guess.family) << " (guessed: " << guess.reason
        << "; choose another with --printer)\n";
  }

  const Paper paper = interpret(bytes, *family);
  for (const Problem& w : paper.warnings) {
    err << "printview: " << input << " offset " << w.offset << ": " << w.text << "\n";
  }
  for (const Problem& e : paper.errors) {
    err << "printview: " << input << " offset " << e.offset << ": " << e.text << "\n";
  }

  const int pages = pageCount(paper);
  const std::vector<std::string> names = pageFileNames(output, pages);
  try {
    for (int p = 0; p < pages; ++p) {
      writeFileReplacing(names[static_cast<std::size_t>(p)], encodePng(renderPage(paper, p)));
      out << "wrote " << names[static_cast<std::size_t>(p)] << "\n";
    }
  } catch (const std::runtime_error& e) {
    err << "printview: " << e.what() << "\n";
    return 1;
  }
  if (!paper.errors.empty()) {
    err << "printview: " << input << " is malformed; the pictures show what could be read\n";
    return 1;
  }
  return 0;
}

}  // namespace printview
