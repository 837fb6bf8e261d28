// Every font the test packages install, converted to each format that holds a whole repertoire
// and read back, glyph by glyph against what an outside reader makes of the source: FreeType
// for BDF, PCF and OpenType, a reader of this test's own for PSF and .hex. The fonts are shared
// out among threads (GLYPHCRAFT_TEST_JOBS, else one a core).
#include <ft2build.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "font_fixtures.h"
#include "formats/character_set.h"
#include "formats/convert.h"
#include "formats/format_error.h"
#include "pc/charset.h"

namespace {

namespace fs = std::filesystem;

const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// A glyph as its dots from the origin and baseline (x right, y up), and its advance.
struct Shape {
  std::vector<std::pair<int, int>> dots;  // sorted
  int advance = 0;
};

// The font as a reader outside the converter sees it: each key (a Unicode character, or a
// code of the font's own set) its glyph.
struct Reference {
  std::map<long, Shape> glyphs;
  std::string registry, encoding;  // a font not by Unicode
  bool has_baseline = true;        // PSF has none
};

// ---- the outside readers ----

struct FreeTypeLibrary {
  FT_Library lib = nullptr;
  FreeTypeLibrary() { FT_Init_FreeType(&lib); }
  ~FreeTypeLibrary() { FT_Done_FreeType(lib); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

Shape fromSlot(FT_GlyphSlot slot) {
  Shape s;
  const FT_Bitmap& b = slot->bitmap;
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) {
      const unsigned char byte = b.buffer[static_cast<long>(y) * b.pitch + x / 8];
      if ((byte >> (7 - x % 8)) & 1) {
        s.dots.emplace_back(slot->bitmap_left + static_cast<int>(x),
                            slot->bitmap_top - 1 - static_cast<int>(y));
      }
    }
  }
  std::sort(s.dots.begin(), s.dots.end());
  s.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  return s;
}

// Every character of the face's chosen size. `strike` picks a bitmap strike; else `size_px`
// pixels to the em, hinted, as the converter draws outlines.
Reference viaFreeType(FT_Library lib, const std::string& path, std::string_view memory,
                      std::optional<int> strike, int size_px, std::string& why) {
  Reference ref;
  FT_Face face = nullptr;
  const FT_Error opened =
      memory.empty() ? FT_New_Face(lib, path.c_str(), 0, &face)
                     : FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(memory.data()),
                                          static_cast<FT_Long>(memory.size()), 0, &face);
  if (opened != 0) {
    why = "FreeType cannot open it";
    return ref;
  }
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> done(face, FT_Done_Face);
  // A bitmap font (BDF, PCF) has the one strike.
  if (!strike && !(face->face_flags & FT_FACE_FLAG_SCALABLE)) strike = 0;
  const FT_Error sized = strike ? FT_Select_Size(face, *strike)
                                : FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_px));
  if (sized != 0) {
    why = "FreeType cannot size it";
    return ref;
  }
  // A font not by Unicode has its own codes' map, which FreeType does not choose itself.
  if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
       c = FT_Get_Next_Char(face, c, &index)) {
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
      why = "FreeType cannot draw character " + std::to_string(c);
      return ref;
    }
    ref.glyphs.emplace(static_cast<long>(c), fromSlot(face->glyph));
  }
  return ref;
}

std::string gunzipped(const std::string& bytes) {
  z_stream z{};
  std::string out;
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buf[65536];
  int r = Z_OK;
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return r == Z_STREAM_END ? out : std::string();
}

