/*
 * Builds a web page, as one string, that shows a font loaded through a CSS @font-face rule.
 * specimenPage puts the family through escaped and the font's path through urlOf, gets from
 * sampleOf a line the font can draw, repeats it at each size given and ends with the font's
 * characters in one block. specimenSizes is separate: a caller may use it to fill the sizes
 * beforehand.
 */
#include "formats/font_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "pc/utf8.h"

namespace formats {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  pc::appendUtf8(out, c);
  return out;
}

// Markup and the characters HTML does not take as text (controls, surrogates, noncharacters)
// as references; the rest as themselves.
std::string escaped(char32_t c) {
  const bool plain = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) &&
                     !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF && c != '&' && c != '<' &&
                     c != '>' && c != '"' && c != '\'';
  if (plain) return utf8(c);
  char ref[16];
  std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(c));
  return ref;
}

// Goes byte by byte and replaces only ASCII markup characters. The bytes of a multibyte UTF-8
// character are all 0x80 or above, so they pass through unchanged and the character stays whole.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') {
      out += escaped(static_cast<char32_t>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// A path as a URL: the bytes a URL does not take as themselves (a blank, '#', '%', '?' and
// every byte past ASCII) as %XX.
std::string urlOf(std::string_view path) {
  std::string out;
  for (char c : path) {
    // Unsigned, so that a byte past ASCII prints as two digits (0xE9 as %E9) and is not
    // sign-extended. Quotes are encoded too, so a path cannot end the quoted url() it is put in.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
        std::string_view("-._~/").find(c) != std::string_view::npos) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

std::string sampleOf(const std::vector<char32_t>& chars) {
  constexpr std::string_view kPangram = "The quick brown fox jumps over the lazy dog 0123456789";
  std::string out;
  bool any = false;
  for (char c : kPangram) {
    const auto u = static_cast<char32_t>(c);
    if (std::find(chars.begin(), chars.end(), u) == chars.end()) continue;
    out += escaped(u);
    // A blank alone does not count: a font with a space but no letter or digit of the pangram
    // would otherwise get a sample of nothing but blanks, and not its first 32 characters.
    any = any || c != ' ';
  }
  if (any) return out;
  out.clear();
  for (std::size_t i = 0; i < chars.size() && i < 32; ++i) out += escaped(chars[i]);
  return out;
}

std::string sizeText(double size, bool points) {
  char text[32];
  std::snprintf(text, sizeof text, "%g%s", size, points ? "pt" : "px");
  return text;
}

}  // namespace

std::vector<double> specimenSizes(double native) {
  std::vector<double> sizes;
  // Rounded to hundredths after multiplying, so that the error does not grow with the size: 7.333
  // gives 7.33, 14.67, 29.33 and 58.66.
  for (int times : {1, 2, 4, 8}) sizes.push_back(std::round(native * times * 100) / 100);
  return sizes;
}

std::string specimenPage(const SpecimenFont& font) {
  // A style element does not decode character references, so the rules that use the family must
  // carry the very text @font-face declares; this one string serves them all.
  const std::string family = escaped(font.family);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + family +
      "</title>\n<style>\n@font-face {\n  font-family: \"" + family + "\";\n  src: url(\"" +
      urlOf(font.url) + "\") format(\"" + (font.woff2 ? "woff2" : "truetype") +
      "\");\n}\nbody { margin: 0; padding: 8px; background: #fff; color: #000; "
      "font-family: sans-serif; }\n.sample { font-family: \"" +
      family +
      "\"; margin: 0 0 0.5em 0; line-height: 1.25; white-space: pre; }\n"
      ".size { font-size: 12px; color: #666; margin: 0; }\n"
      ".chars { font-family: \"" +
      family +
      "\"; white-space: pre-wrap; word-break: break-all; line-height: 1.25; }\n</style>\n"
      "</head>\n<body>\n";
  const std::string sample = sampleOf(font.characters);
  for (double size : font.sizes) {
    const std::string s = sizeText(size, font.points);
    page += "<p class=\"size\">" + s + "</p>\n<p class=\"sample\" style=\"font-size: " + s + "\">" +
            sample + "</p>\n";
  }
  // The second size, or the only one, or 16 when none is given: sizes of 8, 16, 32 and 64 show the
  // full set at 16.
  const double grid =
      font.sizes.empty() ? 16 : font.sizes[std::min<std::size_t>(1, font.sizes.size() - 1)];
  page += "<p class=\"size\">every character</p>\n<p class=\"chars\" style=\"font-size: " +
          sizeText(grid, font.points) + "\">";
  for (char32_t c : font.characters) {
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) page += escaped(c);
  }
  page += "</p>\n</body>\n</html>\n";
  return page;
}

}  // namespace formats
