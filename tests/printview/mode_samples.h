#pragma once
// Short documents, one for each print mode, combination and character set of the three
// printers: a few lines of pangram-like text ending with a form feed, with the text they
// carry, for tests that read printview's pages back and compare them with what was sent.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printview/paper.h"

namespace printview::test {

struct ModeSample {
  const char* name;
  Family family;
  std::vector<std::uint8_t> stream;
  std::string text;  // as UTF-8, one line a line, each ending in '\n'
};

namespace samples {

// A character the selected set prints at another code.
struct Code {
  char32_t character;
  std::uint8_t code;
};

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A document: `setup`, then each line through the set's codes (or with bit 7 set, for the
// FX's italic upper half) and CR LF, then a form feed.
inline ModeSample document(const char* name, Family family, std::vector<std::uint8_t> setup,
                           std::initializer_list<std::u32string_view> lines,
                           std::span<const Code> codes = {}, std::uint8_t high = 0) {
  ModeSample s{name, family, std::move(setup), {}};
  for (const std::u32string_view line : lines) {
    for (const char32_t c : line) {
      std::uint8_t code = static_cast<std::uint8_t>(c);
      bool found = c < 0x80;
      for (const Code& k : codes) {
        if (k.character == c) {
          code = k.code;
          found = true;
        }
      }
      // A character the set has no code for would print as another one.
      if (!found) throw std::logic_error(std::string("no code for a character in ") + name);
      s.stream.push_back(static_cast<std::uint8_t>(code | high));
      appendUtf8(s.text, c);
    }
    s.stream.insert(s.stream.end(), {13, 10});
    s.text += '\n';
  }
  s.stream.push_back(12);
  return s;
}

inline constexpr std::uint8_t ESC = 27;

inline constexpr std::u32string_view kFox = U"The quick brown fox jumps over";
inline constexpr std::u32string_view kDog = U"the lazy dog: 0123456789.";
inline constexpr std::u32string_view kJugs = U"Pack my box with five dozen";
inline constexpr std::u32string_view kLiquor = U"liquor jugs, $42 (net).";

// The Epson international sets at their codes, as the manuals' tables give them.
inline constexpr Code kGerman[] = {{U'§', 0x40}, {U'Ä', 0x5B}, {U'Ö', 0x5C}, {U'Ü', 0x5D},
                                   {U'ä', 0x7B}, {U'ö', 0x7C}, {U'ü', 0x7D}, {U'ß', 0x7E}};
inline constexpr Code kFrench[] = {
    {U'à', 0x40}, {U'ç', 0x5C}, {U'é', 0x7B}, {U'ù', 0x7C}, {U'è', 0x7D}};
inline constexpr Code kSwedish[] = {{U'É', 0x40}, {U'Ä', 0x5B}, {U'Ö', 0x5C}, {U'Å', 0x5D},
                                    {U'ä', 0x7B}, {U'ö', 0x7C}, {U'å', 0x7D}};
// Code page 437, as the Proprinter and the Epson graphics table print it.
inline constexpr Code kCp437[] = {
    {U'Ç', 0x80}, {U'î', 0x8C}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84},
    {U'à', 0x85}, {U'ç', 0x87}, {U'ê', 0x88}, {U'è', 0x8A}, {U'ï', 0x8B}, {U'Ä', 0x8E},
    {U'É', 0x90}, {U'ô', 0x93}, {U'ö', 0x94}, {U'û', 0x96}, {U'Ö', 0x99}, {U'Ü', 0x9A},
    {U'£', 0x9C}, {U'ñ', 0xA4}, {U'½', 0xAB}, {U'║', 0xBA}, {U'╗', 0xBB}, {U'╝', 0xBC},
    {U'╚', 0xC8}, {U'╔', 0xC9}, {U'═', 0xCD}, {U'─', 0xC4}, {U'│', 0xB3}, {U'┌', 0xDA},
    {U'┐', 0xBF}, {U'└', 0xC0}, {U'┘', 0xD9}, {U'╟', 0xC7}, {U'╢', 0xB6}, {U'ß', 0xE1},
    {U'°', 0xF8}};

}  // namespace samples