std::uint32_t le(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A console font as its header, glyphs and table say, its rows standing on a baseline a
// quarter of the height up (the converter's assumption; PSF has no baseline of its own).
Reference viaPsfReader(std::string_view b, std::string& why) {
  Reference ref;
  ref.has_baseline = false;
  const bool psf2 = b.size() >= 32 && le(b, 0, 4) == 0x864AB572;
  std::size_t count, height, width, data;
  bool table;
  if (psf2) {
    data = le(b, 8, 4);
    table = (le(b, 12, 4) & 1) != 0;
    count = le(b, 16, 4);
    height = le(b, 24, 4);
    width = le(b, 28, 4);
  } else if (b.size() >= 4 && le(b, 0, 2) == 0x0436) {
    data = 4;
    table = (b[2] & 0x06) != 0;
    count = (b[2] & 1) ? 512 : 256;
    height = static_cast<unsigned char>(b[3]);
    width = 8;
  } else {
    why = "not a PSF";
    return ref;
  }
  const std::size_t stride = (width + 7) / 8;
  const int descent = static_cast<int>(height) / 4;
  std::vector<Shape> shapes(count);
  for (std::size_t n = 0; n < count; ++n) {
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        const auto byte =
            static_cast<unsigned char>(b[data + n * stride * height + y * stride + x / 8]);
        if ((byte >> (7 - x % 8)) & 1) {
          shapes[n].dots.emplace_back(static_cast<int>(x),
                                      static_cast<int>(height) - 1 - static_cast<int>(y) - descent);
        }
      }
    }
    std::sort(shapes[n].dots.begin(), shapes[n].dots.end());
    shapes[n].advance = static_cast<int>(width);
  }
  if (!table) {
    // By position, which the PC's code page names.
    for (std::size_t n = 0; n < std::min<std::size_t>(count, 256); ++n) {
      const long c =
          n == 0 ? 0 : static_cast<long>(pc::cp437ToUnicode(static_cast<std::uint8_t>(n)));
      ref.glyphs.emplace(c, shapes[n]);
    }
    return ref;
  }
  std::size_t at = data + count * stride * height;
  for (std::size_t n = 0; n < count && at < b.size(); ++n) {
    bool sequence = false;
    for (;;) {
      if (psf2) {
        const auto first = static_cast<unsigned char>(b[at]);
        if (first == 0xFF) {
          ++at;
          break;
        }
        if (first == 0xFE) {
          sequence = true;
          ++at;
          continue;
        }
        const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        long c = length == 1 ? first : first & (0x7F >> length);
        for (int k = 1; k < length; ++k)
          c = c << 6 | (static_cast<unsigned char>(b[at + k]) & 0x3F);
        at += static_cast<std::size_t>(length);
        if (!sequence) ref.glyphs.emplace(c, shapes[n]);  // the first glyph of a character wins
      } else {
        const std::uint32_t v = le(b, at, 2);
        at += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE)
          sequence = true;
        else if (!sequence)
          ref.glyphs.emplace(static_cast<long>(v), shapes[n]);
      }
    }
  }
  return ref;
}

// Unifont's lines: 16 rows, the baseline 2 rows above the bottom.
Reference viaHexReader(std::string_view text) {
  Reference ref;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const long c = std::stol(std::string(line.substr(0, colon)), nullptr, 16);
    const std::string_view dots = line.substr(colon + 1);
    const std::size_t digits = dots.size() / 16;
    Shape s;
    for (int y = 0; y < 16; ++y) {
      const unsigned long row = std::stoul(
          std::string(dots.substr(static_cast<std::size_t>(y) * digits, digits)), nullptr, 16);
      const int width = static_cast<int>(digits * 4);
      for (int x = 0; x < width; ++x) {
        if ((row >> (width - 1 - x)) & 1) s.dots.emplace_back(x, 13 - y);
      }
    }
    std::sort(s.dots.begin(), s.dots.end());
    s.advance = static_cast<int>(digits * 4);
    ref.glyphs.emplace(c, std::move(s));
  }
  return ref;
}

// ---- the converter's side ----

// The converter's reading of a font it wrote, as shapes by key.
std::map<long, Shape> shapesOf(const formats::GlyphSet& set, bool by_native_code) {
  std::map<long, Shape> out;
  for (const formats::Glyph& g : set.glyphs) {
    Shape s;
    for (int y = 0; y < g.bitmap.height(); ++y) {
      for (int x = 0; x < g.bitmap.width(); ++x) {
        if (g.bitmap.dot(x, y)) s.dots.emplace_back(g.x_offset + x, g.top() - 1 - y);
      }
    }
    std::sort(s.dots.begin(), s.dots.end());
    s.advance = g.advance;
    if (by_native_code) {
      if (g.code >= 0) out.emplace(g.code, s);
    } else {
      for (char32_t c : g.unicode) out.emplace(static_cast<long>(c), s);
    }
  }
  return out;
}

struct Comparison {
  long compared = 0, differ = 0, missing = 0;
  std::pair<int, int> shift{0, 0};  // the one most glyphs are moved by
  std::string first;                // the first glyph that differs, in words
};

