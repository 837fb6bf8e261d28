#include "graphics/pixel_renderer.h"

#include <algorithm>
#include <string>

#include "graphics/layers.h"
#include "graphics/pc_font.h"
#include "graphics/terminal_query.h"
#include "term/terminal_type.h"

namespace graphics {
namespace {

// xterm's "sixel scrolls right": the cursor stays beside an image instead of moving below
// it, so that an image on the bottom row does not scroll the screen.
constexpr std::string_view kSixelScrollsRightOn = "\033[?8452h";
constexpr std::string_view kSixelScrollsRightOff = "\033[?8452l";
constexpr int kQueryTimeoutMs = 800;

bool smallCells(CellSize cell) {
  return cell.width < pc::Screen::kCellPx || cell.height < pc::Screen::kCellPx;
}

}  // namespace

PixelRenderer::PixelRenderer(pc::Screen& screen, bool utf8, Protocol protocol, CellSize cell,
                             CellSize limit, int out_fd, term::TextWindow& window,
                             bool pixel_pointer)
    : screen_(screen),
      window_(window),
      text_(std::make_unique<term::TextRenderer>(utf8)),
      // White on black, so that text cells match the picture around them.
      layer_text_(std::make_unique<term::TextRenderer>(utf8, window.pcColourPair())),
      updater_(protocol, cell, limit, smallCells(cell)),
      protocol_(protocol),
      cell_(cell),
      pixel_pointer_(pixel_pointer),
      out_fd_(out_fd),
      text_cells_(smallCells(cell)) {}

PixelRenderer::~PixelRenderer() {
  std::string bytes;
  if (images_on_screen_) updater_.removeImages(bytes);
  if (mode_set_) bytes += kSixelScrollsRightOff;
  term::writeAll(out_fd_, bytes);
}

void PixelRenderer::showCursor(bool visible) {
  if (cursor_visible_ == static_cast<int>(visible)) return;
  window_.showCursor(visible);
  cursor_visible_ = visible;
}

void PixelRenderer::draw(const pc::Screen& screen) {
  using pc::Screen;
  dirty_ |= screen_.takeDirtyBands();
  if (screen.graphicsMode()) {
    if (!showing_graphics_) {
      layer_text_->invalidate();
      text_valid_ = false;
      classified_ = false;
    }
    showing_graphics_ = true;
    const bool prompt_as_text = protocol_ == Protocol::kSixel && window_.lines() <= Screen::kRows;
    if (prompt_as_text != prompt_as_text_) {
      prompt_as_text_ = prompt_as_text;
      classified_ = false;
    }
    // The blink changes only pixels of the matrix: the text layer is drawn again only when
    // a row it shows changed, or after the terminal was cleared.
    const auto before = layers_.text;
    splitLayers(screen, pcFont(), text_cells_, prompt_as_text_, classified_ ? dirty_ : kAllRows,
                layers_);
    classified_ = true;
    if (!text_valid_ || layers_.text != before) {
      for (int row = 1; row <= Screen::kRows; ++row) {
        layer_.locate(row, 1);
        layer_.writeClipped(std::string_view(layers_.text[row - 1].data(), Screen::kCols));
      }
      layer_text_->draw(layer_);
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
    window_.redrawAll();
  }
  text_->draw(screen);
  showCursor(true);
}

void PixelRenderer::invalidate() {
  text_->invalidate();
  layer_text_->invalidate();
  text_valid_ = false;
  updater_.reset();
}

void PixelRenderer::screenCell(int& row, int& col) const {
  if (!showing_graphics_) text_->screenCell(row, col);
}

void PixelRenderer::pixelPointer(int x, int y, pc::Mouse& mouse) const {
  constexpr int kCell = pc::Screen::kCellPx;
  const int col = std::max(x, 0) / cell_.width;
  const int row = std::max(y, 0) / cell_.height;
  const auto [x_first, x_end] = scaledSpan(std::max(x, 0) % cell_.width, cell_.width);
  const auto [y_first, y_end] = scaledSpan(std::max(y, 0) % cell_.height, cell_.height);
  const auto narrow = [](int v) { return static_cast<std::int16_t>(std::min(v, 32767)); };
  mouse.col = narrow(col);
  mouse.row = narrow(row);
  mouse.x0 = narrow(kCell * col + x_first);
  mouse.x1 = narrow(kCell * col + x_end - 1);
  mouse.y0 = narrow(kCell * row + y_first);
  mouse.y1 = narrow(kCell * row + y_end - 1);
}

void PixelRenderer::afterRefresh(const pc::Screen& screen) {
  out_.clear();
  const std::uint32_t dirty = dirty_ | screen_.takeDirtyBands();
  dirty_ = 0;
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
  updater_.update(picture_, out_, rows, &layers_.pixels);
  images_on_screen_ = true;
  send(out_);
}

void PixelRenderer::send(const std::string& bytes) {
  term::writeAll(out_fd_, bytes);
}

namespace {

// Shows the text rendition until the screen first enters the graphics mode; then asks the
// terminal once and from there on draws through a PixelRenderer when the answer allows.
class AskingRenderer : public term::Renderer {
 public:
  AskingRenderer(pc::Screen& screen, std::string forced, std::string* why_text)
      : screen_(screen),
        forced_(std::move(forced)),
        why_text_(why_text),
        text_(std::make_unique<term::TextRenderer>(term::useLocaleCharset())) {}

  void draw(const pc::Screen& screen) override {
    if (!asked_ && screen.graphicsMode()) ask();
    current().draw(screen);
  }
  void invalidate() override { current().invalidate(); }
  void afterRefresh(const pc::Screen& screen) override { current().afterRefresh(screen); }
  void screenCell(int& row, int& col) const override { current().screenCell(row, col); }
  bool pointsInPixels() const override { return current().pointsInPixels(); }
  void pixelPointer(int x, int y, pc::Mouse& mouse) const override {
    current().pixelPointer(x, y, mouse);
  }
  void attach(term::InputSink& sink) override { sink_ = &sink; }

 private:
  term::Renderer& current() const {
    if (pixels_) return *pixels_;
    return *text_;
  }

  void ask() {
    asked_ = true;
    const terminal_type::Questions questions = terminal_type::questions();
    TerminalGraphics terminal;
    if (questions != terminal_type::Questions::kNone || !forced_.empty()) {
      terminal = queryTerminal(term::kInputFd, term::kOutputFd, kQueryTimeoutMs, sink_,
                               questions == terminal_type::Questions::kAttributesFirst);
    }
    Protocol protocol = Protocol::kSixel;
    std::string why;
    if (forced_.empty() && questions == terminal_type::Questions::kNone) {
      why = "the terminal's description names no way to ask it what it can show";
    } else if (forced_.empty() && !terminal.answered) {
      why = "the terminal did not answer within " + std::to_string(kQueryTimeoutMs) +
            " ms what it can show";
    } else if (forced_ == "kitty" || (forced_.empty() && terminal.kitty)) {
      protocol = Protocol::kKitty;
    } else if (forced_ == "sixel" || (forced_.empty() && terminal.sixel)) {
      protocol = Protocol::kSixel;
    } else {
      why = "the terminal shows neither sixel nor kitty graphics";
    }
    if (why.empty() && (terminal.cell.width <= 0 || terminal.cell.height <= 0)) {
      why = "the terminal did not tell the pixel size of its character cells";
    }
    CellSize limit = terminal.sixel_limit;
    // A terminal that does not say takes at least the screen of the terminals that
    // introduced sixel.
    if (limit.width <= 0 || limit.height <= 0) limit = {800, 480};
    if (why.empty()) {
      try {
        pixels_ = std::make_unique<PixelRenderer>(screen_, term::useLocaleCharset(), protocol,
                                                  terminal.cell, limit, term::kOutputFd,
                                                  term::cursesWindow(), terminal.pixel_pointer);
      } catch (const std::exception& e) {
        why = e.what();
      }
    }
    if (pixels_) {
      // The text renderer's cells are on the terminal; the pixel renderer starts afresh.
      pixels_->invalidate();
      term::cursesWindow().redrawAll();
      text_.reset();
      return;
    }
    if (why_text_ != nullptr) *why_text_ = "graphics mode shown as text: " + why;
  }

  pc::Screen& screen_;
  std::string forced_;
  std::string* why_text_;
  std::unique_ptr<term::TextRenderer> text_;
  std::unique_ptr<PixelRenderer> pixels_;
  term::InputSink* sink_ = nullptr;
  bool asked_ = false;
};

}  // namespace

std::unique_ptr<term::Renderer> chooseRenderer(pc::Screen& screen, std::string* why_text,
                                               std::string_view choice) {
  if (!term::onTerminal()) return nullptr;
  const std::string forced(choice);
  // The console's own text renderer: nothing to ask.
  if (forced == "off") return nullptr;
  return std::make_unique<AskingRenderer>(screen, forced, why_text);
}

}  // namespace graphics
