#include "term/terminal_reply.h"

#include <algorithm>

namespace term {
namespace {

// Large enough for any size in pixels, small enough never to overflow.
constexpr int kMaxValue = 1'000'000;

// The numbers of a parameter string such as "62;4;22": an empty one is 0, a trailing ';'
// adds none. False for anything but digits and ';'.
bool readNumbers(std::string_view text, Reply& reply) {
  int value = 0;
  bool digits = false;
  const auto keep = [&](int v) {
    if (reply.count < Reply::kMaxNumbers) reply.values[reply.count++] = v;
  };
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), kMaxValue);
      digits = true;
    } else if (c == ';') {
      keep(digits ? value : 0);
      value = 0;
      digits = false;
    } else {
      return false;
    }
  }
  if (digits) keep(value);
  return true;
}

}  // namespace

std::optional<Reply> sequenceReply(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != '\033' || seq[1] != '[') return std::nullopt;
  const char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  const bool private_marker = !params.empty() && params[0] == '?';
  if (private_marker) params.remove_prefix(1);
  // At most one intermediate byte, the '$' of a mode's state.
  const bool dollar = !params.empty() && params.back() == '$';
  if (dollar) params.remove_suffix(1);
  Reply reply;
  if (!readNumbers(params, reply)) return std::nullopt;
  if (private_marker && !dollar && final == 'c') {
    reply.kind = Reply::Kind::kDeviceAttributes;
  } else if (private_marker && dollar && final == 'y') {
    reply.kind = Reply::Kind::kMode;
  } else if (private_marker && !dollar && final == 'S') {
    reply.kind = Reply::Kind::kGraphics;
  } else if (!private_marker && !dollar && final == 't' && reply.count == 3) {
    reply.kind = Reply::Kind::kWindow;
  } else {
    return std::nullopt;
  }
  return reply;
}

std::optional<Reply> commandReply(std::string_view body) {
  // kitty's graphics answer: "G", keys "k=v" separated by ',', then ';' and the message.
  if (body.empty() || body[0] != 'G') return std::nullopt;
  body.remove_prefix(1);
  const std::size_t semicolon = body.find(';');
  std::string_view keys = body.substr(0, semicolon);
  Reply reply;
  reply.kind = Reply::Kind::kKittyGraphics;
  reply.count = 1;
  reply.ok = semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK";
  while (!keys.empty()) {
    const std::size_t comma = keys.find(',');
    const std::string_view pair = keys.substr(0, comma);
    if (pair.size() > 2 && pair.substr(0, 2) == "i=") {
      Reply id;
      if (readNumbers(pair.substr(2), id) && id.count == 1) reply.values[0] = id.values[0];
    }
    keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
  }
  return reply;
}

}  // namespace term
