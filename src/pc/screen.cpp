/*
 * Keeps characters, marks and pixels side by side, with one write position that text output moves.
 * putCell is where a character enters: writeChar wraps after it, writeClipped does not, and
 * newLine calls scrollUp at the bottom. Changes raise generation_, and changed pixels also set
 * bits in dirty_bands_, which takeDirtyBands hands out and clears. The visible cursor is kept
 * apart from the write position, so moving one leaves the other alone.
 */
#include "pc/screen.h"

#include <algorithm>

namespace pc {

Screen::Screen(const Font8x8* font) : font_(font) {
  clear();
}

void Screen::clear() {
  text_.fill(' ');
  marks_.fill(Mark::kNone);
  pixels_.fill(0);
  row_ = 1;
  col_ = 1;
  dirty_bands_ = ~0u;
  ++generation_;
}

void Screen::setGraphicsMode(bool on) {
  graphics_ = on;
  clear();
}

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  ++generation_;
}

void Screen::putCell(int row, int col, std::uint8_t code) {
  const int i = index(row, col);
  text_[i] = code;
  marks_[i] = Mark::kNone;
  if (graphics_) {
    // A character replaces its cell's pixels; a blank erases them.
    static constexpr Glyph8x8 kBlank{};
    const Glyph8x8& glyph = font_ ? (*font_)[code] : kBlank;
    for (int dy = 0; dy < kCellPx; ++dy) {
      const int y = (row - 1) * kCellPx + dy;
      for (int dx = 0; dx < kCellPx; ++dx) {
        const int x = (col - 1) * kCellPx + dx;
        // Bit 7 is the leftmost dot, so dx 0 shifts by 7 and dx 7 by 0.
        pixels_[y * kWidthPx + x] = (glyph[dy] >> (7 - dx)) & 1;
      }
    }
    dirty_bands_ |= 1u << (row - 1);
  }
  ++generation_;
}

void Screen::writeChar(std::uint8_t code) {
  putCell(row_, col_, code);
  if (col_ < kCols) {
    ++col_;
  } else {
    newLine();
  }
}

void Screen::writeRaw(std::string_view bytes) {
  for (char c : bytes) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::writeClipped(std::string_view bytes) {
  for (char c : bytes) {
    // col_ may stand at 81 inside this loop, which marks the row as full without wrapping; it goes
    // back to 80 before the return.
    if (col_ > kCols) break;
    putCell(row_, col_, static_cast<std::uint8_t>(c));
    ++col_;
  }
  if (col_ > kCols) col_ = kCols;
}

void Screen::writeBlanksClipped(int count) {
  static constexpr std::string_view kBlankLine =
      "                                                                                ";
  static_assert(kBlankLine.size() == kCols);
  writeClipped(kBlankLine.substr(0, static_cast<std::size_t>(std::clamp(count, 0, kCols))));
}

void Screen::writeItem(std::string_view bytes) {
  // At column 71 there is room for 10 bytes: an item of 11 moves down, while one of 81 fits no
  // line and starts where it stands.
  const int room = kCols - col_ + 1;
  if (col_ > 1 && static_cast<int>(bytes.size()) > room &&
      static_cast<int>(bytes.size()) <= kCols) {
    newLine();
  }
  writeRaw(bytes);
}

void Screen::scrollUp() {
  // Copying forwards is right although the ranges overlap, because the target lies before the
  // source. Row 25 is left out of all three arrays.
  std::copy(text_.begin() + kCols, text_.begin() + kScrollRows * kCols, text_.begin());
  std::fill(text_.begin() + (kScrollRows - 1) * kCols, text_.begin() + kScrollRows * kCols, ' ');
  std::copy(marks_.begin() + kCols, marks_.begin() + kScrollRows * kCols, marks_.begin());
  std::fill(marks_.begin() + (kScrollRows - 1) * kCols, marks_.begin() + kScrollRows * kCols,
            Mark::kNone);
  const int band = kCellPx * kWidthPx;
  std::copy(pixels_.begin() + band, pixels_.begin() + kScrollRows * band, pixels_.begin());
  std::fill(pixels_.begin() + (kScrollRows - 1) * band, pixels_.begin() + kScrollRows * band, 0);
  dirty_bands_ |= (1u << kScrollRows) - 1;
}

void Screen::newLine() {
  col_ = 1;
  // Row 25 lands here too, so a line ended there continues on row 24.
  if (row_ >= kScrollRows) {
    scrollUp();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
  ++generation_;
}

void Screen::moveToColumn(int col) {
  // With the target at most 80, the blanks stop before writeChar could wrap.
  col = std::clamp(col, 1, kCols);
  if (col_ > col) newLine();
  while (col_ < col) writeChar(' ');
}

std::string Screen::rowText(int row) const {
  const auto* begin = text_.data() + index(row, 1);
  return std::string(reinterpret_cast<const char*>(begin), kCols);
}

std::string Screen::rowAscii(int row) const {
  std::string s = rowText(row);
  for (char& c : s) {
    if (static_cast<std::uint8_t>(c) == 250) c = '.';
  }
  // In a blank row the search gives npos, and npos + 1 is 0, so everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

void Screen::setPixel(int x, int y, int colour) {
  if (x < 0 || x >= kWidthPx || y < 0 || y >= kHeightPx) return;
  pixels_[y * kWidthPx + x] = static_cast<std::uint8_t>(colour & 1);
  touchBand(y);
  ++generation_;
}

bool Screen::pixel(int x, int y) const {
  if (x < 0 || x >= kWidthPx || y < 0 || y >= kHeightPx) return false;
  return pixels_[y * kWidthPx + x] != 0;
}

void Screen::noteMark(int x, int y, Mark mark) {
  if (x < 0 || x >= kWidthPx || y < 0 || y >= kHeightPx) return;
  // Pixel 639, 199 belongs to column 639 / 8 + 1 = 80 and row 199 / 8 + 1 = 25.
  marks_[index(y / kCellPx + 1, x / kCellPx + 1)] = mark;
  ++generation_;
}

void Screen::showTextCursor(int row, int col) {
  cursor_is_pixel_ = false;
  vis_row_ = std::clamp(row, 1, kRows);
  vis_col_ = std::clamp(col, 1, kCols);
  ++generation_;
}

void Screen::showPixelCursor(int x, int y) {
  cursor_is_pixel_ = true;
  pix_x_ = std::clamp(x, 0, kWidthPx - 1);
  pix_y_ = std::clamp(y, 0, kHeightPx - 1);
  vis_row_ = pix_y_ / kCellPx + 1;
  vis_col_ = pix_x_ / kCellPx + 1;
  ++generation_;
}

std::uint32_t Screen::takeDirtyBands() {
  // clear() sets all 32 bits, of which only the 25 that stand for rows go out.
  const std::uint32_t bands = dirty_bands_ & ((1u << kRows) - 1);
  dirty_bands_ = 0;
  return bands;
}

}  // namespace pc
