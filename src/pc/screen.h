#pragma once
// The PC's video memory: the 80x25 text screen and the 640x200 two-colour picture.
// Pure model; the terminal frontend shows it, tests read it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// One 8x8 glyph per PC code, row 0 first, bit 7 the leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;
using Font8x8 = std::array<Glyph8x8, 256>;

// What the dot primitives drew at a cell centre; lets a terminal without pixels show the marks.
enum class Mark : std::uint8_t { kNone, kEmpty, kSet };

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kScrollRows = 24;  // rows 1-24 scroll, row 25 never does
  static constexpr int kWidthPx = 640;
  static constexpr int kHeightPx = 200;
  static constexpr int kCellPx = 8;

  // `font` supplies the glyph pixels of text written in graphics mode; may be null.
  explicit Screen(const Font8x8* font = nullptr);

  // CLS: blanks every cell and pixel, cursor to row 1, column 1.
  void clear();
  // Switches the 640x200 mode on or off; the screen is cleared either way.
  void setGraphicsMode(bool on);
  bool graphicsMode() const { return graphics_; }

  // 1-based text positions.
  void locate(int row, int col);
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

  // Writes one output item at the cursor. An item that does not fit into the rest of the line
  // (and is not longer than a line) starts on the next line; a full line continues below.
  void writeItem(std::string_view bytes);
  // Writes the bytes at the cursor without the item rule (echo of typed text).
  void writeRaw(std::string_view bytes);
  void writeChar(std::uint8_t code);
  // Writes what fits before the end of the current row and never ends the line, so that a
  // message on the prompt row cannot scroll the screen.
  void writeClipped(std::string_view bytes);
  // Writes `count` blanks the same way, without building a string.
  void writeBlanksClipped(int count);
  // Ends the line: cursor to column 1 of the next row; on rows 24 and 25 rows 1-24 scroll up.
  void newLine();
  // Moves to `col` of the current line with blanks; ends the line first when already past it.
  void moveToColumn(int col);

  std::uint8_t charAt(int row, int col) const { return text_[index(row, col)]; }
  // The row's 80 PC codes as a string of bytes (tests, golden screens).
  std::string rowText(int row) const;
  // The row with code 250 as "." and trailing blanks removed, for readable test output.
  std::string rowAscii(int row) const;

  void setPixel(int x, int y, int colour);
  bool pixel(int x, int y) const;

  // Mark hints from the dot primitives (graphics mode only).
  void noteMark(int x, int y, Mark mark);
  Mark markAtCell(int row, int col) const { return marks_[index(row, col)]; }

  // Where the program wants the visible cursor: a text cell, or in graphics mode the pixel
  // centre of the plus mark (shown by a frontend at the cell that holds it).
  void showTextCursor(int row, int col);
  void showPixelCursor(int x, int y);
  bool cursorIsPixel() const { return cursor_is_pixel_; }
  int visibleCursorRow() const { return vis_row_; }
  int visibleCursorCol() const { return vis_col_; }
  int pixelCursorX() const { return pix_x_; }
  int pixelCursorY() const { return pix_y_; }

  // Bumped on every change; a frontend redraws when it differs from what it showed.
  std::uint64_t generation() const { return generation_; }
  // Rows of pixels (8 rows a band) changed since the last takeDirtyBands(); bit b = text row b+1.
  std::uint32_t takeDirtyBands();

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void putCell(int row, int col, std::uint8_t code);
  void scrollUp();
  void touchBand(int y) { dirty_bands_ |= 1u << (y / kCellPx); }

  const Font8x8* font_;
  bool graphics_ = false;
  int row_ = 1;
  int col_ = 1;
  std::array<std::uint8_t, kRows * kCols> text_{};
  std::array<Mark, kRows * kCols> marks_{};
  std::array<std::uint8_t, kWidthPx * kHeightPx> pixels_{};
  bool cursor_is_pixel_ = false;
  int vis_row_ = 1;
  int vis_col_ = 1;
  int pix_x_ = 0;
  int pix_y_ = 0;
  std::uint64_t generation_ = 0;
  std::uint32_t dirty_bands_ = 0;
};

}  // namespace pc
