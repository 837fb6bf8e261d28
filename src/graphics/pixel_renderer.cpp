#include "graphics/pixel_renderer.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/pc_font.h"
#include "graphics/terminal_query.h"

namespace graphics {
namespace {

// xterm's "sixel scrolls right": the cursor stays beside an image instead of moving below
// it, so that an image on the bottom row does not scroll the screen.
constexpr std::string_view kSixelScrollsRightOn = "\033[?8452h";
constexpr std::string_view kSixelScrollsRightOff = "\033[?8452l";
constexpr int kQueryTimeoutMs = 800;

void writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone away: the console reports it
    done += static_cast<std::size_t>(n);
  }
}

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

PixelRenderer::PixelRenderer(pc::Screen& screen, std::unique_ptr<term::Renderer> text,
                             Protocol protocol, CellSize cell, int out_fd)
    : screen_(screen),
      text_(std::move(text)),
      updater_(protocol, cell),
      protocol_(protocol),
      out_fd_(out_fd) {}

PixelRenderer::~PixelRenderer() {
  std::string bytes;
  if (images_on_screen_) updater_.removeImages(bytes);
  if (mode_set_) bytes += kSixelScrollsRightOff;
  writeAll(out_fd_, bytes);
}

void PixelRenderer::showCursor(bool visible) {
  if (cursor_visible_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursor_visible_ = visible;
}

void PixelRenderer::draw(const pc::Screen& screen) {
  if (screen.graphicsMode()) {
    if (!showing_graphics_) {
      text_->invalidate();
      text_valid_ = false;
    }
    showing_graphics_ = true;
    int lines = 0, cols = 0;
    getmaxyx(stdscr, lines, cols);
    (void)cols;
    const bool prompt_as_text = protocol_ == Protocol::kSixel && lines <= pc::Screen::kRows;
    if (prompt_as_text != prompt_as_text_) {
      prompt_as_text_ = prompt_as_text;
      updater_.reset();
    }
    // The blink changes only pixels: the text layer is drawn again only when the prompt row
    // that it shows changed, or after the terminal was cleared.
    std::array<char, pc::Screen::kCols> prompt;
    for (int col = 1; col <= pc::Screen::kCols; ++col) {
      prompt[col - 1] =
          prompt_as_text_ ? static_cast<char>(screen.charAt(pc::Screen::kRows, col)) : ' ';
    }
    if (!text_valid_ || prompt != shown_prompt_) {
      blank_.locate(pc::Screen::kRows, 1);
      blank_.writeClipped(std::string_view(prompt.data(), prompt.size()));
      text_->draw(blank_);
      shown_prompt_ = prompt;
      text_valid_ = true;
    }
    // The plus mark in the picture is the cursor.
    showCursor(false);
    return;
  }
  if (showing_graphics_) {
    // Back to text: every cell is drawn again over a cleared terminal, which takes the
    // sixel pixels away; kitty images go in afterRefresh.
    showing_graphics_ = false;
    text_->invalidate();
    clearok(stdscr, TRUE);
  }
  text_->draw(screen);
  showCursor(true);
}

void PixelRenderer::invalidate() {
  text_->invalidate();
  text_valid_ = false;
  updater_.reset();
}

void PixelRenderer::afterRefresh(const pc::Screen& screen) {
  out_.clear();
  const std::uint32_t dirty = screen_.takeDirtyBands();
  if (!screen.graphicsMode()) {
    picture_valid_ = false;
    if (!images_on_screen_) return;
    updater_.removeImages(out_);
    images_on_screen_ = false;
    send(out_);
    return;
  }
  if (protocol_ == Protocol::kSixel && !mode_set_) {
    out_ += kSixelScrollsRightOn;
    mode_set_ = true;
  }
  const std::uint32_t rows = picture_valid_ ? dirty : kAllRows;
  capture(screen, pcFont(), picture_, rows);
  picture_valid_ = true;
  constexpr std::uint32_t kPromptRow = 1u << (pc::Screen::kRows - 1);
  updater_.update(picture_, out_, rows, prompt_as_text_ ? kAllRows & ~kPromptRow : kAllRows);
  images_on_screen_ = true;
  send(out_);
}

void PixelRenderer::send(const std::string& bytes) {
  writeAll(out_fd_, bytes);
}

std::unique_ptr<term::Renderer> chooseRenderer(pc::Screen& screen) {
  const char* choice = std::getenv("GLYPHCRAFT_PIXELS");
  const std::string forced = choice != nullptr ? choice : "";
  if (forced == "off") return nullptr;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  const TerminalGraphics terminal = queryTerminal(STDIN_FILENO, STDOUT_FILENO, kQueryTimeoutMs);
  if (terminal.cell.width <= 0 || terminal.cell.height <= 0) return nullptr;
  Protocol protocol;
  if (forced == "kitty" || (forced.empty() && terminal.kitty)) {
    protocol = Protocol::kKitty;
  } else if (forced == "sixel" || (forced.empty() && terminal.sixel)) {
    protocol = Protocol::kSixel;
  } else {
    return nullptr;
  }
  return std::make_unique<PixelRenderer>(screen,
                                         std::make_unique<term::TextRenderer>(localeIsUtf8()),
                                         protocol, terminal.cell, STDOUT_FILENO);
}

}  // namespace graphics