// Each reference glyph against the one read back under its key: alike when its dots are the
// same moved by the font's one shift, and (where the format keeps it) its advance the same.
Comparison compare(const std::map<long, Shape>& ref, const std::map<long, Shape>& back,
                   bool advances) {
  Comparison c;
  std::map<std::pair<int, int>, long> votes;
  std::vector<std::tuple<long, bool, std::optional<std::pair<int, int>>>> each;
  for (const auto& [key, shape] : ref) {
    const auto it = back.find(key);
    if (it == back.end()) {
      ++c.missing;
      if (c.first.empty()) c.first = "character " + std::to_string(key) + " missing";
      continue;
    }
    ++c.compared;
    const Shape& b = it->second;
    bool alike = shape.dots.size() == b.dots.size() && (!advances || shape.advance == b.advance);
    std::optional<std::pair<int, int>> moved;
    if (alike && !shape.dots.empty()) {
      moved =
          std::pair(b.dots[0].first - shape.dots[0].first, b.dots[0].second - shape.dots[0].second);
      for (std::size_t i = 0; alike && i < shape.dots.size(); ++i) {
        alike = b.dots[i].first - shape.dots[i].first == moved->first &&
                b.dots[i].second - shape.dots[i].second == moved->second;
      }
      if (alike) ++votes[*moved];
    }
    each.emplace_back(key, alike, moved);
  }
  long most = -1;
  for (const auto& [shift, n] : votes) {
    if (n > most) {
      most = n;
      c.shift = shift;
    }
  }
  for (const auto& [key, alike, moved] : each) {
    if (alike && (!moved || *moved == c.shift)) continue;
    ++c.differ;
    if (c.first.empty()) c.first = "character " + std::to_string(key) + " differs";
  }
  return c;
}

struct Job {
  fs::path path;
  enum class Reader { kFreeType, kPsf, kHex } reader = Reader::kFreeType;
  std::optional<int> strike;  // an OpenType bitmap font's
  int size_px = 16;
};

struct Outcome {
  long fonts = 0, glyphs = 0, differ = 0, missing = 0, refused = 0;
  std::vector<std::string> faults;
};

formats::Target targetOf(formats::Format f) {
  formats::Target t;
  t.format = f;
  return t;
}

// The reference keyed by Unicode: a font of another set through iconv, as the converter must
// take it; the codes iconv leaves undefined counted.
std::map<long, Shape> byUnicode(const Reference& ref, long& undefined) {
  if (formats::registryIsUnicode(ref.registry, ref.encoding)) return ref.glyphs;
  std::map<long, Shape> out;
  const auto set = formats::CharacterSet::open(ref.registry, ref.encoding);
  for (const auto& [code, shape] : ref.glyphs) {
    const auto c = set ? set->toUnicode(static_cast<int>(code)) : std::nullopt;
    if (c)
      out.emplace(static_cast<long>(*c), shape);
    else
      ++undefined;
  }
  return out;
}

// The rows and columns .hex holds, and whether the font's dots fit them on its baseline.
struct HexFit {
  bool whole = true;     // every glyph fits once the font is moved as a whole
  bool in_place = true;  // and it need not move
};

HexFit hexFit(const std::map<long, Shape>& glyphs) {
  int left = 0, bottom = 0, top = 0, widest = 0;
  bool inked = false;
  for (const auto& [key, s] : glyphs) {
    for (const auto& [x, y] : s.dots) {
      left = inked ? std::min(left, x) : x;
      bottom = inked ? std::min(bottom, y) : y;
      top = inked ? std::max(top, y + 1) : y + 1;
      inked = true;
    }
  }
  for (const auto& [key, s] : glyphs) {
    for (const auto& [x, y] : s.dots) widest = std::max(widest, x - std::min(0, left) + 1);
  }
  HexFit f;
  f.whole = top - bottom <= 16 && widest <= 32;
  f.in_place = f.whole && bottom >= -2 && top <= 14 && left >= 0;
  return f;
}

