/*
 * Turns numbers, counts and names into text for output, and typed replies back into values. The
 * output side is layered: the print form adds one blank to the number text, and a counted phrase
 * takes its noun from countNoun. The two question parsers report an unusable line by returning
 * false, which lets the caller ask again, while byteItem raises an error instead. No state is kept
 * between calls.
 */
#include "textio/forms.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pc/error.h"
#include "pc/number.h"

namespace textio {

// Built front to back by appending: prepending to a temporary string trips a false overlap
// warning in GCC 12 at -O3.
std::string numberText(int value) {
  // Widened before the sign is dropped, because -2147483648 has no positive counterpart in a
  // 32-bit int.
  const long long v = value;
  std::string text(1, v < 0 ? '-' : ' ');
  text += std::to_string(v < 0 ? -v : v);
  return text;
}

std::string printForm(int value) {
  return numberText(value) + " ";
}

std::string writeForm(int value) {
  return std::to_string(value) + "\r\n";
}

std::string writeForm(std::string_view text) {
  std::string record;
  record.reserve(text.size() + 4);
  record += '"';
  record += text;
  record += "\"\r\n";
  return record;
}

std::string byteItem(int value) {
  if (value < 0 || value > 255) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  return std::string(1, static_cast<char>(value));
}

std::string countText(long long count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += countNoun(count, one, many);
  return text;
}

std::string cutEnd(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  if (room <= kCutText.size()) return std::string(kCutText.substr(0, room));
  std::string cut(text.substr(0, room - kCutText.size()));
  cut += kCutText;
  return cut;
}

std::string fitName(std::string_view name, std::size_t room) {
  if (name.size() <= room) return std::string(name);
  // Too little room for the mark and any of the name: the bare start is shown, where cutEnd would
  // show dots.
  if (room <= kCutText.size()) return std::string(name.substr(0, room));
  const std::size_t keep = room - kCutText.size();
  // Without a slash, npos + 1 wraps to 0 and last_part is the whole name, which the next test
  // rules out.
  const std::size_t last_part = name.size() - (name.find_last_of('/') + 1);
  // The start of the name gets the larger half, a path's last part all of it when it fits.
  std::size_t tail = keep / 2;
  // "fonts/roman.fnt" in 14: keep is 11, the last part 9, so tail grows from 5 to 9 and the result
  // is "fo...roman.fnt".
  if (last_part < name.size() && last_part < keep) tail = std::max(tail, last_part);
  std::string fitted(name.substr(0, keep - tail));
  fitted += kCutText;
  fitted += name.substr(name.size() - tail);
  return fitted;
}

namespace {

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool onlyBlanks(std::string_view s) {
  return trimLeft(s).empty();
}

}  // namespace

int numberReply(std::string_view reply) {
  return pc::numberValue(reply);
}

bool questionText(std::string_view line, std::string& answer) {
  line = trimLeft(line);
  if (!line.empty() && line.front() == '"') {
    const auto close = line.find('"', 1);
    // A missing closing quote is accepted; the rest of the line is the answer, trailing blanks
    // included.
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
  // A comma fails the line even with nothing after it, though answer has already been set by then.
  return comma == std::string_view::npos;
}

bool questionInteger(std::string_view line, int& answer) {
  if (line.find(',') != std::string_view::npos) return false;
  if (onlyBlanks(line)) {
    answer = 0;
    return true;
  }
  const pc::NumberScan scan = pc::scanNumber(line);
  if (!scan.value || !scan.whole) return false;
  const double r = std::round(*scan.value);
  // Tested after rounding: 32767.4 passes as 32767, 32767.5 becomes 32768 and fails. Written as a
  // negation so that a NaN fails too.
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  answer = static_cast<int>(r);
  return true;
}

}  // namespace textio
