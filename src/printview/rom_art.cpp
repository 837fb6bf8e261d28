// Reading the nine-pin art: characters, their rows of dots and the compositions of a letter
// and a mark.
#include <algorithm>
#include <cctype>
#include <optional>

#include "pc/utf8.h"
#include "printview/rom_design.h"

namespace printview::rom::design {
namespace {

// A character as the art names it: itself, or U+XXXX.
std::optional<char32_t> readName(std::string_view s, std::size_t& i) {
  // On success i ends just past the name, where readHeader goes on reading. Hex digits are taken
  // as long as they last, so "U+0308" gives 0x308 and moves i by six.
  if (s.substr(i, 2) == "U+") {
    std::size_t end = i + 2;
    char32_t c = 0;
    while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) {
      const char h = s[end++];
      // Setting bit 0x20 folds a capital digit to lower case: 'C' becomes 'c', and 'c' - 'a' + 10
      // is 12.
      c = c * 16 + static_cast<char32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    if (end == i + 2) return std::nullopt;
    i = end;
    return c;
  }
  if (i >= s.size()) return std::nullopt;
  return pc::utf8At(s, i);
}

struct Composition {
  // An index and not a pointer, because the vector still grows while later headings are read.
  std::size_t index;
  char32_t base;
  char32_t mark;
};

const Art* find(const std::vector<Art>& arts, char32_t c) {
  for (const Art& a : arts) {
    if (a.character == c) return &a;
  }
  return nullptr;
}

bool readHeader(std::string_view line, ArtSet& set, std::vector<Composition>& compositions) {
  std::size_t i = 1;
  const std::optional<char32_t> c = readName(line, i);
  if (!c) {
    set.error = "no character named in \"" + std::string(line) + "\"";
    return false;
  }
  set.characters.push_back({*c, {}});
  if (i == line.size()) return true;
  if (line.substr(i, 3) != " = ") {
    set.error = "unreadable heading \"" + std::string(line) + "\"";
    return false;
  }
  i += 3;
  const std::optional<char32_t> base = readName(line, i);
  // 0 stands for a heading without a mark, which makes a plain copy of the base; an empty optional
  // is left for a mark that cannot be read.
  std::optional<char32_t> mark = char32_t{0};
  if (base && i < line.size() && line[i] == ' ') mark = readName(line, ++i);
  if (!base || !mark || i != line.size()) {
    set.error = "unreadable composition \"" + std::string(line) + "\"";
    return false;
  }
  compositions.push_back({set.characters.size() - 1, *base, *mark});
  return true;
}

// `row` counts the rows since the last heading. A tenth row fails, while fewer than nine are
// accepted and leave the rest without dots.
bool readRow(std::string_view line, int row, ArtSet& set) {
  if (set.characters.empty() || row >= kArtRows ||
      line.size() != static_cast<std::size_t>(kArtColumns)) {
    set.error = "stray or malformed row \"" + std::string(line) + "\"";
    return false;
  }
  Art& art = set.characters.back();
  for (std::size_t col = 0; col < line.size(); ++col) {
    const char ch = line[col];
    if (ch != '.' && ch != '#' && ch != 'o') {
      set.error = "unknown dot in \"" + std::string(line) + "\"";
      return false;
    }
    art.stroke[static_cast<std::size_t>(row)][col] = ch == '#' ? 1 : ch == 'o' ? 2 : 0;
  }
  return true;
}

// Runs once the whole text is read, so a base or mark may be drawn further down. Compositions are
// filled in text order, though: one built on another must come after it, or it copies an entry not
// yet filled.
bool compose(ArtSet& set, const std::vector<Composition>& compositions) {
  for (const Composition& k : compositions) {
    const Art* base = find(set.characters, k.base);
    const Art* mark = k.mark == 0 ? nullptr : find(set.characters, k.mark);
    if (!base || (k.mark != 0 && !mark)) {
      set.error = "a composition names a character the art lacks";
      return false;
    }
    Art made = *base;
    made.character = set.characters[k.index].character;
    // A mark's strokes 1 and 2 become 3 and 4 here, and where both have a dot the mark's replaces
    // the letter's.
    for (int r = 0; r < kArtRows && mark; ++r) {
      for (int c = 0; c < kArtColumns; ++c) {
        const auto rr = static_cast<std::size_t>(r);
        const auto cc = static_cast<std::size_t>(c);
        // The mark's strokes stay apart from the letter's.
        if (mark->stroke[rr][cc])
          made.stroke[rr][cc] = static_cast<std::uint8_t>(mark->stroke[rr][cc] + 2);
      }
    }
    set.characters[k.index] = made;
  }
  return true;
}

}  // namespace

ArtSet readArt(std::string_view text) {
  ArtSet set;
  std::vector<Composition> compositions;
  int row = 0;
  while (!text.empty() && set.error.empty()) {
    // Without a final newline find gives npos, and the minimum turns that into the rest of the
    // text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    if (line[0] == ':') {
      if (readHeader(line, set, compositions)) row = 0;
    } else if (readRow(line, row, set)) {
      ++row;
    }
  }
  if (!set.error.empty() || !compose(set, compositions)) return set;
  // Only now may the order change, since compositions refer to entries by position. The font's
  // build looks characters up by binary search, and the check below needs equal ones side by side.
  std::sort(set.characters.begin(), set.characters.end(),
            [](const Art& a, const Art& b) { return a.character < b.character; });
  for (std::size_t i = 1; i < set.characters.size(); ++i) {
    if (set.characters[i].character == set.characters[i - 1].character) {
      set.error = "a character is drawn twice: U+" + std::to_string(set.characters[i].character);
    }
  }
  return set;
}

}  // namespace printview::rom::design