std::string oneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void checkOne(const Job& job, FreeTypeLibrary& ft, Outcome& out) {
  const std::string name =
      job.path.filename().string() + (job.strike ? " strike " + std::to_string(*job.strike) : "");
  auto fault = [&](const std::string& what) {
    if (out.faults.size() < 20) out.faults.push_back(name + ": " + what);
  };
  const std::string bytes = fixtures::readFile(job.path.string());
  std::string why;
  Reference ref;
  switch (job.reader) {
    case Job::Reader::kFreeType:
      ref = viaFreeType(ft.lib, job.path.string(), {}, job.strike, job.size_px, why);
      break;
    case Job::Reader::kPsf:
      ref = viaPsfReader(job.path.extension() == ".gz" ? gunzipped(bytes) : bytes, why);
      break;
    case Job::Reader::kHex:
      ref = viaHexReader(bytes);
      break;
  }
  if (ref.glyphs.empty()) why = "the outside reader sees no glyph";
  if (!why.empty()) return fault(why);
  formats::ReadOptions options{kPc};
  options.size_px = job.size_px;
  formats::Source source;
  try {
    source = formats::readFont(bytes, options);
  } catch (const formats::FormatError& e) {
    return fault(std::string("not read: ") + e.what());
  }
  ref.registry = source.repertoire.names.registry;
  ref.encoding = source.repertoire.names.encoding;
  ++out.fonts;
  long undefined = 0;
  const std::map<long, Shape> unicode = byUnicode(ref, undefined);
  for (const formats::Format f : {formats::Format::kBdf, formats::Format::kPsf,
                                  formats::Format::kHex, formats::Format::kOtb}) {
    const std::string format = f == formats::Format::kBdf   ? "BDF"
                               : f == formats::Format::kPsf ? "PSF"
                               : f == formats::Format::kHex ? ".hex"
                                                            : "OTB";
    formats::Written w;
    try {
      w = formats::writeFont(source, targetOf(f), kPc);
    } catch (const formats::FormatError& e) {
      // Only a set iconv has no converter for may be refused, and only by the Unicode formats.
      if (f != formats::Format::kBdf && !source.unconverted.empty() &&
          std::string(e.what()).find(source.unconverted) != std::string::npos) {
        ++out.refused;
        continue;
      }
      fault(format + " not written: " + e.what());
      continue;
    }
    const bool native = f == formats::Format::kBdf && !ref.registry.empty();
    const std::map<long, Shape>& expected = native ? ref.glyphs : unicode;
    formats::Source back;
    try {
      formats::ReadOptions again = options;
      again.size_px = 0;  // an OpenType font written has the one strike, which this takes
      back = formats::readFont(w.bytes, again);
    } catch (const formats::FormatError& e) {
      fault(format + " not read back: " + e.what());
      continue;
    }
    if (f == formats::Format::kBdf) {
      // Each ENCODING once, and as many glyphs as it says it wrote.
      std::set<int> codes;
      for (const formats::Glyph& g : back.repertoire.glyphs) {
        if (g.code >= 0 && !codes.insert(g.code).second) {
          fault("BDF gives ENCODING " + std::to_string(g.code) + " twice");
          break;
        }
      }
      if (static_cast<std::size_t>(w.glyphs) != back.repertoire.glyphs.size()) {
        fault("BDF says " + std::to_string(w.glyphs) + " glyphs and holds " +
              std::to_string(back.repertoire.glyphs.size()));
      }
    }
    const bool keeps_place = f == formats::Format::kBdf || f == formats::Format::kOtb;
    Comparison c = compare(expected, shapesOf(back.repertoire, native), keeps_place);
    if (keeps_place) {
      // The outside reader of the file written agrees too.
      std::string ft_why;
      const Reference outside = viaFreeType(
          ft.lib, {}, w.bytes, f == formats::Format::kOtb ? std::optional(0) : std::nullopt,
          job.size_px, ft_why);
      if (!ft_why.empty()) fault(format + " written: " + ft_why);
      const Comparison o = compare(expected, outside.glyphs, true);
      c.differ += o.differ;
      c.missing += o.missing;
      if (c.first.empty()) c.first = o.first;
    }
    const std::pair<int, int> none{0, 0};
    long expected_loss = 0;
    if (f == formats::Format::kHex) {
      const HexFit fit = hexFit(expected);
      if (!fit.whole) expected_loss = w.clipped;  // what .hex cannot hold, as reported
      if (fit.in_place && c.shift != none) fault(".hex moved the font");
    }
    if ((keeps_place && ref.has_baseline) && c.shift != none) fault(format + " moved the font");
    // Glyphs no code reaches have no character either.
    const long unencoded =
        std::count_if(source.repertoire.glyphs.begin(), source.repertoire.glyphs.end(),
                      [](const formats::Glyph& g) { return g.code < 0; });
    if (f != formats::Format::kBdf && !ref.registry.empty() &&
        w.out_of_range != undefined + unencoded) {
      fault(format + " reports " + std::to_string(w.out_of_range) + " without a character, not " +
            std::to_string(undefined + unencoded));
    }
    out.glyphs += c.compared;
    out.differ += c.differ - expected_loss;
    out.missing += c.missing;
    if (c.differ != expected_loss || c.missing != 0) {
      fault(format + ": " + std::to_string(c.differ) + " differ (" + std::to_string(expected_loss) +
            " reported clipped), " + std::to_string(c.missing) + " missing; " + c.first);
    }
    // The names go across where the format holds them; BDF keeps a name on one line.
    const formats::FontNames& from = source.repertoire.names;
    const formats::FontNames& to = back.repertoire.names;
    if (keeps_place && ((!from.family.empty() && to.family != from.family) ||
                        oneLine(to.copyright) != oneLine(from.copyright) ||
                        oneLine(to.notice) != oneLine(from.notice))) {
      fault(format + " lost a name: family \"" + to.family + "\", copyright \"" + to.copyright +
            "\"");
    }
  }
}

