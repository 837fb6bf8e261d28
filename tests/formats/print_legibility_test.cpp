// Imported fonts printed in every layout and read back from printview's paper with OCR, each
// held against the printer's own characters printed in the same run.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/editor_fonts.h"
#include "launcher/convert_command.h"
#include "launcher/print_command.h"
#include "ocr.h"
#include "printview/interpreter.h"
#include "printview/render.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"
#include "twopass/twopass_editor.h"

namespace {

namespace fs = std::filesystem;
using formats::Layout;

const std::vector<std::string> kPangram = {
    "The quick brown fox jumps over the lazy dog.",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS!",
    "Sphinx of black quartz, judge my vow: 0123456789",
};

std::string textOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string pangramText() {
  return textOf(kPangram);
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, removed at the end unless GLYPHCRAFT_KEEP_PAGES is set (to look at
// the pages read).
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "legibility-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
  }
  ~Scratch() {
    if (std::getenv("GLYPHCRAFT_KEEP_PAGES") == nullptr) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    } else {
      std::fprintf(stderr, "pages kept in %s\n", dir_.c_str());
    }
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// ---- the printed page as OCR reads it ----

// How the page is looked at: the ink spread by `blur` pixels of 1/720 inch each way and
// averaged over `box` by `box` of them. A reading is the mean over a few of these, as a reader
// at a few distances, so that no one grey level that tesseract happens to binarise well or
// badly decides.
struct Rendering {
  int blur;
  int box;
};
constexpr Rendering kRenderings[] = {{5, 3}, {7, 3}, {5, 4}};
constexpr int kDpi = 720;

// The page's ink cropped with a margin, each `k` by `k` pixels averaged to one grey pixel: the
// dots of a line merge into strokes as they do for a reader at arm's length. Turned a quarter
// turn anticlockwise when `turn` (the sideways editor's lines run down the paper).
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A box blur of `radius` pixels each way, across and then down: ink spread by the ink around it.
std::vector<int> blurred(const printview::PageImage& page, int left, int top, int w, int h,
                         int radius) {
  std::vector<int> ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      ink[static_cast<std::size_t>(y * w + x)] = page.ink(left + x, top + y) ? 255 : 0;
  }
  if (radius == 0) return ink;
  std::vector<int> pass(ink.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int d = -radius; d <= radius; ++d) {
        const int xx = std::clamp(x + d, 0, w - 1);
        sum += ink[static_cast<std::size_t>(y * w + xx)];
      }
      pass[static_cast<std::size_t>(y * w + x)] = sum / (2 * radius + 1);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int d = -radius; d <= radius; ++d) {
        const int yy = std::clamp(y + d, 0, h - 1);
        sum += pass[static_cast<std::size_t>(yy * w + x)];
      }
      ink[static_cast<std::size_t>(y * w + x)] = sum / (2 * radius + 1);
    }
  }
  return ink;
}

Grey greyPage(const printview::PageImage& page, const Rendering& how, bool turn) {
  const int k = how.box;
  int left = page.width, right = 0, top = page.height, bottom = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (!page.ink(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right <= left) return {};
  const int margin = page.dpi / 4;
  left = std::max(0, left - margin);
  top = std::max(0, top - margin);
  right = std::min(page.width, right + margin);
  bottom = std::min(page.height, bottom + margin);
  const std::vector<int> ink = blurred(page, left, top, right - left, bottom - top, how.blur);
  const int stride = right - left;
  const int w = (right - left) / k;
  const int h = (bottom - top) / k;
  Grey g;
  g.width = turn ? h : w;
  g.height = turn ? w : h;
  g.pixels.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx)
          sum += ink[static_cast<std::size_t>((y * k + dy) * stride + x * k + dx)];
      }
      const int value = 255 - sum / (k * k);
      // Anticlockwise: the page's right edge becomes the top.
      const int gx = turn ? y : x;
      const int gy = turn ? w - 1 - x : y;
      g.pixels[static_cast<std::size_t>(gy) * static_cast<std::size_t>(g.width) +
               static_cast<std::size_t>(gx)] = static_cast<std::uint8_t>(value);
    }
  }
  return g;
}

bool writeGreyPng(const Grey& g, const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(g.width);
  image.height = static_cast<png_uint_32>(g.height);
  image.format = PNG_FORMAT_GRAY;
  return png_image_write_to_file(&image, path.c_str(), 0, g.pixels.data(), 0, nullptr) != 0;
}

struct Reading {
  double accuracy = 0;             // the mean over the renderings
  std::string text;                // read at the first
  std::vector<std::string> notes;  // printview's: dots the head left out
};

