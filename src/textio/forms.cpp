#include "textio/forms.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "pc/error.h"

namespace textio {

std::string numberText(int value) {
  const long long v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
}

std::string printForm(int value) {
  return numberText(value) + " ";
}

std::string writeForm(int value) {
  return std::to_string(value) + "\r\n";
}

std::string writeForm(std::string_view text) {
  return "\"" + std::string(text) + "\"\r\n";
}

std::string byteItem(int value) {
  if (value < 0 || value > 255) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  return std::string(1, static_cast<char>(value));
}

namespace {

bool ignorable(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Walks a reply, skipping the characters a number reply ignores wherever they stand.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) { skip(); }
  bool done() const { return i_ >= s_.size(); }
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

int toInteger(double v) {
  const double r = std::round(v);  // halves away from zero
  if (!(r >= -32768.0 && r <= 32767.0)) pc::raise(pc::ErrorNumber::kOverflow);
  return static_cast<int>(r);
}

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool onlyBlanks(std::string_view s) {
  return trimLeft(s).empty();
}

}  // namespace

int numberReply(std::string_view reply) {
  Cursor c(reply);
  const auto v = readNumber(c);
  return v ? toInteger(*v) : 0;
}

bool questionText(std::string_view line, std::string& answer) {
  line = trimLeft(line);
  if (!line.empty() && line.front() == '"') {
    const auto close = line.find('"', 1);
    if (close == std::string_view::npos) {
      answer = std::string(line.substr(1));
      return true;
    }
    answer = std::string(line.substr(1, close - 1));
    return onlyBlanks(line.substr(close + 1));
  }
  const auto comma = line.find(',');
  std::string_view field = line.substr(0, comma);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  answer = std::string(field);
  return comma == std::string_view::npos;
}

bool questionInteger(std::string_view line, int& answer) {
  if (line.find(',') != std::string_view::npos) return false;
  if (onlyBlanks(line)) {
    answer = 0;
    return true;
  }
  Cursor c(line);
  const auto v = readNumber(c);
  if (!v || !c.done()) return false;
  const double r = std::round(*v);
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  answer = static_cast<int>(r);
  return true;
}

}  // namespace textio
