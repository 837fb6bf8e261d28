/*
 * Asks a terminal what it can show and sorts its answers from keys typed meanwhile. queryTerminal
 * sends the questions and feeds the received bytes to takeReplies, which fills in the result, sets
 * typed keys aside and tells how much it used up. An unfinished sequence stays in the buffer until
 * more bytes come or a final pass gives it up as typing.
 */
#include "graphics/terminal_query.h"

#include <string>
#include <vector>

namespace graphics {
namespace {

// Numeric parameters of a CSI reply body such as "?62;4;22".
std::vector<int> parameters(std::string_view body) {
  std::vector<int> values;
  int value = 0;
  bool digits = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      // An empty parameter counts as 0, so "6;;8" keeps its three places; the leading "?" is
      // skipped.
      values.push_back(digits ? value : 0);
      value = 0;
      digits = false;
    }
  }
  if (digits) values.push_back(value);
  return values;
}

}  // namespace

// Returns how many bytes were used up; the caller keeps the rest and passes it again with what
// follows. With `final` nothing is held back.
std::size_t takeReplies(std::string_view input, bool final, TerminalGraphics& result,
                        std::string& keys) {
  std::size_t pos = 0;
  while (pos < input.size()) {
    if (input[pos] != '\033') {
      keys += input[pos++];
      continue;
    }
    if (pos + 1 >= input.size()) {
      // A lone escape may be the Esc key or the start of a reply, which only the next byte can
      // tell.
      if (!final) break;
      keys += input[pos++];
      continue;
    }
    const char kind = input[pos + 1];
    if (kind == '_') {
      // APC G <keys> ; <message> ST
      const std::size_t end = input.find("\033\\", pos + 2);
      if (end == std::string_view::npos && !final) break;
      if (end != std::string_view::npos && input.compare(pos + 2, 1, "G") == 0) {
        const std::string_view body = input.substr(pos + 2, end - pos - 2);
        if (body.find("i=31") != std::string_view::npos) {
          const std::size_t semicolon = body.find(';');
          result.kitty = semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK";
        }
        pos = end + 2;
        continue;
      }
      keys += input[pos++];  // Alt+_ typed
      continue;
    }
    if (kind != '[') {
      // Only the escape is passed on here; the bytes after it follow as plain characters in the
      // next rounds.
      keys += input[pos++];
      continue;
    }
    // CSI: parameter bytes, then one final byte.
    std::size_t end = pos + 2;
    while (end < input.size() && input[end] >= 0x20 && input[end] <= 0x3F) ++end;
    if (end >= input.size()) {
      if (!final) break;
      keys += input[pos++];
      continue;
    }
    const char last = input[end];
    if (last < 0x40 || last > 0x7E) {
      keys += input[pos++];
      continue;
    }
    const std::string_view body = input.substr(pos + 2, end - pos - 2);
    const bool private_reply = !body.empty() && body[0] == '?';
    const std::vector<int> values = parameters(body);
    bool reply = true;
    if (last == 'c' && private_reply) {
      // The first value is the level, not a feature, so the search starts at 1: "?62;4;22" gives
      // level 62 and sixel.
      for (std::size_t i = 1; i < values.size(); ++i) result.sixel = result.sixel || values[i] == 4;
      if (!values.empty()) result.level = values[0];
      result.answered = true;
    } else if (last == 't' && values.size() == 3 && values[0] == 6) {
      // The reply gives height before width: "6;16;8" is a cell 8 wide and 16 high.
      result.cell = {values[2], values[1]};
    } else if (last == 'S' && private_reply && !values.empty()) {
      // Item 2 is the sixel geometry; status 0 means the size follows.
      if (values[0] == 2 && values.size() == 4 && values[1] == 0) {
        result.sixel_limit = {values[2], values[3]};
      }
    } else if (last == 'y' && private_reply && values.size() == 2 && values[0] == 1016) {
      // The mode's state: 1 set, 2 reset, 3 permanently set; 0 unknown, 4 permanently reset.
      result.pixel_pointer = values[1] >= 1 && values[1] <= 3;
    } else {
      reply = false;  // a key such as an arrow
    }
    if (!reply) keys.append(input.substr(pos, end + 1 - pos));
    pos = end + 1;
  }
  return pos;
}

// Typed keys are dropped here, and `complete` tells whether the device attributes reply was among
// the input.
TerminalGraphics parseReplies(std::string_view replies, bool* complete) {
  TerminalGraphics result;
  std::string keys;
  takeReplies(replies, false, result, keys);
  if (complete != nullptr) *complete = result.answered;
  return result;
}

TerminalGraphics queryTerminal(term::QueryLink& link, int timeout_ms, std::string* keys,
                               bool attributes_first) {
  if (!link.ready()) return {};
  std::string pending;
  std::string typed;
  TerminalGraphics result;
  const term::Millis deadline = link.now() + timeout_ms;
  const auto ask = [&](std::string_view queries) {
    link.send(queries);
    // Cleared for each round, so that the reply to an earlier question does not end the wait for
    // this one.
    result.answered = false;
    while (!result.answered) {
      // Both rounds share one deadline: if the first takes 300 of 800 ms, 500 are left for the
      // second.
      const term::Millis left = deadline - link.now();
      if (left <= 0 || !link.receive(pending, static_cast<int>(left))) break;
      pending.erase(0, takeReplies(pending, false, result, typed));
    }
  };
  constexpr int kVt220 = 62;
  if (attributes_first) ask(kAttributesQuery);
  // When attributes come first, the fuller set of questions goes only to a terminal that answered
  // with level 62 or higher; otherwise the result holds just what the first reply said.
  if (!attributes_first || (result.answered && result.level >= kVt220)) ask(kQueries);
  // No more bytes will be read, so a sequence still cut short goes to the typed keys instead of
  // being lost.
  takeReplies(pending, true, result, typed);
  if (keys != nullptr) *keys += typed;
  // A size known to the link takes precedence over the one in the terminal's reply.
  if (const term::QueryLink::Cell cell = link.cellPixels(); cell.width > 0 && cell.height > 0) {
    result.cell = {cell.width, cell.height};
  }
  return result;
}

TerminalGraphics queryTerminal(int in_fd, int out_fd, int timeout_ms, std::string* keys,
                               bool attributes_first) {
  term::TtyQueryLink link(in_fd, out_fd);
  return queryTerminal(link, timeout_ms, keys, attributes_first);
}

}  // namespace graphics
