#pragma once
// The PC screen on a terminal that shows pixels: the graphics mode as a picture, each 8x8
// PC cell on one terminal cell (so a terminal cell's PC pixels are x = 8 * (col - 1) ..
// 8 * col - 1, y = 8 * (row - 1) .. 8 * row - 1); the text mode through the text renderer.
//
// A sixel image on a terminal's bottom row scrolls the screen in common terminals (xterm
// among them), whatever the cursor modes say. So on a terminal of exactly 25 rows the
// graphics mode's row 25, which only ever holds the prompt line's text, is shown as text;
// a taller terminal shows all 25 rows as pixels.
//
// Cells narrower or lower than 8 pixels cannot show the PC font legibly: there, every cell
// that holds just a character in the PC font (the panel, the prompt) is terminal text, and
// the rest (the dots, the cursor) stays pixels.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/layers.h"
#include "graphics/updater.h"
#include "pc/screen.h"
#include "term/renderer.h"
#include "term/tty.h"

namespace graphics {

class PixelRenderer : public term::Renderer {
 public:
  // The text mode goes as text (code page 437 as Unicode when `utf8`); the picture goes to
  // `out_fd` after each refresh, with the graphics mode's text cells white on black. The
  // renderer takes the screen's dirty rows (Screen::takeDirtyBands), so that a blink
  // re-reads only the rows it changed. `limit` is the largest sixel image (zero: none
  // said). Throws std::invalid_argument when the limit is smaller than one cell, and
  // std::runtime_error when the sixel encoder cannot start.
  // `window`: the curses screen the text goes to, beside the picture. `pixel_pointer`: the
  // terminal can report the pointer in pixels.
  PixelRenderer(pc::Screen& screen, bool utf8, Protocol protocol, CellSize cell, CellSize limit,
                int out_fd, term::TextWindow& window, bool pixel_pointer = false);
  ~PixelRenderer() override;
  PixelRenderer(const PixelRenderer&) = delete;
  PixelRenderer& operator=(const PixelRenderer&) = delete;

  void draw(const pc::Screen& screen) override;
  void invalidate() override;
  void afterRefresh(const pc::Screen& screen) override;
  void screenCell(int& row, int& col) const override;
  bool pointsInPixels() const override { return pixel_pointer_ && showing_graphics_; }
  void pixelPointer(int x, int y, pc::Mouse& mouse) const override;

  // True when the cells are too small for the PC font, so its text goes as terminal text.
  bool textAsTerminalText() const { return text_cells_; }

 private:
  void send(const std::string& bytes);
  void showCursor(bool visible);

  pc::Screen& screen_;
  term::TextWindow& window_;
  std::unique_ptr<term::Renderer> text_;
  std::unique_ptr<term::Renderer> layer_text_;  // the graphics mode's text, PC colours
  PictureUpdater updater_;
  Protocol protocol_;
  CellSize cell_;
  bool pixel_pointer_;
  int out_fd_;
  bool text_cells_;
  // In the graphics mode the text layer holds only what is shown as text, so that curses
  // never writes over the picture; this screen is that layer.
  pc::Screen layer_;
  Layers layers_;
  std::uint32_t dirty_ = 0;
  bool showing_graphics_ = false;
  bool images_on_screen_ = false;
  int cursor_visible_ = -1;  // unknown
  bool mode_set_ = false;
  bool picture_valid_ = false;
  bool classified_ = false;
  bool prompt_as_text_ = false;
  bool text_valid_ = false;
  Picture picture_;
  std::string out_;
};

// The renderer for the terminal on standard input and output. It shows the text rendition
// and asks the terminal nothing until the screen first enters the graphics mode; then it
// asks whether the terminal shows sixel or kitty graphics, its cell size and its sixel
// image limit (waiting at most 800 ms; keys typed meanwhile go to the console's input
// sink), and draws pixels when it can. Null when standard input or output is no terminal.
// `choice` is the user's (the program reads it from GLYPHCRAFT_PIXELS, kPixelsEnvVariable):
// "off" keeps the text rendition without asking; "sixel" or "kitty" takes that protocol
// without the device question (the cell size is still asked); anything else asks.
//
// When the graphics mode had to be shown as text on a terminal that was asked, `why_text`
// (when given; it must outlive the renderer) receives one line saying why, for the program
// to print on standard error once the terminal is restored.
std::unique_ptr<term::Renderer> chooseRenderer(pc::Screen& screen, std::string* why_text = nullptr,
                                               std::string_view choice = {});

// Where the program finds the user's choice of pixels.
inline constexpr const char* kPixelsEnvVariable = "GLYPHCRAFT_PIXELS";

}  // namespace graphics
