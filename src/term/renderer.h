#pragma once
// Puts the PC screen on the terminal. The console builds each frame through a renderer and
// refreshes once; a pixel renderer (sixel, kitty) can sit beside the text one.
#include <string_view>

#include "pc/console.h"
#include "pc/screen.h"
#include "term/frame.h"
#include "term/input_decoder.h"

namespace term {

// The console's reader of the terminal, for someone else who reads from it (a renderer waiting
// for the terminal's answer to a query), so that keys typed meanwhile are not lost.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // The bytes come after any key not yet read, in the order they arrived.
  virtual void unread(std::string_view bytes) = 0;
  // The console's decoder: bytes read from the terminal go in with the time they came; the
  // keys among them stay queued for the console, the replies are the reader's to take.
  virtual InputDecoder& input() = 0;
};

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
  // Called by the console once curses has the terminal: where to put input read meanwhile.
  virtual void attach(InputSink&) {}
  // Turns a terminal cell (1-based, a mouse report's) into the PC text cell shown there, in
  // place; the PC cell covers PC pixels x = 8 * (col - 1) .. 8 * col - 1, y = 8 * (row - 1)
  // .. 8 * row - 1. The text rendition of the graphics mode moves matrix columns.
  virtual void screenCell(int& /*row*/, int& /*col*/) const {}
  // True while the screen is shown as pixels and the terminal can report the pointer in
  // pixels: the console then asks for such reports.
  virtual bool pointsInPixels() const { return false; }
  // For a pointer at terminal pixel (x, y), 0-based from the top-left of the terminal: the PC
  // cell shown there (0-based, in `mouse.col` and `mouse.row`) and the PC pixels its terminal
  // pixel shows (`mouse.x0` .. `mouse.y1`). Only while pointsInPixels().
  virtual void pixelPointer(int /*x*/, int /*y*/, pc::Mouse& /*mouse*/) const {}
};

// Text cells only: code page 437 as Unicode in a UTF-8 locale, ASCII look-alikes otherwise;
// graphics-mode dots shown as marks in their text cells.
class TextRenderer : public Renderer {
 public:
  // `colour_pair`: the curses colour pair of every cell (0: the terminal's own colours).
  explicit TextRenderer(bool utf8, short colour_pair = 0) : utf8_(utf8), pair_(colour_pair) {}
  void draw(const pc::Screen& screen) override;
  void invalidate() override { valid_ = false; }
  void screenCell(int& row, int& col) const override { shown_.screenCell(row, col); }

 private:
  bool utf8_;
  short pair_;
  bool valid_ = false;
  Frame next_;
  Frame shown_;
};

}  // namespace term
