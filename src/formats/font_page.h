#pragma once
// A web page that shows a font written here through @font-face: a line of text and every
// character, at a few sizes, to look at in a browser or to check the font with one.
#include <string>
#include <vector>

namespace formats {

struct SpecimenFont {
  std::string family;
  std::string url;     // the font file's path, relative to the page
  bool woff2 = false;  // else TrueType
  // The characters the font has, in order.
  std::vector<char32_t> characters;
  // The sizes to show: CSS pixels, or points where `points` (a printed font's paper size).
  std::vector<double> sizes;
  bool points = false;
};

// The page, UTF-8. The sample is a pangram of the font's own characters (those it lacks left
// out), else its first characters; the sizes follow in the order given, then every character.
std::string specimenPage(const SpecimenFont& font);

// The sizes the page shows for a font whose own size is `native`: once, twice, four and eight
// times it.
std::vector<double> specimenSizes(double native);

}  // namespace formats
