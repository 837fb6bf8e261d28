#include "graphics/terminal_query.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
      values.push_back(digits ? value : 0);
      value = 0;
      digits = false;
    }
  }
  if (digits) values.push_back(value);
  return values;
}

}  // namespace

TerminalGraphics parseReplies(std::string_view replies, bool* complete) {
  TerminalGraphics result;
  if (complete != nullptr) *complete = false;
  std::size_t pos = 0;
  while ((pos = replies.find('\033', pos)) != std::string_view::npos) {
    if (pos + 1 >= replies.size()) break;
    const char kind = replies[pos + 1];
    if (kind == '_') {
      // APC G <keys> ; <message> ST
      const std::size_t end = replies.find("\033\\", pos + 2);
      if (end == std::string_view::npos) break;
      const std::string_view body = replies.substr(pos + 2, end - pos - 2);
      if (body.size() > 0 && body[0] == 'G' && body.find("i=31") != std::string_view::npos) {
        const std::size_t semicolon = body.find(';');
        result.kitty = semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK";
      }
      pos = end + 2;
      continue;
    }
    if (kind == '[') {
      std::size_t end = pos + 2;
      while (end < replies.size() && !(replies[end] >= 0x40 && replies[end] <= 0x7E)) ++end;
      if (end >= replies.size()) break;
      const std::string_view body = replies.substr(pos + 2, end - pos - 2);
      const std::vector<int> values = parameters(body);
      if (replies[end] == 'c' && !body.empty() && body[0] == '?') {
        for (std::size_t i = 1; i < values.size(); ++i) {
          result.sixel = result.sixel || values[i] == 4;
        }
        if (complete != nullptr) *complete = true;
      } else if (replies[end] == 't' && values.size() == 3 && values[0] == 6) {
        result.cell = {values[2], values[1]};
      }
      pos = end + 1;
      continue;
    }
    ++pos;
  }
  return result;
}

TerminalGraphics queryTerminal(int in_fd, int out_fd, int timeout_ms) {
  termios saved{};
  if (::tcgetattr(in_fd, &saved) != 0) return {};
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(in_fd, TCSANOW, &raw);

  std::size_t done = 0;
  while (done < kQueries.size()) {
    const ssize_t n = ::write(out_fd, kQueries.data() + done, kQueries.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::string replies;
  TerminalGraphics result;
  bool complete = false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!complete) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd input{in_fd, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    replies.append(buffer, static_cast<std::size_t>(n));
    result = parseReplies(replies, &complete);
  }
  ::tcsetattr(in_fd, TCSANOW, &saved);

  winsize size{};
  if (::ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    result.cell = {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  }
  return result;
}

}  // namespace graphics