Reading readPaper(const std::string& stream, printview::Family family, bool turn,
                  const fs::path& png) {
  const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
  const printview::Paper paper = printview::interpret(bytes, family);
  Reading r;
  r.notes = paper.notes;
  const printview::PageImage page = printview::renderPage(paper, 0, kDpi);
  for (const Rendering& how : kRenderings) {
    const fs::path picture =
        png.string() + "-" + std::to_string(how.blur) + "-" + std::to_string(how.box) + ".png";
    if (!writeGreyPng(greyPage(page, how, turn), picture)) continue;
    // A reading OCR did not finish (a busy machine) is tried once more rather than counted
    // as nothing read.
    std::optional<std::string> text = ocr::read(picture, 120);
    if (!text) text = ocr::read(picture, 120);
    if (!text) {
      ADD_FAILURE() << "OCR read nothing from " << picture;
      continue;
    }
    if (r.text.empty()) r.text = *text;
    r.accuracy += ocr::accuracy(pangramText(), *text) / std::size(kRenderings);
  }
  return r;
}

// What one character read wrong costs the accuracy of the sample.
double oneCharacter() {
  std::string wrong = pangramText();
  wrong[0] = '#';
  return 1 - ocr::accuracy(pangramText(), wrong);
}

// ---- the printer's bytes ----

// The pangram in the printer's own characters: plain text, in the LQ's type of the layout.
std::string romStream(Layout layout) {
  std::string s;
  if (layout == Layout::kLqDraft) s += std::string("\x1bx\x00", 3);
  if (layout == Layout::kLq) s += "\x1bx\x01";
  if (layout == Layout::kLqProportional) s += "\x1bx\x01\x1bp\x01";
  for (const std::string& line : kPangram) s += line + "\r\n";
  return s;
}

printview::Family familyOf(Layout layout) {
  if (formats::isLq(layout)) return printview::Family::kLq1500;
  if (layout == Layout::kProprinter) return printview::Family::kProprinter;
  return printview::Family::kFx;
}

// `glyphcraft print` of the pangram in the font into a file.
std::string printed(const fs::path& font, Layout layout, const fs::path& dir, std::string& said,
                    const std::vector<std::string>& lines) {
  const fs::path out = dir / ("print-" + std::string(formats::layoutName(layout)) + ".prn");
  fs::remove(out);
  std::istringstream in;
  std::ostringstream o, e;
  const int status = launcher::runPrint(
      {"print", "--font", font.string(), "--to", std::string(formats::layoutName(layout)),
       "--printer", out.string(), textOf(lines)},
      in, o, e, nullptr, nullptr);
  said = e.str();
  return status == 0 ? readAll(out) : std::string();
}

// `glyphcraft convert` of the font into the layout's editor file.
std::string converted(const fs::path& font, Layout layout, int sideways_type, const fs::path& dir,
                      std::string& said) {
  const fs::path out = dir / ("font-" + std::string(formats::layoutName(layout)));
  std::vector<std::string> args = {"convert", "--to", std::string(formats::layoutName(layout))};
  if (sideways_type != 0) {
    args.push_back("--type");
    args.push_back(std::to_string(sideways_type));
  }
  args.push_back(font.string());
  args.push_back(out.string());
  std::istringstream in;
  std::ostringstream o, e;
  const int status = launcher::runConvert(args, in, o, e);
  said = e.str();
  return status == 0 ? readAll(out) : std::string();
}

// The two-pass editor's characters printed as its F1 prints them: each line a band of the first
// pass's columns, the pass step, the second pass's, then the next band.
std::string twoPassLines(const std::string& file, const std::vector<std::string>& lines) {
  const twopass::codec::Decoded d = twopass::codec::decode(file);
  std::string s;
  for (const std::string& line : lines) {
    const std::size_t columns = line.size() * twopass::codec::kColumns;
    for (int pass = 0; pass < 2; ++pass) {
      s += "\x1bZ";
      s += static_cast<char>(columns % 256);
      s += static_cast<char>(columns / 256);
      for (const char c : line) {
        const twopass::codec::Record& r = d.font[static_cast<std::uint8_t>(c)];
        for (int j = 0; j < twopass::codec::kColumns; ++j) {
          s += static_cast<char>(r[static_cast<std::size_t>(pass * twopass::codec::kColumns + j)]);
        }
      }
      if (pass == 0) s += twopass::kPassSeparator;
    }
    // A line of the two-pass characters a fifth taller than one of the ROM's, as the ROM's
    // 1/6 inch is to its 9 rows: 60/216 inch from band to band, the pass step's 1/216 aside.
    s += "\r\x1b\x33\x3b\n";
  }
  return s;
}

