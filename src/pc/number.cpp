/*
 * Turns text into a number along one path: Cursor hides blanks, tabs and line feeds, readNumber
 * takes the longest number from it, and scanNumber adds whether anything was left over.
 * numberValue rounds that result through toInteger16 and gives 0 where there was no number. Since
 * Cursor skips again after each step, "1 2" reads as 12.
 */
#include "pc/number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "pc/error.h"

namespace pc {

namespace {

bool ignorable(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Walks a reply, skipping the characters a number reply ignores wherever they stand.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) { skip(); }
  bool done() const { return i_ >= s_.size(); }
  // Letters come back in upper case, which digitValue and the tests for H, O, E and D rely on; the
  // '\0' at the end matches none of them.
  char peek() const { return done() ? '\0' : static_cast<char>(std::toupper(s_[i_])); }
  void next() {
    ++i_;
    skip();
  }
  std::size_t pos() const { return i_; }

 private:
  void skip() {
    while (i_ < s_.size() && ignorable(s_[i_])) ++i_;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

bool isDigitIn(char c, int base) {
  if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  if (base == 8) return c >= '0' && c <= '7';
  return c >= '0' && c <= '9';
}

int digitValue(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Reads the longest number at the start; nothing when no digit was read.
std::optional<double> readNumber(Cursor& c) {
  if (c.peek() == '&') {
    c.next();
    // Octal unless an H follows: "&17" gives 1 * 8 + 7 = 15 and "&H1F" gives 1 * 16 + 15 = 31.
    // Without digits the value is 0, not nothing.
    int base = 8;
    if (c.peek() == 'H') {
      base = 16;
      c.next();
    } else if (c.peek() == 'O') {
      c.next();
    }
    double v = 0;
    bool any = false;
    while (!c.done() && isDigitIn(c.peek(), base)) {
      v = v * base + digitValue(c.peek());
      any = true;
      c.next();
    }
    return any ? std::optional<double>(v) : std::optional<double>(0.0);
  }
  double sign = 1;
  if (c.peek() == '+' || c.peek() == '-') {
    if (c.peek() == '-') sign = -1;
    c.next();
  }
  std::string digits;
  bool any = false;
  while (!c.done() && isDigitIn(c.peek(), 10)) {
    digits.push_back(c.peek());
    any = true;
    c.next();
  }
  if (c.peek() == '.') {
    digits.push_back('.');
    c.next();
    while (!c.done() && isDigitIn(c.peek(), 10)) {
      digits.push_back(c.peek());
      any = true;
      c.next();
    }
  }
  if (!any) return std::nullopt;
  // The exponent is joined on only once it has a digit, so "5E" gives 5 with the E used up. D is
  // turned into e because strtod does not know D.
  if (c.peek() == 'E' || c.peek() == 'D') {
    std::string exp = "e";
    c.next();
    if (c.peek() == '+' || c.peek() == '-') {
      exp.push_back(c.peek());
      c.next();
    }
    bool exp_digits = false;
    while (!c.done() && isDigitIn(c.peek(), 10)) {
      if (exp.size() < 8) exp.push_back(c.peek());
      exp_digits = true;
      c.next();
    }
    if (exp_digits) digits += exp;
  }
  return sign * std::strtod(digits.c_str(), nullptr);
}

}  // namespace

int toInteger16(double v) {
  const double r = std::round(v);  // halves away from zero
  // Negating the range test refuses NaN too, which fails both comparisons. 32767.4 rounds to 32767
  // and fits, 32767.5 does not.
  if (!(r >= -32768.0 && r <= 32767.0)) raise(ErrorNumber::kOverflow);
  return static_cast<int>(r);
}

NumberScan scanNumber(std::string_view text) {
  Cursor c(text);
  NumberScan scan;
  scan.value = readNumber(c);
  // Empty text gives whole as true with no value, so a caller has to look at both.
  scan.whole = c.done();
  return scan;
}

int numberValue(std::string_view text) {
  const NumberScan scan = scanNumber(text);
  return scan.value ? toInteger16(*scan.value) : 0;
}

}  // namespace pc