// Every sample: the FX's, then the LQ-1500's, then the Proprinter's.
inline std::vector<ModeSample> modeSamples() {
  using namespace samples;
  using F = Family;
  const std::initializer_list<std::u32string_view> text = {kFox, kDog, kJugs, kLiquor};
  const std::initializer_list<std::u32string_view> narrow = {U"The quick brown fox",
                                                             U"jumps over the lazy", U"dog 42."};
  std::vector<ModeSample> all = {
      // ---- FX
      document("FxPica", F::kFx, {}, text),
      document("FxEmphasized", F::kFx, {ESC, 'E'}, text),
      document("FxDoubleStrike", F::kFx, {ESC, 'G'}, text),
      document("FxEmphasizedDoubleStrike", F::kFx, {ESC, '!', 24}, text),
      document("FxItalic", F::kFx, {ESC, '4'}, text),
      document("FxItalicUpperHalf", F::kFx, {}, text, {}, 0x80),
      document("FxUnderline", F::kFx, {ESC, '-', 1}, text),
      document("FxDoubleWidth", F::kFx, {ESC, 'W', 1}, narrow),
      // SO widens its own line only: the lines after it print at pica.
      document("FxShiftOutEachLine", F::kFx, {14}, {U"Notice", kFox, kDog, kJugs, kLiquor}),
      document("FxCondensed", F::kFx, {15}, text),
      document("FxCondensedDoubleWidth", F::kFx, {15, ESC, 'W', 1}, text),
      document("FxElite", F::kFx, {ESC, 'M'}, text),
      document("FxCondensedElite", F::kFx, {ESC, '!', 5}, text),
      document("FxEliteDoubleStrike", F::kFx, {ESC, '!', 17}, text),
      document("FxProportional", F::kFx, {ESC, 'p', 1}, text),
      document("FxEmphasizedWideUnderlined", F::kFx, {ESC, '!', 168}, narrow),
      document("FxEliteWideDoubleStrike", F::kFx, {ESC, '!', 49}, narrow),
      document("FxItalicUnderlined", F::kFx, {ESC, '!', 192}, text),
      document("FxSpaced", F::kFx, {ESC, ' ', 4}, text),
      document("FxSuperscript", F::kFx, {ESC, 'S', 0}, text),
      document("FxSubscript", F::kFx, {ESC, 'S', 1}, text),
      document("FxGerman", F::kFx, {ESC, 'R', 2},
               {U"Wärme für Straße, Öl über Äcker.", U"Fünf Bären tragen schwere Körbe",
                U"über die Brücke nach Süden;", U"die Größe steht in § 12 der Übersicht."},
               kGerman),
      document("FxFrench", F::kFx, {ESC, 'R', 1},
               {U"Très bien: à la carte, ça va,", U"élève où il est."}, kFrench),
      // The graphics table's accented letters at 128-159 print once ESC 6 opens those codes.
      // Boxes at 1/8-inch lines, the head's height, where one line's sides meet the next's.
      document(
          "FxGraphicsTable", F::kFx, {ESC, 't', 1, ESC, '6', ESC, '0'},
          {U"╔══════════════════════╗", U"║ Paper, 500 sheets 12 ║", U"╟──────────────────────╢",
           U"║ Ribbons, black     9 ║", U"╚══════════════════════╝", U"Größe: 12° über dem Maß."},
          kCp437),
      // ---- LQ-1500
      document("LqDraft", F::kLq1500, {}, text),
      document("LqLetterQuality", F::kLq1500, {ESC, 'x', 1}, text),
      document("LqLetterItalic", F::kLq1500, {ESC, 'x', 1, ESC, '4'}, text),
      document("LqLetterEmphasized", F::kLq1500, {ESC, 'x', 1, ESC, 'E'}, text),
      document("LqLetterDoubleWidth", F::kLq1500, {ESC, 'x', 1, ESC, 'W', 1}, narrow),
      // A blank line above: double height reaches into the line before it.
      document("LqDoubleHeight", F::kLq1500, {ESC, 'x', 1, 10, ESC, 'w', 1, ESC, '2'},
               {U"", U"The quick brown fox", U"", U"jumps over the lazy dog."}),
      document("LqLetterCondensed", F::kLq1500, {ESC, 'x', 1, 15}, text),
      document("LqDraftElite", F::kLq1500, {ESC, 'M'}, text),
      document("LqProportional", F::kLq1500, {ESC, 'p', 1}, text),
      document("LqLetterUnderline", F::kLq1500, {ESC, 'x', 1, ESC, '-', 1}, text),
      document("LqLetterSuperscript", F::kLq1500, {ESC, 'x', 1, ESC, 'S', 0}, text),
      document("LqSwedish", F::kLq1500, {ESC, 'x', 1, ESC, 'R', 5},
               {U"Räksmörgås på Åland, Éva såg Öland.", U"Vi ses på måndag vid ån,",
                U"där Åsa och Björn bor i ett hus", U"med sjöutsikt och ett äppelträd."},
               kSwedish),
      // ---- Proprinter
      document("ProprinterPica", F::kProprinter, {}, text),
      document("ProprinterEmphasized", F::kProprinter, {ESC, 'E'}, text),
      document("ProprinterDoubleStrike", F::kProprinter, {ESC, 'G'}, text),
      document("ProprinterUnderline", F::kProprinter, {ESC, '-', 1}, text),
      document("ProprinterOverscore", F::kProprinter, {ESC, '_', 1}, text),
      document("ProprinterDoubleWidth", F::kProprinter, {ESC, 'W', 1}, narrow),
      document("ProprinterCondensed", F::kProprinter, {15}, text),
      document("ProprinterTwelve", F::kProprinter, {ESC, ':'}, text),
      document("ProprinterTwelveEmphasized", F::kProprinter, {ESC, ':', ESC, 'E'}, text),
      document("ProprinterSubscript", F::kProprinter, {ESC, 'S', 1}, text),
      document("ProprinterCodePage", F::kProprinter, {},
               {U"Größe: Übermäßig, café à la crème,", U"Ça plaît? Señor, £12 at 20°.",
                U"Der Käse aus Zürich ist für Sie;", U"le maître de l'hôtel vous salue."},
               kCp437),
      document("ProprinterBoxes", F::kProprinter, {ESC, '0'},
               {U"┌────────────────────┐", U"│ Labels, a box    3 │", U"│ Paper, a ream   12 │",
                U"└────────────────────┘", U"╔═════════╗", U"║ Total   ║", U"║ 15 net. ║",
                U"╚═════════╝", U"Please pay within 30 days."},
               kCp437),
  };
  // A line with the script modes inside it.
  ModeSample formula{"FxScriptInLine",
                     F::kFx,
                     {},
                     "The lesson for Monday covers water,\nwhich is H2O, and the sum x2 + y2.\n"
                     "Bring your notes to class.\n"};
  const auto put = [&](std::string_view t) {
    formula.stream.insert(formula.stream.end(), t.begin(), t.end());
  };
  put("The lesson for Monday covers water,\r\nwhich is H");
  formula.stream.insert(formula.stream.end(), {ESC, 'S', 1, '2', ESC, 'T'});
  put("O, and the sum x");
  formula.stream.insert(formula.stream.end(), {ESC, 'S', 0, '2', ESC, 'T'});
  put(" + y");
  formula.stream.insert(formula.stream.end(), {ESC, 'S', 0, '2', ESC, 'T'});
  put(".\r\nBring your notes to class.\r\n\f");
  all.push_back(std::move(formula));
  return all;
}

}  // namespace printview::test