// The sideways editor's characters printed lying down: each band of the head one character of
// every line, the first line at the band's right end, so that with the paper turned a quarter
// turn anticlockwise the lines read down the page.
std::string sidewaysLines(const std::string& file, int type,
                          const std::vector<std::string>& lines) {
  const int columns = formats::sidewaysColumns(type);
  const int rows = formats::sidewaysRows(type);
  const sideways::codec::Decoded d = sideways::codec::decode(file, columns);
  constexpr int kLineGap = 6;  // blank columns between the lines
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int band = static_cast<int>(lines.size()) * (columns + kLineGap);
  std::string s;
  // The characters' pins side by side: one band a character wide.
  s += "\x1b\x33";
  s += static_cast<char>(rows * 3);
  for (std::size_t i = 0; i < longest; ++i) {
    s += "\x1bL";
    s += static_cast<char>(band % 256);
    s += static_cast<char>(band / 256);
    for (std::size_t l = lines.size(); l-- > 0;) {
      const std::string& line = lines[l];
      const auto code = static_cast<std::uint8_t>(i < line.size() ? line[i] : ' ');
      for (int j = 0; j < columns; ++j)
        s += static_cast<char>(d.font[code][static_cast<std::size_t>(j)]);
      s += std::string(kLineGap, '\0');
    }
    s += "\r\n";
  }
  return s;
}

