/*
 * Builds the table between 256 codes and their characters, and uses it to bring a glyph set down
 * to one glyph per code. The constructor fills both directions, toCode searches the sorted one,
 * and mapThrough replaces the set's glyphs and leaves it marked as by code, so a second pass takes
 * the shorter branch.
 */
#include "formats/code_page.h"

#include <algorithm>
#include <map>

#include "pc/charset.h"

namespace formats {

CodePage::CodePage(Kind kind) : kind_(kind) {
  for (int code = 0; code < 256; ++code) {
    char32_t c = static_cast<char32_t>(code);
    if (kind == Kind::kCp437 && code != 0) c = pc::cp437ToUnicode(static_cast<std::uint8_t>(code));
    unicode_[static_cast<std::size_t>(code)] = c;
    sorted_[static_cast<std::size_t>(code)] = {c, static_cast<std::uint8_t>(code)};
  }
  std::sort(sorted_.begin(), sorted_.end());
}

std::optional<CodePage> CodePage::named(std::string_view name) {
  if (name == "cp437") return CodePage(Kind::kCp437);
  if (name == "latin1") return CodePage(Kind::kLatin1);
  return std::nullopt;
}

std::optional<int> CodePage::toCode(char32_t c) const {
  // Pairs compare by character first, and 0 is the least code, so the search lands on the first
  // entry for `c` if there is one.
  const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair(c, std::uint8_t{0}));
  if (it == sorted_.end() || it->first != c) return std::nullopt;
  return it->second;
}

MapCounts mapThrough(GlyphSet& set, const CodePage& page) {
  MapCounts counts;
  std::vector<Glyph> mapped;
  if (!set.by_unicode) {
    std::array<bool, 256> seen{};
    for (Glyph& g : set.glyphs) {
      // A second glyph for a code has no place either.
      if (g.code < 0 || g.code > 255 || seen[static_cast<std::size_t>(g.code)]) {
        ++counts.out_of_range;
        continue;
      }
      seen[static_cast<std::size_t>(g.code)] = true;
      g.unicode = {page.toUnicode(g.code)};
      mapped.push_back(std::move(g));
    }
    set.glyphs = std::move(mapped);
    return counts;
  }
  // The first glyph that shows a character wins, as a console font's table is read.
  std::map<char32_t, std::size_t> by_char;
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    bool shown = false;
    for (char32_t c : set.glyphs[i].unicode) {
      // emplace leaves an existing entry alone, which is what makes the first glyph win. A later
      // glyph for the same character is dropped without being counted out of range.
      by_char.emplace(c, i);
      shown = shown || page.toCode(c).has_value();
    }
    if (!shown) ++counts.out_of_range;
  }
  // (glyph, code) in the font's own order, so that a font whose order means something (an
  // LQ table) keeps it.
  std::vector<std::pair<std::size_t, int>> order;
  for (int code = 0; code < 256; ++code) {
    const auto it = by_char.find(page.toUnicode(code));
    if (it != by_char.end()) {
      order.emplace_back(it->second, code);
    } else if (code != 0) {
      ++counts.missing;
    }
  }
  // Pairs sort by glyph index, then code: a glyph 3 showing both A and a character at code 200
  // gives (3, 65) and (3, 200), side by side.
  std::sort(order.begin(), order.end());
  for (const auto& [index, code] : order) {
    // A copy, not a move: the same index may come again for another code.
    Glyph g = set.glyphs[index];
    g.code = code;
    g.unicode = {page.toUnicode(code)};
    mapped.push_back(std::move(g));
  }
  set.glyphs = std::move(mapped);
  set.by_unicode = false;
  return counts;
}

}  // namespace formats
