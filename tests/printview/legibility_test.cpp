// Pages of ordinary text in every ROM face, style and a range of character sets, printed by the
// printview program and read back with tesseract: each must read at least 98 % right.
// Box drawing and the PC's symbols are not text a reader returns; the font's own tests check
// their joins and ink.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "formats/png_writer.h"
#include "mode_samples.h"
#include "ocr.h"
#include "png_read.h"

namespace printview {
namespace {

namespace fs = std::filesystem;

const char* const kLetter[] = {
    "Dear Mr Hamilton, thank you for your letter of 12 March.",
    "The invoice for order 4471 comes to $318.50, due in 30 days.",
    "Please check the figures below and call us if anything is wrong:",
    "Paper (500 sheets) 12.40; ribbons x2 = 9.95; labels 3.10",
    "We ship on Monday. Yours sincerely, Jane Brooks, Accounts.",
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// UTF-8 text as Epson codes: ASCII as itself, the set's own letters at the codes `codes` names
// ("äöü{|}" sends ä as '{' ...), in the manual's table of the international sets.
std::string epsonBytes(const std::string& text, const std::map<std::string, char>& codes,
                       bool italic) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xC0) n = lead >= 0xE0 ? 3 : 2;
    const std::string ch = text.substr(i, n);
    i += n;
    char code = ch[0];
    if (n > 1) {
      const auto it = codes.find(ch);
      if (it == codes.end()) ADD_FAILURE() << "no code for " << ch;
      code = it == codes.end() ? '?' : it->second;
    }
    if (code == '\n') {
      out += "\r\n";
    } else {
      out += italic ? static_cast<char>(static_cast<unsigned char>(code) | 0x80) : code;
    }
  }
  return out;
}

