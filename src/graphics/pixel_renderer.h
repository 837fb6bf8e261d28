#pragma once
// The PC screen on a terminal that shows pixels: the graphics mode as a picture, each 8x8
// PC cell on one terminal cell; the text mode through the text renderer.
//
// A sixel image on a terminal's bottom row scrolls the screen in common terminals (xterm
// among them), whatever the cursor modes say. So on a terminal of exactly 25 rows the
// graphics mode's row 25, which only ever holds the prompt line's text, is shown as text;
// a taller terminal shows all 25 rows as pixels.
#include <array>
#include <memory>

#include "graphics/updater.h"
#include "pc/screen.h"
#include "term/renderer.h"

namespace graphics {

class PixelRenderer : public term::Renderer {
 public:
  // `text` draws the text mode; the picture goes to `out_fd` after each refresh. The
  // renderer takes the screen's dirty rows (Screen::takeDirtyBands), so that a blink
  // re-reads only the rows it changed.
  PixelRenderer(pc::Screen& screen, std::unique_ptr<term::Renderer> text, Protocol protocol,
                CellSize cell, int out_fd);
  ~PixelRenderer() override;
  PixelRenderer(const PixelRenderer&) = delete;
  PixelRenderer& operator=(const PixelRenderer&) = delete;

  void draw(const pc::Screen& screen) override;
  void invalidate() override;
  void afterRefresh(const pc::Screen& screen) override;

 private:
  void send(const std::string& bytes);
  void showCursor(bool visible);

  pc::Screen& screen_;
  std::unique_ptr<term::Renderer> text_;
  PictureUpdater updater_;
  Protocol protocol_;
  int out_fd_;
  // In the graphics mode the text layer stays blank so that curses never writes over the
  // picture; this screen is that blank layer.
  pc::Screen blank_;
  bool showing_graphics_ = false;
  bool images_on_screen_ = false;
  int cursor_visible_ = -1;  // unknown
  bool mode_set_ = false;
  bool picture_valid_ = false;
  bool prompt_as_text_ = false;
  bool text_valid_ = false;
  std::array<char, pc::Screen::kCols> shown_prompt_{};
  Picture picture_;
  std::string out_;
};

// The renderer for the terminal on standard input and output: a PixelRenderer when the
// terminal answers that it shows sixel or kitty graphics and tells its cell size, otherwise
// null (the console's text renderer). Call before the console starts, since it reads the
// terminal's replies. GLYPHCRAFT_PIXELS=off keeps the text rendition; =sixel or =kitty
// skips the question for that protocol (the cell size is still asked).
std::unique_ptr<term::Renderer> chooseRenderer(pc::Screen& screen);

}  // namespace graphics
