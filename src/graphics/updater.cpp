/*
 * Sends a pixel terminal just enough sixel or kitty graphics to match a new picture. update()
 * compares each text row with the stored copy of the last picture and its mask of shown cells,
 * then hands changed runs to sendSixel() or changed tiles to sendKittyTile(). Both scale into one
 * shared buffer and append escape sequences to the caller's string, so nothing is written to a
 * terminal here. The stored copy counts only while valid_ is set; the constructor, reset() and
 * removeImages() leave it unset, and the next update() then sends every shown cell.
 */
#include "graphics/updater.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "graphics/png.h"

namespace graphics {
namespace {

constexpr int kRows = pc::Screen::kRows;
constexpr int kCols = pc::Screen::kCols;
constexpr int kCell = pc::Screen::kCellPx;
// Unchanged cells between two changed runs of a row that are still sent as one image, since
// a new image costs about as much as a few cells of its data.
constexpr int kJoinGap = 2;
const std::bitset<kCols> kEveryCell = std::bitset<kCols>().set();

// Compares one cell scanline by scanline, at one byte a pixel. `row` and `col` count from 1, so
// cell (1, 1) starts at pixel (0, 0).
bool cellDiffers(const Picture& a, const Picture& b, int row, int col) {
  const int x = (col - 1) * kCell;
  for (int dy = 0; dy < kCell; ++dy) {
    const int y = (row - 1) * kCell + dy;
    if (std::memcmp(a.row(y) + x, b.row(y) + x, kCell) != 0) return true;
  }
  return false;
}

// Saves the cursor (ESC 7) before moving it, so whoever calls this must append ESC 8 after the
// image. Row 3, column 17 gives ESC 7 and then ESC [3;17H.
void moveTo(int row, int col, std::string& out) {
  out += "\0337\033[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char matter: a plain char of 0x80 or more may be negative, and its
    // sign bits would spill over the other bytes.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left, padded with zero bits to whole digits. "AB" makes v = 0x414200,
  // whose digits 16, 20 and 8 give "QUI" and one '='; a single byte gives two digits and "==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void appendKittyImage(int id, std::string_view png, std::string& out, bool under_text) {
  const std::string payload = base64(png);
  // q=2 keeps the terminal from answering, since its replies would arrive as keystrokes;
  // C=1 leaves the cursor where it is.
  constexpr std::size_t kChunk = 4096;
  // Only the first chunk carries the image's keys; the later ones have just m, which is 1 while
  // more follows. A payload of 5000 characters goes as 4096 with m=1 and 904 with m=0. An empty
  // payload still sends one chunk, because the test for the last one comes inside the loop.
  for (std::size_t pos = 0;; pos += kChunk) {
    const bool last = pos + kChunk >= payload.size();
    out += "\033_G";
    if (pos == 0) {
      out += "a=T,f=100,q=2,C=1,p=1,i=";
      out += std::to_string(id);
      out += under_text ? ",z=-1," : ",";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, pos, kChunk);
    out += "\033\\";
    if (last) break;
  }
}

PictureUpdater::PictureUpdater(Protocol protocol, CellSize cell, CellSize limit, bool text_between)
    : protocol_(protocol), cell_(cell), tile_cells_(kCols), text_between_(text_between) {
  if (cell_.width <= 0 || cell_.height <= 0) throw std::invalid_argument("no cell size");
  if (protocol_ == Protocol::kSixel && limit.width > 0 && limit.height > 0) {
    // Rounds down to whole cells: a limit of 256 pixels with cells 10 wide gives tiles of 25
    // cells. Without a limit, or for kitty, tile_cells_ stays at the full row.
    tile_cells_ = std::min(kCols, limit.width / cell_.width);
    if (tile_cells_ < 1 || limit.height < cell_.height) {
      throw std::invalid_argument(
          "the terminal takes sixel images of at most " + std::to_string(limit.width) + "x" +
          std::to_string(limit.height) + " pixels, smaller than one character cell (" +
          std::to_string(cell_.width) + "x" + std::to_string(cell_.height) + ")");
    }
  }
  if (protocol_ == Protocol::kSixel) sixel_ = std::make_unique<SixelEncoder>();
}

void PictureUpdater::update(const Picture& now, std::string& out, std::uint32_t rows,
                            const CellMask* shown) {
  // Row n is bit n - 1 of `rows` and entry n - 1 of the masks.
  for (int row = 1; row <= kRows; ++row) {
    const std::bitset<kCols> cells = shown != nullptr ? (*shown)[row - 1] : kEveryCell;
    const std::bitset<kCols> was = shown_cells_[row - 1];
    // A cell that joins must be sent even in a row the caller did not list in `rows`, because text
    // was there and the pixels never reached the terminal.
    const bool joined = valid_ && (cells & ~was).any();
    // A kitty tile that shares cells with text is blank there: it goes again when one of
    // its cells becomes text. Text simply covers sixel pixels.
    const std::bitset<kCols> left =
        valid_ && protocol_ == Protocol::kKitty ? was & ~cells : std::bitset<kCols>();
    if (cells.none() && left.none()) continue;
    if (valid_ && !joined && left.none() && (rows >> (row - 1) & 1u) == 0) continue;
    // Indexed by column from 1, like the terminal's columns.
    std::array<bool, kCols + 2> changed{};
    std::array<bool, kCols + 2> in{};
    bool any = false;
    for (int col = 1; col <= kCols; ++col) {
      in[col] = cells[col - 1];
      // The order of the tests counts: the stored pixels are compared only when they are valid and
      // the cell was shown, since otherwise the terminal does not hold them.
      changed[col] = in[col] && (!valid_ || !shown_cells_[row - 1][col - 1] ||
                                 cellDiffers(now, shown_, row, col));
      any = any || changed[col];
    }
    if (!any && left.none()) continue;
    if (protocol_ == Protocol::kKitty) {
      for (int tile = 0; tile * kKittyTileCells < kCols; ++tile) {
        bool tile_changed = false;
        for (int c = 1; c <= kKittyTileCells; ++c) {
          const int col = tile * kKittyTileCells + c;
          // A cell left to text makes the tile go again even if no pixel changed, because the new
          // image has to be blank there.
          tile_changed = tile_changed || changed[col] || left[col - 1];
        }
        if (tile_changed) sendKittyTile(now, row, tile, cells, out);
      }
      continue;
    }
    int col = 1;
    while (col <= kCols) {
      if (!changed[col]) {
        ++col;
        continue;
      }
      // The run ends at a cell left to the text layer, and within one tile.
      int end = col;  // last changed cell of the run
      const int tile_end = std::min(kCols, col + tile_cells_ - 1);
      // `end` moves on with each changed cell found, and the reach of the search moves with it.
      // With cells 5 and 8 changed, 8 is within 5 + 2 + 1, so 5 to 8 go as one image; with 5 and 9
      // changed, two images go.
      for (int next = col + 1; next <= tile_end && next <= end + kJoinGap + 1 && in[next]; ++next) {
        if (changed[next]) end = next;
      }
      sendSixel(now, row, 1, col, end - col + 1, out);
      col = end + 1;
    }
  }
  // Stored only after all rows are sent, since the comparisons above need the old picture. Whole
  // rows are copied, including cells left to text; shown_cells_ is what makes such a cell go out
  // when it joins later.
  for (int row = 1; row <= kRows; ++row) {
    if (!valid_ || (rows >> (row - 1) & 1u) != 0) {
      const int y0 = (row - 1) * kCell;
      std::memcpy(shown_.row(y0), now.row(y0), static_cast<std::size_t>(kCell) * Picture::kWidth);
    }
    shown_cells_[row - 1] = shown != nullptr ? (*shown)[row - 1] : kEveryCell;
  }
  valid_ = true;
}

void PictureUpdater::sendSixel(const Picture& now, int row0, int rows, int col0, int cols,
                               std::string& out) {
  scaleArea(now, row0, rows, col0, cols, cell_, scaled_);
  moveTo(row0, col0, out);
  // Taken after moveTo(), so that the introducer looked for below is the one the encoder wrote and
  // not the cursor movement.
  const std::size_t start = out.size();
  sixel_->encode(scaled_.data(), cols * cell_.width, rows * cell_.height, out);
  // Every pixel of the image is painted in one of the two colours; P2 = 1 leaves the rest of
  // the last band of six alone, which would otherwise wipe the top of the row below.
  constexpr std::string_view kPlain = "\033Pq";
  if (out.compare(start, kPlain.size(), kPlain) == 0)
    out.replace(start, kPlain.size(), "\033P0;1q");
  out += "\0338";
}

void PictureUpdater::sendKittyTile(const Picture& now, int row, int tile,
                                   const std::bitset<kCols>& cells, std::string& out) {
  const int col0 = tile * kKittyTileCells + 1;
  const int cols = std::min(kKittyTileCells, kCols - col0 + 1);
  scaleCells(now, row, col0, cols, cell_, scaled_);
  const int width = cols * cell_.width;
  for (int c = 0; c < cols; ++c) {
    if (cells[col0 - 1 + c]) continue;
    for (int y = 0; y < cell_.height; ++y) {
      // A text cell is a strip of every scanline in the tile. With cells 10 pixels wide and 8 to
      // the tile, cell 3 on scanline 2 starts at 2 * 80 + 30 = 190.
      std::fill_n(scaled_.begin() + y * width + c * cell_.width, cell_.width, 0);
    }
  }
  // Ids count from 1 along each row and then down. With ten tiles to a row, tile 0 of row 2 gets
  // 11, and gets it every time, which is what lets a resent tile replace the old one.
  const int id = (row - 1) * (kCols / kKittyTileCells) + tile + 1;
  moveTo(row, col0, out);
  appendKittyImage(id, encodePng(scaled_.data(), width, cell_.height), out, text_between_);
  out += "\0338";
}

void PictureUpdater::removeImages(std::string& out) {
  if (protocol_ == Protocol::kKitty) out += "\033_Ga=d,d=A,q=2\033\\";
  // With the images gone the stored picture no longer matches the terminal, so a later update()
  // has to start over.
  valid_ = false;
}

}  // namespace graphics
