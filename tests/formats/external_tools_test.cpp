// Checks against fonts and tools written elsewhere: the Linux console fonts, X's PCF fonts,
// Terminus, Unifont, Debian's bdf2psf, bdftopcf and otf2bdf, fontconfig and FontForge. Each
// test skips, saying why, when what it needs is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/convert.h"
#include "formats/gzip.h"
#include "formats/hex.h"
#include "formats/outline.h"
#include "formats/pcf.h"
#include "formats/psf.h"
#include "launcher/convert_command.h"
#include "normal/font_codec.h"

namespace {

namespace fs = std::filesystem;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);
const fs::path kConsoleFonts = "/usr/share/consolefonts";
const fs::path kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const fs::path kXFonts = "/usr/share/fonts/X11/misc";
const fs::path kUnifont = "/usr/share/unifont/unifont.hex";

std::optional<fs::path> tool(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// Runs the program with its output in `log`; its exit status, or -1 when it did not end
// within a minute (it is then killed).
int run(const fs::path& program, const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int convert(std::vector<std::string> args) {
  args.insert(args.begin(), "convert");
  std::ostringstream out, err;
  const int status = launcher::runConvert(args, out, err);
  EXPECT_EQ(status, 0) << err.str();
  return status;
}

// A console font read with a few lines of its own: the glyph rows, and for each character
// the first glyph its table gives it.
struct ConsoleFont {
  int height = 0;
  std::vector<std::string> glyphs;
  std::map<char32_t, std::size_t> glyph_of;
};

ConsoleFont readConsoleFont(const fs::path& path) {
  std::string b;
  gzFile in = gzopen(path.c_str(), "rb");
  char chunk[4096];
  for (int n; in && (n = gzread(in, chunk, sizeof chunk)) > 0;) b.append(chunk, n);
  if (in) gzclose(in);
  ConsoleFont f;
  auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(b.at(i)); };
  EXPECT_EQ(u8(0), 0x36) << "not a PSF1 font: " << path;
  const std::size_t count = (u8(2) & 1) ? 512 : 256;
  f.height = u8(3);
  std::size_t pos = 4;
  for (std::size_t g = 0; g < count; ++g, pos += f.height)
    f.glyphs.push_back(b.substr(pos, f.height));
  for (std::size_t g = 0; g < count; ++g) {
    for (char32_t v; (v = u8(pos) | u8(pos + 1) << 8) != 0xFFFF; pos += 2) {
      f.glyph_of.emplace(v, g);
    }
    pos += 2;
  }
  return f;
}

TEST(ConsoleFonts, EveryGlyphOfAnFxFileHasThePsfRowsBitForBit) {
  int fonts = 0;
  for (const char* name : {"Uni2-VGA8.psf.gz", "Lat15-VGA8.psf.gz"}) {
    const fs::path path = kConsoleFonts / name;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(name);
    ++fonts;
    fixtures::TempDir dir;
    ASSERT_EQ(convert({"--to", "fx", "--aspect", "square", path.string(), dir.file("font.fnt")}),
              0);
    const ConsoleFont psf = readConsoleFont(path);
    const normal::codec::Decoded fx =
        normal::codec::decode(fixtures::readFile(dir.file("font.fnt")));
    ASSERT_FALSE(fx.error);
    std::set<int> codes;
    for (const normal::codec::Character& c : fx.characters) {
      codes.insert(c.code);
      const auto it = psf.glyph_of.find(kPc.toUnicode(c.code));
      ASSERT_NE(it, psf.glyph_of.end()) << c.code;
      const std::string& rows = psf.glyphs[it->second];
      // Shifted down a dot: the font's baseline, two rows above its bottom, on the editor's.
      EXPECT_EQ(c.attribute, 8) << c.code;
      for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 8; ++x) {
          const bool in_psf = (static_cast<unsigned char>(rows[r]) >> (7 - x)) & 1;
          const bool in_fx = (c.columns[static_cast<std::size_t>(x)] >> (7 - r)) & 1;
          ASSERT_EQ(in_fx, in_psf) << "code " << c.code << " row " << r << " column " << x;
        }
      }
    }
    for (int code = 1; code < 256; ++code) {
      EXPECT_EQ(codes.count(code) == 1, psf.glyph_of.count(kPc.toUnicode(code)) == 1) << code;
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no 8-row console font in " << kConsoleFonts;
}

// Every glyph of `ours` shows under its character the same dots in `theirs`, in a cell of the
// same size.
void expectSameFont(const formats::GlyphSet& ours, const formats::GlyphSet& theirs) {
  std::map<char32_t, const formats::Glyph*> by_char;
  for (const formats::Glyph& g : theirs.glyphs) {
    for (char32_t c : g.unicode) by_char.emplace(c, &g);
  }
  int compared = 0;
  for (const formats::Glyph& g : ours.glyphs) {
    if (g.unicode.empty()) continue;
    const auto it = by_char.find(g.unicode[0]);
    ASSERT_NE(it, by_char.end()) << "U+" << std::hex << static_cast<unsigned>(g.unicode[0]);
    EXPECT_EQ(fixtures::picture(it->second->bitmap), fixtures::picture(g.bitmap))
        << "U+" << std::hex << static_cast<unsigned>(g.unicode[0]);
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

TEST(DebianTools, AcceptTheBdfWrittenHereAndMakeTheSamePsf) {
  const auto bdf2psf = tool("bdf2psf");
  const auto bdftopcf = tool("bdftopcf");
  if (!bdf2psf || !bdftopcf)
    GTEST_SKIP() << "bdf2psf (console-setup) or bdftopcf (xfonts-utils) missing";
  int fonts = 0;
  for (const char* name : {"Uni2-VGA8.psf.gz", "Lat15-Terminus16.psf.gz"}) {
    const fs::path path = kConsoleFonts / name;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(name);
    ++fonts;
    fixtures::TempDir dir;
    const std::string bdf = dir.file("font.bdf");
    ASSERT_EQ(convert({path.string(), bdf}), 0);
    EXPECT_EQ(run(*bdftopcf, {"-o", dir.file("font.pcf"), bdf}, dir.file("pcf.log")), 0)
        << fixtures::readFile(dir.file("pcf.log"));
    EXPECT_GT(fs::file_size(dir.file("font.pcf")), 1000u);

    // bdf2psf places the characters of a set file; give it those of the BDF (the first 512,
    // as many as it places), and no equivalences, so that each glyph is the BDF's own.
    const formats::GlyphSet font = formats::readBdf(fixtures::readFile(bdf));
    std::string set_file;
    int listed = 0;
    for (const formats::Glyph& g : font.glyphs) {
      if (g.unicode.empty() || listed == 512) continue;
      char line[16];
      std::snprintf(line, sizeof line, "U+%04X\n", static_cast<unsigned>(g.unicode[0]));
      set_file += line;
      ++listed;
    }
    fixtures::writeFile(dir.file("chars.set"), set_file);
    fixtures::writeFile(dir.file("none.equivalents"), "");
    ASSERT_EQ(run(*bdf2psf,
                  {"--fb", bdf, dir.file("none.equivalents"), ":" + dir.file("chars.set"), "512",
                   dir.file("theirs.psf")},
                  dir.file("psf.log")),
              0)
        << fixtures::readFile(dir.file("psf.log"));
    ASSERT_EQ(convert({bdf, dir.file("ours.psf")}), 0);
    expectSameFont(formats::readPsf(fixtures::readFile(dir.file("theirs.psf"))),
                   formats::readPsf(fixtures::readFile(dir.file("ours.psf"))));
  }
  if (fonts == 0) GTEST_SKIP() << "no console fonts in " << kConsoleFonts;
}

// The dots of a glyph relative to its origin and baseline, whatever box holds them.
std::set<std::pair<int, int>> dots(const formats::Glyph& g) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    for (int x = 0; x < g.bitmap.width(); ++x) {
      if (g.bitmap.dot(x, y)) out.emplace(g.x_offset + x, g.top() - 1 - y);
    }
  }
  return out;
}

// Both draw with FreeType's hinting for its ordinary target and fill in black and white, so
// every glyph has the same dots. They may place a glyph whose hinted outline lies off the
// pixel grid (DejaVu Sans Mono's unhinted symbols: six of the PC's codes) a row apart: otf2bdf
// places it by its metrics' bearing, this program by the top of the bitmap FreeType drew.
TEST(Otf2bdf, AnOutlineFontDrawsTheSameDotsAt16Pixels) {
  const auto otf2bdf = tool("otf2bdf");
  if (!otf2bdf) GTEST_SKIP() << "otf2bdf missing";
  if (!fs::exists(kDejaVuMono)) GTEST_SKIP() << kDejaVuMono << " missing (fonts-dejavu-core)";
  fixtures::TempDir dir;
  // 16 points at 72 dots an inch: 16 pixels to the em.
  run(*otf2bdf, {"-p", "16", "-r", "72", "-o", dir.file("theirs.bdf"), kDejaVuMono.string()},
      dir.file("otf2bdf.log"));
  formats::GlyphSet theirs = formats::readBdf(fixtures::readFile(dir.file("theirs.bdf")));
  formats::mapThrough(theirs, kPc);
  const formats::Rendered ours =
      formats::renderOutline(fixtures::readFile(kDejaVuMono.string()), 16, kPc);
  ASSERT_EQ(ours.set.glyphs.size(), theirs.glyphs.size());
  int placed_apart = 0;
  for (const formats::Glyph& g : ours.set.glyphs) {
    const formats::Glyph* t = theirs.find(g.code);
    ASSERT_NE(t, nullptr) << g.code;
    EXPECT_EQ(g.advance, t->advance) << g.code;
    const auto mine = dots(g);
    if (mine == dots(*t)) continue;
    formats::Glyph above = *t;
    formats::Glyph below = *t;
    ++above.y_offset;
    --below.y_offset;
    EXPECT_TRUE(mine == dots(above) || mine == dots(below)) << "code " << g.code;
    ++placed_apart;
  }
  EXPECT_LT(placed_apart, static_cast<int>(ours.set.glyphs.size()) / 20);
}

// Each character's advance and dots (relative to its origin), whatever box holds them.
std::map<long, std::pair<int, std::set<std::pair<int, int>>>> byCharacter(
    const formats::GlyphSet& set) {
  std::map<long, std::pair<int, std::set<std::pair<int, int>>>> out;
  for (const formats::Glyph& g : set.glyphs) {
    if (!set.by_unicode) {
      out.emplace(g.code, std::pair(g.advance, dots(g)));
      continue;
    }
    for (char32_t c : g.unicode) out.emplace(static_cast<long>(c), std::pair(g.advance, dots(g)));
  }
  return out;
}

std::string unpacked(const fs::path& path) {
  const std::string bytes = fixtures::readFile(path.string());
  return formats::isGzip(bytes) ? formats::gunzip(bytes, formats::kLargestFontFile) : bytes;
}

// bdftopcf compiles the BDF written from a PCF back to the same font, in every padding, scan
// unit, bit and byte order it writes.
TEST(XFonts, PcfToBdfAndBackThroughBdftopcfKeepsEveryGlyph) {
  const auto bdftopcf = tool("bdftopcf");
  if (!bdftopcf) GTEST_SKIP() << "bdftopcf (xfonts-utils) missing";
  int fonts = 0;
  for (const char* name : {"6x13.pcf.gz", "ter-u16n_unicode.pcf.gz", "ter-u16b_unicode.pcf.gz",
                           "10x20-ISO8859-1.pcf.gz", "gb16st.pcf.gz"}) {
    const fs::path path = kXFonts / name;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(name);
    ++fonts;
    fixtures::TempDir dir;
    const formats::GlyphSet original = formats::readPcf(unpacked(path));
    const std::string bdf = dir.file("font.bdf");
    ASSERT_EQ(convert({path.string(), bdf}), 0);
    const formats::GlyphSet written = formats::readBdf(fixtures::readFile(bdf));
    EXPECT_EQ(written.names, original.names);
    EXPECT_EQ(byCharacter(written), byCharacter(original));
    for (const auto& options : std::vector<std::vector<std::string>>{{},
                                                                     {"-p1", "-u1", "-l", "-L"},
                                                                     {"-p2", "-u2", "-m", "-L"},
                                                                     {"-p4", "-u4", "-l", "-M"},
                                                                     {"-p4", "-u2", "-m", "-L"}}) {
      SCOPED_TRACE(options.empty() ? "defaults"
                                   : options[0] + options[1] + options[2] + options[3]);
      std::vector<std::string> args = options;
      args.insert(args.end(), {"-o", dir.file("back.pcf"), bdf});
      ASSERT_EQ(run(*bdftopcf, args, dir.file("pcf.log")), 0)
          << fixtures::readFile(dir.file("pcf.log"));
      const formats::GlyphSet back = formats::readPcf(fixtures::readFile(dir.file("back.pcf")));
      EXPECT_EQ(byCharacter(back), byCharacter(original));
      EXPECT_EQ(back.ascent, original.ascent);
      EXPECT_EQ(back.descent, original.descent);
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no X fonts in " << kXFonts << " (xfonts-base, xfonts-terminus)";
}

TEST(XFonts, AChineseFontGoesAcrossByItsCharactersAndKeepsItsCodesInBdf) {
  const fs::path path = kXFonts / "gb16st.pcf.gz";
  if (!fs::exists(path)) GTEST_SKIP() << path << " missing (xfonts-base)";
  fixtures::TempDir dir;
  ASSERT_EQ(convert({path.string(), dir.file("g.hex")}), 0);
  // GB2312 row 16 cell 1 is U+554A.
  EXPECT_NE(fixtures::readFile(dir.file("g.hex")).find("\n554A:"), std::string::npos);
  ASSERT_EQ(convert({path.string(), dir.file("g.bdf")}), 0);
  const std::string bdf = fixtures::readFile(dir.file("g.bdf"));
  EXPECT_NE(bdf.find("\nCHARSET_REGISTRY \"GB2312.1980\"\n"), std::string::npos);
  EXPECT_NE(bdf.find("\nENCODING 12321\n"), std::string::npos);
}

TEST(XFonts, AFontOfASetIconvLacksIsRefusedByName) {
  const fs::path path = kXFonts / "olgl10.pcf.gz";
  if (!fs::exists(path)) GTEST_SKIP() << path << " missing (xfonts-base)";
  fixtures::TempDir dir;
  for (const char* to : {"fx", "psf", "hex", "otb", "ttf", "woff2"}) {
    std::ostringstream out, err;
    EXPECT_EQ(launcher::runConvert({"convert", "--to", to, path.string(), dir.file("o")}, out, err),
              1);
    EXPECT_NE(err.str().find("its characters are SunOLglyph-1"), std::string::npos) << err.str();
  }
  EXPECT_EQ(convert({path.string(), dir.file("o.bdf")}), 0);
}

TEST(XFonts, TerminusKeepsItsNamesAndWholeRepertoire) {
  const fs::path path = kXFonts / "ter-u16b_unicode.pcf.gz";
  if (!fs::exists(path)) GTEST_SKIP() << path << " missing (xfonts-terminus)";
  fixtures::TempDir dir;
  ASSERT_EQ(convert({path.string(), dir.file("t.bdf")}), 0);
  const std::string bdf = fixtures::readFile(dir.file("t.bdf"));
  EXPECT_NE(bdf.find("\nFONT -xos4-Terminus-Bold-R-Normal--16-160-72-72-C-80-ISO10646-1\n"),
            std::string::npos)
      << bdf.substr(0, 300);
  EXPECT_NE(bdf.find("\nFAMILY_NAME \"Terminus\"\n"), std::string::npos);
  EXPECT_NE(bdf.find("\nCOPYRIGHT \"Copyright (C)"), std::string::npos);
  const formats::GlyphSet font = formats::readBdf(bdf);
  EXPECT_GT(font.glyphs.size(), 1300u);
  // Foreign to foreign keeps every glyph; an editor's layout takes the code page and reports
  // the rest.
  for (const char* out : {"t.psf", "t.hex", "t.otb"}) {
    ASSERT_EQ(convert({dir.file("t.bdf"), dir.file(out)}), 0) << out;
  }
  const formats::GlyphSet psf = formats::readPsf(fixtures::readFile(dir.file("t.psf")));
  EXPECT_EQ(byCharacter(psf).size(), byCharacter(font).size());
  const formats::GlyphSet hex = formats::readHex(fixtures::readFile(dir.file("t.hex")));
  EXPECT_EQ(byCharacter(hex).size(), byCharacter(font).size());
  std::ostringstream out, err;
  ASSERT_EQ(launcher::runConvert({"convert", "--to", "fx", dir.file("t.bdf"), dir.file("t.fnt")},
                                 out, err),
            0);
  EXPECT_NE(err.str().find(" out of range"), std::string::npos);
  EXPECT_EQ(err.str().find(" 0 out of range"), std::string::npos) << err.str();
}

TEST(Unifont, HexReadsAndWritesBackByteForByte) {
  if (!fs::exists(kUnifont)) GTEST_SKIP() << kUnifont << " missing (unifont)";
  fixtures::TempDir dir;
  ASSERT_EQ(convert({kUnifont.string(), dir.file("u.bdf")}), 0);
  ASSERT_EQ(convert({dir.file("u.bdf"), dir.file("u.hex")}), 0);
  EXPECT_TRUE(fixtures::readFile(dir.file("u.hex")) == fixtures::readFile(kUnifont.string()));
}

// fontconfig and FontForge take the bitmap-only OpenType font written here as the font it was
// written from: its name, size and every character.
TEST(DesktopTools, ReadTheOpenTypeBitmapFontGlyphForGlyph) {
  const auto fc_scan = tool("fc-scan");
  const auto fc_query = tool("fc-query");
  const auto fontforge = tool("fontforge");
  if (!fc_scan || !fc_query || !fontforge) {
    GTEST_SKIP() << "fc-scan, fc-query (fontconfig) or fontforge (fontforge-nox) missing";
  }
  const fs::path path = kXFonts / "ter-u16n_unicode.pcf.gz";
  if (!fs::exists(path)) GTEST_SKIP() << path << " missing (xfonts-terminus)";
  fixtures::TempDir dir;
  ASSERT_EQ(convert({path.string(), dir.file("t.otb")}), 0);
  ASSERT_EQ(
      run(*fc_scan,
          {"--format", "%{family}|%{style}|%{pixelsize}|%{spacing}|%{outline}", dir.file("t.otb")},
          dir.file("scan.log")),
      0);
  EXPECT_EQ(fixtures::readFile(dir.file("scan.log")), "Terminus|Regular|16|100|False");
  ASSERT_EQ(run(*fc_query, {"--format", "%{charset}", dir.file("t.otb")}, dir.file("query.log")),
            0);
  EXPECT_NE(fixtures::readFile(dir.file("query.log")).find(" 400-45f "), std::string::npos);

  // FontForge writes its strike as BDF: the same glyphs under the same characters.
  ASSERT_EQ(run(*fontforge,
                {"-quiet", "-lang=ff", "-c", "Open($1); Generate($2, \"bdf\")", dir.file("t.otb"),
                 dir.file("ff.")},
                dir.file("ff.log")),
            0)
      << fixtures::readFile(dir.file("ff.log"));
  const formats::GlyphSet theirs = formats::readBdf(fixtures::readFile(dir.file("ff-16.bdf")));
  const formats::GlyphSet ours = formats::readPcf(unpacked(path));
  EXPECT_EQ(byCharacter(theirs), byCharacter(ours));
}

TEST(Otf2bdf, DejaVuAtASizeClaimsThatPixelSize) {
  if (!fs::exists(kDejaVuMono)) GTEST_SKIP() << kDejaVuMono << " missing (fonts-dejavu-core)";
  fixtures::TempDir dir;
  ASSERT_EQ(convert({"--size", "16", kDejaVuMono.string(), dir.file("d.bdf")}), 0);
  const std::string bdf = fixtures::readFile(dir.file("d.bdf"));
  EXPECT_NE(bdf.find("\nFONT --DejaVu Sans Mono-Medium-R-Normal--16-"), std::string::npos)
      << bdf.substr(0, 200);
  EXPECT_NE(bdf.find("\nPIXEL_SIZE 16\n"), std::string::npos);
}

}  // namespace