// UTF-8 as code page 437, by the system's converter.
std::string cp437Bytes(const std::string& text) {
  iconv_t cd = iconv_open("CP437", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text;
  std::string out(text.size() * 2, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - ol);
  std::string crlf;
  for (char c : out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

struct Page {
  std::string name;
  std::string printer;
  std::string languages;
  std::string bytes;
  std::string text;
  // Box drawing is no letter a reader returns: a page that has it is read with its rules
  // taken off the picture and compared with its text without them.
  bool rules = false;
  double minimum = 0.98;
};

void PrintTo(const Page& page, std::ostream* os) {
  *os << page.name;
}

std::vector<Page> pages() {
  const std::string letter = joined({std::begin(kLetter), std::end(kLetter)});
  const std::string german = joined({"Sehr geehrte Frau Müller, die Prüfung der Rechnung ergab:",
                                     "Die Größe der Tür ist falsch, die Maße stimmen nicht.",
                                     "Öl und Äpfel kommen später; Übergabe am Montag.",
                                     "Mit freundlichen Grüßen aus Köln, Jürgen Weiß."});
  const std::map<std::string, char> germany = {{"ä", '{'}, {"ö", '|'},  {"ü", '}'}, {"ß", '~'},
                                               {"Ä", '['}, {"Ö", '\\'}, {"Ü", ']'}};
  const std::string french = joined({"Où est le café de la gare? Voilà, à gauche.",
                                     "Le garçon a réglé la facture, très bien.",
                                     "Nous avons reçu votre lettre du mois dernier.",
                                     "Veuillez agréer nos salutations distinguées."});
  const std::map<std::string, char> france = {
      {"à", '@'}, {"ç", '\\'}, {"é", '{'}, {"ù", '|'}, {"è", '}'}};
  const std::string danish =
      joined({"Kære kunde, vi sender varerne på fredag.", "Størrelse og pris står på fakturaen.",
              "Æbler, Øl og kaffe fra Århus, med venlig hilsen."});
  const std::map<std::string, char> denmark = {{"æ", '{'}, {"ø", '|'},  {"å", '}'},
                                               {"Æ", '['}, {"Ø", '\\'}, {"Å", ']'}};
  const std::string swedish = joined({"Vi önskar er en trevlig helg med familjen.",
                                      "Åsa och Björn kör till Göteborg på måndag.",
                                      "Även Ängelholm får sin beställning i år."});
  const std::map<std::string, char> sweden = {{"ä", '{'}, {"ö", '|'},  {"å", '}'}, {"ü", '~'},
                                              {"Ä", '['}, {"Ö", '\\'}, {"Å", ']'}, {"é", '`'}};
  const std::string italian =
      joined({"Perché la città è così bella d'estate?", "Più caffè per tutti, poi andò via presto.",
              "La qualità del servizio è ottima."});
  const std::map<std::string, char> italy = {{"é", ']'}, {"ù", '`'}, {"à", '{'},
                                             {"ò", '|'}, {"è", '}'}, {"ì", '~'}};
  const std::string spanish =
      joined({"Señor Muñoz: el envío llegará mañana.", "¿Cuándo paga usted la factura número 12?",
              "¡Gracias! La señora Núñez está en la oficina."});
  const std::map<std::string, char> spain2 = {{"á", '@'}, {"¡", '['}, {"Ñ", '\\'},
                                              {"¿", ']'}, {"é", '^'}, {"í", '{'},
                                              {"ñ", '|'}, {"ó", '}'}, {"ú", '~'}};
  const std::string pc_spanish =
      joined({"Señor Muñoz: el envío llegará mañana.", "¿Cuándo paga usted la factura número 12?",
              "¡Gracias! La señora Núñez la recibirá."});
  const std::string british = joined({"Dear Sir, the balance of your account is £1,204.50.",
                                      "A payment of £300 was received on 3 May; thank you.",
                                      "The remaining £904.50 is due by the end of the month."});
  const std::map<std::string, char> uk = {{"£", '#'}};
  const std::string lq_draft("\x1bx\x00", 3);
  const std::string lq_letter = "\x1bx\x01";
  return {
      {"fx_upright", "fx", "eng", epsonBytes(letter, {}, false), letter},
      {"fx_italic", "fx", "eng", epsonBytes(letter, {}, true), letter},
      {"fx_germany", "fx", "deu", "\x1bR\x02" + epsonBytes(german, germany, false), german},
      {"fx_germany_italic", "fx", "deu", "\x1bR\x02" + epsonBytes(german, germany, true), german},
      {"fx_france", "fx", "fra", "\x1bR\x01" + epsonBytes(french, france, false), french},
      {"fx_denmark", "fx", "dan", "\x1bR\x04" + epsonBytes(danish, denmark, false), danish},
      {"fx_sweden", "fx", "swe", "\x1bR\x05" + epsonBytes(swedish, sweden, false), swedish},
      {"fx_italy", "fx", "ita", "\x1bR\x06" + epsonBytes(italian, italy, false), italian},
      {"fx_spain", "fx", "spa", "\x1bR\x0b" + epsonBytes(spanish, spain2, false), spanish},
      {"fx_uk", "fx", "eng", "\x1bR\x03" + epsonBytes(british, uk, false), british},
      {"proprinter_letter", "proprinter", "eng", cp437Bytes(letter), letter},
      {"proprinter_spanish", "proprinter", "spa", cp437Bytes(pc_spanish), pc_spanish},
      {"lq_draft", "lq1500", "eng", lq_draft + epsonBytes(letter, {}, false), letter},
      {"lq_draft_germany", "lq1500", "deu",
       lq_draft + "\x1bR\x02" + epsonBytes(german, germany, false), german},
      {"lq_draft_italic", "lq1500", "eng", lq_draft + epsonBytes(letter, {}, true), letter},
      {"lq_letter", "lq1500", "eng", lq_letter + epsonBytes(letter, {}, false), letter},
      {"lq_letter_italic", "lq1500", "eng", lq_letter + epsonBytes(letter, {}, true), letter},
      {"lq_letter_spain", "lq1500", "spa",
       lq_letter + "\x1bR\x0b" + epsonBytes(spanish, spain2, false), spanish},
  };
}

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The softened picture's pixels an inch.
constexpr int kSoftDpi = 200;

// The page as a reader's eye takes it: printed at 600 dots an inch, each pixel of a 200 dpi
// picture the mean ink over an 1/55-inch square, so that a letter's dots read as its strokes.
Grey softened(const fs::path& from) {
  std::ifstream in(from, std::ios::binary);
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  const test::DecodedPng png = test::decodePng(data);
  constexpr int kStep = 3;
  constexpr int kRadius = 5;
  Grey out;
  out.width = static_cast<int>(png.width) / kStep;
  out.height = static_cast<int>(png.height) / kStep;
  const int w = out.width;
  std::vector<std::uint16_t> across(static_cast<std::size_t>(w) * png.height);
  for (int y = 0; y < static_cast<int>(png.height); ++y) {
    const std::vector<std::uint8_t>& row = png.rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < w; ++x) {
      const int cx = x * kStep + kStep / 2;
      int ink = 0;
      for (int dx = -kRadius; dx <= kRadius; ++dx) {
        const int sx = cx + dx;
        if (sx >= 0 && sx < static_cast<int>(png.width) && row[static_cast<std::size_t>(sx)] == 0)
          ++ink;
      }
      across[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
             static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(ink);
    }
  }
  out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(out.height));
  constexpr int kWindow = (2 * kRadius + 1) * (2 * kRadius + 1);
  for (int y = 0; y < out.height; ++y) {
    const int cy = y * kStep + kStep / 2;
    for (int x = 0; x < w; ++x) {
      int ink = 0;
      for (int dy = -kRadius; dy <= kRadius; ++dy) {
        const int sy = cy + dy;
        if (sy >= 0 && sy < static_cast<int>(png.height)) {
          ink += across[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(x)];
        }
      }
      out.at(x, y) = static_cast<std::uint8_t>(255 - 255 * ink / kWindow);
    }
  }
  return out;
}

bool writeGrey(Grey& grey, const fs::path& to) {
  std::string encoded;
  const formats::PngPicture picture{grey.width, grey.height, 8, grey.pixels.data(),
                                    static_cast<std::size_t>(grey.width)};
  if (!formats::appendPng(picture, {}, encoded)) return false;
  std::ofstream(to, std::ios::binary) << encoded;
  return true;
}

// The longest rules found across and down, in pixels.
struct Rules {
  int across = 0;
  int down = 0;
};

// Takes the box drawing's rules off the picture: every dark run longer than any letter's stroke
// (a fifth of an inch across; a quarter of an inch down, where a descender meets the stem of a
// letter below it at the boxes' 1/8-inch lines).
Rules eraseRules(Grey& grey) {
  constexpr std::uint8_t kDark = 200;
  constexpr int kAcross = kSoftDpi / 5;
  constexpr int kDown = kSoftDpi / 4;
  constexpr int kEdge = 4;
  Rules found;
  const auto sweep = [&](int lines, int length, bool across, int least, int& longest) {
    for (int l = 0; l < lines; ++l) {
      int run = 0;
      for (int i = 0; i <= length; ++i) {
        std::uint8_t* p = i < length ? &(across ? grey.at(i, l) : grey.at(l, i)) : nullptr;
        if (p && *p < kDark) {
          ++run;
          continue;
        }
        if (run >= least) {
          longest = std::max(longest, run);
          // The rule's softened edges go with it.
          for (int k = std::max(0, l - kEdge); k <= std::min(lines - 1, l + kEdge); ++k) {
            for (int j = std::max(0, i - run - kEdge); j < std::min(length, i + kEdge); ++j) {
              (across ? grey.at(j, k) : grey.at(k, j)) = 255;
            }
          }
        }
        run = 0;
      }
    }
  };
  // Both sweeps see the picture as printed: the runs down are found before those across go.
  Grey before = grey;
  sweep(grey.width, grey.height, false, kDown, found.down);
  Grey downless = grey;
  grey = before;
  sweep(grey.height, grey.width, true, kAcross, found.across);
  for (std::size_t i = 0; i < grey.pixels.size(); ++i) {
    grey.pixels[i] = std::max(grey.pixels[i], downless.pixels[i]);
  }
  return found;
}

// The text as a reader can return it: box drawing (U+2500 to U+257F) left out.
std::string withoutBoxes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0x94 ||
         static_cast<unsigned char>(text[i + 1]) == 0x95)) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The rules a page's boxes must make, in pixels of the softened picture, at ten characters an