struct Font {
  const char* name;
  fs::path path;
};
const Font kDejaVuMono = {"DejaVu Sans Mono",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
// Every size of Terminus in one file: the strike that fits the layout is drawn.
const Font kTerminus = {"Terminus", "/usr/share/fonts/opentype/terminus/terminus-normal.otb"};
// One size: taller than the nine-pin matrix, drawn smaller there.
const Font kTerminus16 = {"Terminus 16", "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz"};

struct Case {
  Layout layout;
  const Font& font;
  // Characters of the sample it may read worse than the ROM, where its design, drawn as well as
  // the dots allow, still reads worse to OCR; 0: at least as well.
  int misread = 0;
};
// Both fonts draw their zero with a slash or dot inside, which OCR takes for an 8 or a 6 even at
// the font's own size, one dot a pixel (LQ letter quality): one character of the sample.
constexpr int kZero = 1;
const Case kCases[] = {
    // Seven rows of 1/72 inch over every other column of 1/120: beside the zero, DejaVu's l
    // (its foot read as an L) and v or X, Terminus's period as a comma in a reading; Terminus 16
    // draws its thirteen rows of letters in nine, and its D and x read as O and k.
    {Layout::kFx, kDejaVuMono, kZero + 3},
    {Layout::kFx, kTerminus, kZero + 1},
    {Layout::kFx, kTerminus16, kZero + 3},
    {Layout::kProprinter, kDejaVuMono, kZero + 3},
    {Layout::kProprinter, kTerminus, kZero + 1},
    {Layout::kProprinter, kTerminus16, kZero + 3},
    {Layout::kTwoPass, kDejaVuMono},
    {Layout::kTwoPass, kTerminus, kZero},
    {Layout::kTwoPass, kTerminus16, kZero + 1},
    // Every other column of 1/120 inch: beside the zero, an l read as an L in some readings, a
    // period as a comma, Terminus's I as a T; Terminus 16 drawn larger to the draft's rows.
    {Layout::kLqDraft, kDejaVuMono, kZero + 2},
    {Layout::kLqDraft, kTerminus, kZero + 2},
    {Layout::kLqDraft, kTerminus16, kZero + 4},
    {Layout::kLq, kDejaVuMono},
    {Layout::kLq, kTerminus, kZero},
    // Sixteen rows of 1/180 inch, two thirds of the ROM's height: its m, w and D read as n, u
    // and O in some readings.
    {Layout::kLq, kTerminus16, kZero + 2},
    {Layout::kLqProportional, kDejaVuMono},
    {Layout::kLqProportional, kTerminus, kZero},
    {Layout::kLqProportional, kTerminus16, kZero + 2},
    // Seven pins across: Terminus 16's eight columns into five, its X, G and x read as K, B
    // and k.
    {Layout::kSideways, kDejaVuMono, kZero},
    {Layout::kSideways, kTerminus, kZero},
    {Layout::kSideways, kTerminus16, kZero + 4},
};
// The sideways type of the most pins and columns.
constexpr int kSidewaysType = 7;

bool downloads(Layout layout) {
  return layout != Layout::kTwoPass && layout != Layout::kSideways;
}

// The printer's bytes for the pangram in the font: `glyphcraft print` where the layout has
// download characters, else the editor's file from `glyphcraft convert`, printed as the editor
// prints.
std::string fontStream(const Case& c, const fs::path& dir, std::string& said,
                       const std::vector<std::string>& lines = kPangram) {
  if (downloads(c.layout)) return printed(c.font.path, c.layout, dir, said, lines);
  const int type = c.layout == Layout::kSideways ? kSidewaysType : 0;
  const std::string file = converted(c.font.path, c.layout, type, dir, said);
  if (file.empty()) return {};
  return c.layout == Layout::kTwoPass ? twoPassLines(file, lines)
                                      : sidewaysLines(file, type, lines);
}

// The pictures the README shows, written where GLYPHCRAFT_PRINTED_LINES names (docs/printed):
// for each layout, the pangram's first line in DejaVu Sans Mono above the same in Terminus, as
// printview draws the paper at 144 dots an inch, every dot kept.
TEST(PrintLegibility, OneLineOfEachLayoutForTheReadme) {
  const char* folder = std::getenv("GLYPHCRAFT_PRINTED_LINES");
  if (folder == nullptr) GTEST_SKIP() << "GLYPHCRAFT_PRINTED_LINES names no folder";
  const Scratch scratch;
  constexpr Layout kLayouts[] = {Layout::kFx,      Layout::kProprinter, Layout::kTwoPass,
                                 Layout::kLqDraft, Layout::kLq,         Layout::kLqProportional,
                                 Layout::kSideways};
  for (const Layout layout : kLayouts) {
    const std::string name(formats::layoutName(layout));
    SCOPED_TRACE(name);
    Grey picture;
    for (const Font* font : {&kDejaVuMono, &kTerminus}) {
      std::string said;
      const std::string stream = fontStream({layout, *font}, scratch.dir(), said, {kPangram[0]});
      ASSERT_FALSE(stream.empty()) << said;
      const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
      const printview::Paper paper = printview::interpret(bytes, familyOf(layout));
      EXPECT_TRUE(paper.notes.empty()) << paper.notes.front();
      const Grey line =
          greyPage(printview::renderPage(paper, 0, 144), {0, 1}, layout == Layout::kSideways);
      ASSERT_GT(line.width, 0);
      // The second line below the first, the narrower padded with paper.
      Grey both;
      both.width = std::max(picture.width, line.width);
      both.height = picture.height + line.height;
      both.pixels.assign(
          static_cast<std::size_t>(both.width) * static_cast<std::size_t>(both.height), 255);
      for (const auto& [part, top] : {std::pair<const Grey*, int>{&picture, 0},
                                      std::pair<const Grey*, int>{&line, picture.height}}) {
        for (int y = 0; y < part->height; ++y) {
          std::copy_n(part->pixels.begin() + static_cast<std::ptrdiff_t>(y) * part->width,
                      part->width,
                      both.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * both.width);
        }
      }
      picture = std::move(both);
    }
    EXPECT_TRUE(writeGreyPng(picture, fs::path(folder) / (name + ".png")));
  }
}

TEST(PrintLegibility, ImportedFontsReadAtLeastAsWellAsThePrintersOwnCharacters) {
  if (!ocr::available()) GTEST_SKIP() << "tesseract with English is not installed";
  const Scratch scratch;
  // The printer's own characters, read in this run: the two-pass and sideways editors print
  // on the FX, whose characters they stand beside.
  std::map<Layout, Reading> rom;
  for (const Case& c : kCases) {
    const std::string name(formats::layoutName(c.layout));
    SCOPED_TRACE(name + ", " + c.font.name);
    if (!fs::exists(c.font.path)) {
      ADD_FAILURE() << c.font.path << " is missing: make test installs it";
      continue;
    }
    const Layout own = downloads(c.layout) ? c.layout : Layout::kFx;
    if (!rom.count(own)) {
      const std::string own_name(formats::layoutName(own));
      rom[own] =
          readPaper(romStream(own), familyOf(own), false, scratch.dir() / ("rom-" + own_name));
      std::printf("%-16s %-12s %5.1f %%\n", own_name.c_str(), "ROM", 100 * rom[own].accuracy);
    }
    std::string said;
    const std::string stream = fontStream(c, scratch.dir(), said);
    ASSERT_FALSE(stream.empty()) << said;
    std::string stem = name + "-" + c.font.name;
    std::replace(stem.begin(), stem.end(), ' ', '_');
    if (std::getenv("GLYPHCRAFT_KEEP_PAGES") != nullptr) {
      std::ofstream(scratch.dir() / (stem + ".prn"), std::ios::binary) << stream;
    }
    const Reading r =
        readPaper(stream, familyOf(c.layout), c.layout == Layout::kSideways, scratch.dir() / stem);
    const double below = (rom.at(own).accuracy - r.accuracy) / oneCharacter();
    std::printf("%-16s %-16s %5.1f %% (%+.1f characters)  %s", name.c_str(), c.font.name,
                100 * r.accuracy, -below, said.c_str());
    // Nothing the fitted glyphs show is left out on paper.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    // A millionth of a character aside for the arithmetic.
    EXPECT_LE(below, c.misread + 1e-6) << "read: " << r.text;
  }
}

}  // namespace
