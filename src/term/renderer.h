#pragma once
// Puts the PC screen on the terminal. The console builds each frame through a renderer and
// refreshes once; a pixel renderer (sixel, kitty) can sit beside the text one.
#include "pc/screen.h"
#include "term/frame.h"

namespace term {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the screen into the curses window at the top-left and places the cursor; the
  // caller refreshes.
  virtual void draw(const pc::Screen& screen) = 0;
  // The terminal's contents are unknown (cleared, resized): the next draw sends everything.
  virtual void invalidate() = 0;
  // After the curses refresh, for output that bypasses curses (pixel images).
  virtual void afterRefresh(const pc::Screen&) {}
};

// Text cells only: code page 437 as Unicode in a UTF-8 locale, ASCII look-alikes otherwise;
// graphics-mode dots shown as marks in their text cells.
class TextRenderer : public Renderer {
 public:
  explicit TextRenderer(bool utf8) : utf8_(utf8) {}
  void draw(const pc::Screen& screen) override;
  void invalidate() override { valid_ = false; }

 private:
  bool utf8_;
  bool valid_ = false;
  Frame next_;
  Frame shown_;
};

}  // namespace term