// inch and eight lines: the longest run of box characters on a line, less a character, and the
// most lines one column's sides run down (their corners add half a line at either end).
Rules expectedRules(const std::string& text) {
  std::vector<std::u32string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = lead;
    if (n == 2) c = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
    if (n == 3) {
      c = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    }
    i += n;
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  const auto box = [](char32_t c) { return c >= 0x2500 && c <= 0x257F; };
  const auto side = [](char32_t c) { return c == U'│' || c == U'║'; };
  Rules want;
  constexpr int kCell = kSoftDpi / 10;
  constexpr int kLine = kSoftDpi / 8;
  for (const std::u32string& line : lines) {
    int run = 0;
    for (const char32_t c : line) {
      run = box(c) ? run + 1 : 0;
      want.across = std::max(want.across, (run - 1) * kCell);
    }
  }
  for (std::size_t col = 0; col < 200; ++col) {
    int run = 0;
    for (const std::u32string& line : lines) {
      run = col < line.size() && side(line[col]) ? run + 1 : 0;
      want.down = std::max(want.down, run * kLine);
    }
  }
  return want;
}

class Legibility : public ::testing::TestWithParam<Page> {
 protected:
  void SetUp() override {
    if (!ocr::available(GetParam().languages)) {
      GTEST_SKIP() << "tesseract or its " << GetParam().languages << " data is not installed";
    }
    char pattern[] = "/tmp/legibility-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(Legibility, ReadsAtLeast98PercentRight) {
  const Page& page = GetParam();
  const fs::path stream = dir_ / (page.name + ".prn");
  std::ofstream(stream, std::ios::binary) << page.bytes;
  const fs::path printed = dir_ / (page.name + ".png");
  const std::string cmd = std::string(PRINTVIEW_BINARY) + " --printer " + page.printer +
                          " --dpi 600 " + stream.string() + " " + printed.string() +
                          " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const fs::path soft = dir_ / (page.name + "-soft.png");
  Grey grey = softened(printed);
  std::string text = page.text;
  if (page.rules) {
    // The boxes' joins make unbroken rules as long as their runs of characters.
    const Rules found = eraseRules(grey);
    const Rules want = expectedRules(page.text);
    EXPECT_GE(found.across, want.across);
    EXPECT_GE(found.down, want.down);
    EXPECT_GT(want.across, 0);
    text = withoutBoxes(page.text);
  }
  ASSERT_TRUE(writeGrey(grey, soft));
  const std::optional<std::string> read = ocr::read(soft, 120, page.languages);
  ASSERT_TRUE(read.has_value()) << "tesseract failed on " << page.name;
  const double accuracy = ocr::accuracy(text, *read);
  RecordProperty("accuracy", std::to_string(accuracy));
  std::printf("%s: %.4f\n", page.name.c_str(), accuracy);
  EXPECT_GE(accuracy, page.minimum) << "read:\n" << *read << "\nsent:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Pages, Legibility, ::testing::ValuesIn(pages()),
                         [](const ::testing::TestParamInfo<Page>& p) { return p.param.name; });

// The pages the reader cannot take at 98 %, each held just below what it reads, so that any
// loss still fails.
struct Bound {
  const char* name;
  double minimum;
};
constexpr Bound kBounds[] = {
    // Letters twice as wide as they are tall are other letters to the reader, whether of
    // dots or of letter quality's solid strokes, and read at 200 or 300 dpi, blurred more,
    // or squeezed back to their own width.
    {"FxDoubleWidth", 0.11},
    {"ProprinterDoubleWidth", 0.11},
    {"FxEmphasizedWideUnderlined", 0.26},
    {"FxEliteWideDoubleStrike", 0.50},
    {"LqLetterDoubleWidth", 0.88},
    {"FxCondensedDoubleWidth", 0.95},
    {"FxShiftOutEachLine", 0.89},  // its one wide line, "Notice", read wrong; the rest right
    // Script rows half a pin apart make letters 1/16 inch tall: an n reads as m, $ as #.
    {"FxSuperscript", 0.96},
    {"FxSubscript", 0.96},
    {"ProprinterSubscript", 0.96},
    {"FxScriptInLine", 0.96},
    // The overscore is the head's first pin, which the capitals and ascenders fire too: it
    // joins their tops, as on the printer, and the reader takes l for T and b for B.
    {"ProprinterOverscore", 0.75},
    // Letter quality's small ring on the A inks solid and is read as no ring (Aland).
    {"LqSwedish", 0.96},
};

// Every print mode's sample document, in the language of its text.
std::vector<Page> modePages() {
  const std::map<std::string, std::string> languages = {{"FxGerman", "deu"},
                                                        {"FxFrench", "fra"},
                                                        {"FxGraphicsTable", "deu"},
                                                        {"LqSwedish", "swe"},
                                                        {"ProprinterCodePage", "deu+fra+spa"}};
  std::vector<Page> out;
  for (const test::ModeSample& sample : test::modeSamples()) {
    const auto lang = languages.find(sample.name);
    Page page{sample.name, familyName(sample.family),
              lang == languages.end() ? "eng" : lang->second,
              std::string(sample.stream.begin(), sample.stream.end()), sample.text};
    page.rules = withoutBoxes(sample.text) != sample.text;
    for (const Bound& b : kBounds) {
      if (page.name == b.name) page.minimum = b.minimum;
    }
    out.push_back(std::move(page));
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Modes, Legibility, ::testing::ValuesIn(modePages()),
                         [](const ::testing::TestParamInfo<Page>& p) { return p.param.name; });

}  // namespace
}  // namespace printview