Outcome runAll(const std::vector<Job>& jobs) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (const char* env = std::getenv("GLYPHCRAFT_TEST_JOBS")) threads = std::max(1, std::atoi(env));
  std::atomic<std::size_t> next{0};
  std::mutex merge;
  Outcome total;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      FreeTypeLibrary ft;
      Outcome mine;
      for (std::size_t i = next++; i < jobs.size(); i = next++) checkOne(jobs[i], ft, mine);
      const std::lock_guard<std::mutex> lock(merge);
      total.fonts += mine.fonts;
      total.glyphs += mine.glyphs;
      total.differ += mine.differ;
      total.missing += mine.missing;
      total.refused += mine.refused;
      total.faults.insert(total.faults.end(), mine.faults.begin(), mine.faults.end());
    });
  }
  for (std::thread& t : pool) t.join();
  return total;
}

std::vector<Job> filesIn(const fs::path& folder, std::initializer_list<std::string_view> endings,
                         Job::Reader reader) {
  std::vector<Job> jobs;
  if (!fs::is_directory(folder)) return jobs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string n = entry.path().filename().string();
    for (std::string_view e : endings) {
      if (n.ends_with(e)) {
        Job job;
        job.path = entry.path();
        job.reader = reader;
        jobs.push_back(job);
        break;
      }
    }
  }
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.path < b.path; });
  return jobs;
}

void expectWhole(const std::vector<Job>& jobs, const char* what, std::size_t at_least) {
  if (jobs.empty()) GTEST_SKIP() << what << " not installed";
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = runAll(jobs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << what << ": " << o.fonts << " fonts, " << o.glyphs << " glyphs compared across "
            << "BDF, PSF, .hex and OTB, " << o.differ << " differ, " << o.missing << " missing, "
            << o.refused << " refusals of a set iconv lacks, in " << seconds << " s\n";
  for (const std::string& f : o.faults) ADD_FAILURE() << f;
  EXPECT_EQ(o.differ, 0);
  EXPECT_EQ(o.missing, 0);
  EXPECT_GE(static_cast<std::size_t>(o.fonts), at_least) << "fonts that could not be read";
}

TEST(Corpus, ConsoleFonts) {
  const std::vector<Job> jobs = filesIn(
      "/usr/share/consolefonts", {".psf", ".psf.gz", ".psfu", ".psfu.gz"}, Job::Reader::kPsf);
  expectWhole(jobs, "console fonts", jobs.size());
}

TEST(Corpus, XMiscFontsOfEveryRegistry) {
  const std::vector<Job> jobs =
      filesIn("/usr/share/fonts/X11/misc", {".pcf.gz", ".pcf"}, Job::Reader::kFreeType);
  expectWhole(jobs, "X misc fonts", jobs.size());
}

TEST(Corpus, UnifontAndDejaVu) {
  std::vector<Job> jobs = filesIn("/usr/share/unifont", {".hex"}, Job::Reader::kHex);
  const std::vector<Job> dejavu =
      filesIn("/usr/share/fonts/truetype/dejavu", {".ttf"}, Job::Reader::kFreeType);
  jobs.insert(jobs.end(), dejavu.begin(), dejavu.end());
  expectWhole(jobs, "Unifont and DejaVu", jobs.size());
}

TEST(Corpus, TerminusOpenTypeEveryStrike) {
  std::vector<Job> jobs;
  FreeTypeLibrary ft;
  for (Job j : filesIn("/usr/share/fonts/opentype/terminus", {".otb"}, Job::Reader::kFreeType)) {
    FT_Face face = nullptr;
    if (FT_New_Face(ft.lib, j.path.c_str(), 0, &face) != 0) continue;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      j.strike = i;
      j.size_px = static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6);
      jobs.push_back(j);
    }
    FT_Done_Face(face);
  }
  expectWhole(jobs, "Terminus OpenType strikes", jobs.size());
}

}  // namespace
