/*
 * Puts questions to the terminal and gathers the decoded replies into one TerminalGraphics. Each
 * kind of reply fills its own fields, and the device attributes also mark the result as answered,
 * which ends the wait. When the questions go out in two rounds, both share one deadline, and
 * whatever arrived before it is kept.
 */
#include "graphics/terminal_query.h"

#include <string>

namespace graphics {
namespace {

using term::Reply;

// The image id of the kitty graphics query in kQueries.
constexpr int kKittyQueryId = 31;
// The console's escape delay, for a decoder of the query's own.
constexpr int kEscapeDelayMs = 25;

void takeReply(const Reply& reply, TerminalGraphics& result) {
  const std::span<const int> n = reply.numbers();
  switch (reply.kind) {
    case Reply::Kind::kDeviceAttributes:
      if (!n.empty()) result.level = n[0];
      // The first number is the level, so the search for feature 4 starts at the second: 62;4;22
      // gives level 62 and sixel.
      for (std::size_t i = 1; i < n.size(); ++i) result.sixel = result.sixel || n[i] == 4;
      result.answered = true;
      return;
    case Reply::Kind::kWindow:
      // The reply gives the height before the width: 6;16;8 becomes a cell 8 wide and 16 high.
      if (n[0] == 6) result.cell = {n[2], n[1]};
      return;
    case Reply::Kind::kGraphics:
      // Item 2 is the sixel geometry; status 0 means the size follows.
      if (n.size() == 4 && n[0] == 2 && n[1] == 0) result.sixel_limit = {n[2], n[3]};
      return;
    case Reply::Kind::kMode:
      // The mode's state: 1 set, 2 reset, 3 permanently set; 0 unknown, 4 permanently reset.
      if (n.size() == 2 && n[0] == 1016) result.pixel_pointer = n[1] >= 1 && n[1] <= 3;
      return;
    case Reply::Kind::kKittyGraphics:
      if (n[0] == kKittyQueryId) result.kitty = reply.ok;
      return;
  }
}

void takeReplies(term::InputDecoder& input, TerminalGraphics& result) {
  while (const std::optional<Reply> reply = input.takeReply()) takeReply(*reply, result);
}

}  // namespace

TerminalGraphics parseReplies(std::string_view replies, bool* complete) {
  term::InputDecoder input(true, kEscapeDelayMs);
  input.receive(replies, 0);
  TerminalGraphics result;
  takeReplies(input, result);
  if (complete != nullptr) *complete = result.answered;
  return result;
}

TerminalGraphics queryTerminal(term::QueryLink& link, term::InputDecoder& input, int timeout_ms,
                               bool attributes_first) {
  if (!link.ready()) return {};
  TerminalGraphics result;
  const term::Millis deadline = link.now() + timeout_ms;
  // Answers from before are none to these questions.
  while (input.takeReply()) {
  }
  input.expectReplies(deadline);
  std::string bytes;
  const auto ask = [&](std::string_view queries) {
    link.send(queries);
    // Cleared for each round, or the attributes from the first round would end the second one's
    // wait before its replies came.
    result.answered = false;
    while (!result.answered) {
      // Worked out anew on each pass, since replies may come in pieces; once no time is left the
      // round ends with `answered` still false.
      const term::Millis left = deadline - link.now();
      bytes.clear();
      if (left <= 0 || !link.receive(bytes, static_cast<int>(left))) break;
      input.receive(bytes, link.now());
      takeReplies(input, result);
    }
  };
  constexpr int kVt220 = 62;
  if (attributes_first) ask(kAttributesQuery);
  // With `attributes_first`, a level of 1, or no answer at all, leaves the other questions unsent.
  if (!attributes_first || (result.answered && result.level >= kVt220)) ask(kQueries);
  input.expectReplies(-1);
  // The system's size replaces one from the reply, which stays when either side is reported as
  // zero.
  if (const term::QueryLink::Cell cell = link.cellPixels(); cell.width > 0 && cell.height > 0) {
    result.cell = {cell.width, cell.height};
  }
  return result;
}

TerminalGraphics queryTerminal(int in_fd, int out_fd, int timeout_ms, term::InputSink* sink,
                               bool attributes_first) {
  term::TtyQueryLink link(in_fd, out_fd);
  term::InputDecoder own(true, kEscapeDelayMs);
  return queryTerminal(link, sink != nullptr ? sink->input() : own, timeout_ms, attributes_first);
}

}  // namespace graphics
