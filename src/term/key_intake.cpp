// The console's key intake: the bytes the terminal sends are read here and handed to the
// decoder, which owns every rule of the keyboard; what comes out goes to the program.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/error.h"
#include "term/key_decoder.h"
#include "term/terminal_console.h"
#include "term/terminal_signals.h"
#include "term/tty.h"

namespace term {
namespace {

constexpr int kDefaultEscapeDelayMs = 25;

// The terminal's own names for its keys, as its description gives them.
void loadKeySequences(KeySequences& table) {
  auto add = [&](const char* name, std::optional<pc::Key> key) {
    if (!key) return;
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
    table.add(cap, *key);
  };
  for (int n = 1; n <= 63; ++n) {
    const std::string name = "kf" + std::to_string(n);
    add(name.c_str(), decodeKey(KEY_F(n), true));
  }
  struct Named {
    const char* name;
    int code;
  };
  static constexpr Named kNamed[] = {
      {"khome", KEY_HOME}, {"kend", KEY_END},    {"kcuu1", KEY_UP}, {"kcud1", KEY_DOWN},
      {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT}, {"kich1", KEY_IC}, {"kdch1", KEY_DC},
      {"kpp", KEY_PPAGE},  {"knp", KEY_NPAGE},   {"ka1", KEY_A1},   {"ka3", KEY_A3},
      {"kb2", KEY_B2},     {"kc1", KEY_C1},      {"kc3", KEY_C3},   {"kent", KEY_ENTER}};
  for (const Named& n : kNamed) add(n.name, decodeKey(n.code, true));
  // ncurses' names for the cursor keys with Alt held.
  static constexpr Named kAltNamed[] = {
      {"kUP3", KEY_UP},    {"kDN3", KEY_DOWN}, {"kLFT3", KEY_LEFT}, {"kRIT3", KEY_RIGHT},
      {"kHOM3", KEY_HOME}, {"kEND3", KEY_END}, {"kIC3", KEY_IC},    {"kDC3", KEY_DC}};
  for (const Named& n : kAltNamed) {
    if (auto key = decodeKey(n.code, true)) add(n.name, pc::Key::withAlt(*key));
  }
}

int escapeDelayMs() {
  // The variable ncurses programs honour for the same purpose.
  if (const char* text = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return kDefaultEscapeDelayMs;
}

void throwIfEnding() {
  if (const int sig = signals::pending()) throw pc::Hangup(sig);
}

[[noreturn]] void terminalGone() {
  throw std::runtime_error("the terminal has gone away");
}

}  // namespace

void TerminalConsole::startKeyIntake() {
  loadKeySequences(sequences_);
  decoder_ = InputDecoder(utf8_, escapeDelayMs(), &sequences_);
}

void TerminalConsole::unread(std::string_view bytes) {
  decoder_.receive(bytes, monotonicMs());
}

void TerminalConsole::readInput() {
  std::array<char, 256> bytes;
  const ssize_t n = ::read(kInputFd, bytes.data(), bytes.size());
  if (n > 0) {
    decoder_.receive(std::string_view(bytes.data(), static_cast<std::size_t>(n)), monotonicMs());
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file or EIO: a hang-up that does not end the program, which would otherwise
  // make every wait return at once.
  terminalGone();
}

void TerminalConsole::waitForInput(int wait_ms) {
  std::array<pollfd, 2> fds = {{{kInputFd, POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), wait_ms);
  if (ready < 0) {
    if (errno == EINTR) return;
    throw std::runtime_error(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
  }
  if (ready == 0) return;
  if (fds[1].revents != 0) signals::drain();
  if (fds[0].revents & POLLIN) {
    readInput();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    terminalGone();
  }
}

void TerminalConsole::readPending() {
  // Bounded, so that a flood of input cannot hold the caller here.
  for (int round = 0; round < 16; ++round) {
    pollfd input{kInputFd, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) break;
    if (input.revents & POLLIN) {
      readInput();
    } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminalGone();
    }
  }
}

std::optional<pc::Key> TerminalConsole::readKey(int timeout_ms) {
  // The decoder's clock, so that its delays and this wait's deadline are counted alike.
  const Millis deadline = monotonicMs() + (timeout_ms < 0 ? 0 : timeout_ms);
  bool looked = false;
  for (;;) {
    throwIfEnding();
    const bool big_enough = present();
    const Wait wait = !big_enough       ? Wait::kNoScreen
                      : atEditingWait() ? Wait::kEditing
                                        : Wait::kPrompt;
    Millis now = monotonicMs();
    while (const std::optional<Input> in = decoder_.next(wait, now)) {
      if (in->kind == Input::Kind::kRefused) {
        bell();
        continue;
      }
      pc::Key key = in->key;
      if (key.extended && key.code == pc::keys::kMouse && pixel_reports_) {
        // The report's coordinates are the terminal's pixels, which xterm counts from 0 where
        // it counts cells from 1: the decoder's one less is put back. (A report of pixel 0,
        // the terminal's very edge, is refused as a cell report of 0 would be.)
        renderer_->pixelPointer(key.mouse.col + 1, key.mouse.row + 1, key.mouse);
      } else if (key.extended && key.code == pc::keys::kMouse) {
        // The PC cell shown at the terminal cell: the text rendition of the graphics mode
        // spreads the matrix columns.
        int row = key.mouse.row + 1;
        int col = key.mouse.col + 1;
        renderer_->screenCell(row, col);
        key.mouse.row = static_cast<std::int16_t>(row - 1);
        key.mouse.col = static_cast<std::int16_t>(col - 1);
      }
      return key;
    }
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      // The clock counts whole milliseconds and a poll waits at least as many: a wait never
      // ends a little before its deadline and goes round again.
      now = monotonicMs();
      const Millis left = deadline - now;
      if (left <= 0) {
        // Time is up, but keys the terminal has already sent still count.
        if (looked) return std::nullopt;
        looked = true;
        readPending();
        continue;
      }
      wait_ms = static_cast<int>(left);
    }
    const int decoder_ms = decoder_.waitMs(now);
    if (decoder_ms >= 0 && (wait_ms < 0 || decoder_ms < wait_ms)) wait_ms = decoder_ms;
    waitForInput(wait_ms);
  }
}

void TerminalConsole::checkInterrupt() {
  throwIfEnding();
  signals::drain();
  if (signals::resized()) takeResize();
  readPending();
  throwIfEnding();
  if (decoder_.takeBreak(monotonicMs())) throw pc::Break();
}

}  // namespace term
