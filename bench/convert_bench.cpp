// How long `glyphcraft convert` takes for a font of 256 glyphs, from every format it reads to
// every format it writes, files included; the bound is 50 ms a conversion. A benchmark: it
// prints its figures and says whether each holds the bound.
//   convert_bench [OUTLINE_FONT]   (default: DejaVu Sans Mono, when installed)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/convert.h"
#include "launcher/convert_command.h"

namespace {

constexpr double kBoundMs = 50.0;
constexpr int kRuns = 9;

// 256 glyphs of 10 by 16 dots, random but for a blank border, on a baseline 4 dots up.
formats::GlyphSet randomFont() {
  std::mt19937 random(437);
  formats::GlyphSet set;
  set.name = "bench";
  set.ascent = 12;
  set.descent = 4;
  for (int code = 0; code < 256; ++code) {
    formats::Glyph g;
    g.code = code;
    g.bitmap = formats::Bitmap(10, 16);
    for (int y = 1; y < 15; ++y) {
      for (int x = 1; x < 9; ++x) g.bitmap.set(x, y, random() % 3 == 0);
    }
    g.y_offset = -4;
    g.advance = 10;
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The median time of converting `input` to `output`, in milliseconds; negative on failure.
double timeConversion(const std::vector<std::string>& options, const std::string& input,
                      const std::string& output) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(input);
    args.push_back(output);
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (launcher::runConvert(args, out, err) != 0) {
      std::fprintf(stderr, "%s", err.str().c_str());
      return -1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

struct Format {
  std::string name;
  std::vector<std::string> options;  // as an output
  std::string extension;             // says the format when there are no options
  std::string file;                  // the input of this format
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / "gc-convert-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const formats::CodePage page(formats::CodePage::Kind::kCp437);
  const std::vector<Format> formats = {
      {"fx", {"--to", "fx"}, ".fnt", dir + "/font.fx"},
      {"proprinter", {"--to", "proprinter"}, ".fnt", dir + "/font.pro"},
      {"two-pass", {"--to", "two-pass"}, ".fnt", dir + "/font.2p"},
      {"sideways", {"--to", "sideways", "--type", "6"}, ".fnt", dir + "/font.sw"},
      {"lq", {"--to", "lq"}, ".fnt", dir + "/font.lq"},
      {"bdf", {}, ".bdf", dir + "/font.bdf"},
      {"psf", {}, ".psf.gz", dir + "/font.psf.gz"},
      {"png", {}, ".png", dir + "/font.png"},
  };
  // Every format written once from the random font, as the inputs.
  const formats::Written bdf = formats::writeFont(randomFont(), *formats::targetNamed("bdf"), page);
  writeFile(dir + "/random.bdf", bdf.bytes);
  bool ok = true;
  for (const Format& f : formats) {
    ok = timeConversion(f.options, dir + "/random.bdf", f.file) >= 0 && ok;
  }
  std::printf(
      "glyphcraft convert, a font of 256 glyphs (10x16), median of %d runs, bound %.0f ms\n", kRuns,
      kBoundMs);
  std::printf("%-12s %-12s %9s\n", "from", "to", "ms");
  double worst = 0;
  for (const Format& from : formats) {
    for (const Format& to : formats) {
      if (&from == &to) continue;
      const double ms =
          timeConversion(to.options, from.file, dir + "/out-" + to.name + to.extension);
      if (ms < 0) {
        ok = false;
        continue;
      }
      worst = std::max(worst, ms);
      std::printf("%-12s %-12s %9.2f%s\n", from.name.c_str(), to.name.c_str(), ms,
                  ms > kBoundMs ? "  OVER THE BOUND" : "");
    }
  }
  const std::string outline =
      argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (std::filesystem::exists(outline)) {
    for (const Format& to : formats) {
      const double ms =
          timeConversion(to.options, outline, dir + "/outline-" + to.name + to.extension);
      if (ms < 0) {
        ok = false;
        continue;
      }
      worst = std::max(worst, ms);
      std::printf("%-12s %-12s %9.2f%s\n", "outline", to.name.c_str(), ms,
                  ms > kBoundMs ? "  OVER THE BOUND" : "");
    }
  } else {
    std::printf("no outline font at %s: outline fonts not measured\n", outline.c_str());
  }
  std::filesystem::remove_all(dir);
  std::printf("slowest %.2f ms: %s\n", worst, worst <= kBoundMs ? "within the bound" : "OVER");
  return ok && worst <= kBoundMs ? 0 : 1;
}
