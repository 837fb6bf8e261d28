#pragma once
// Keeps a pixel terminal's picture equal to the PC screen's by sending only the character
// cells that changed since the last update, as sixel images or kitty graphics.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "graphics/sixel.h"

namespace graphics {

enum class Protocol { kSixel, kKitty };

// One bit per text cell, [row - 1][col - 1].
using CellMask = std::array<std::bitset<pc::Screen::kCols>, pc::Screen::kRows>;

// Standard base64 with padding (the kitty payload).
std::string base64(std::string_view bytes);

// Appends the kitty command that shows the PNG `png` at the cursor as image `id`, in chunks
// of at most 4096 payload bytes as the protocol asks.
// `under_text`: the image goes below the terminal's text (z-index -1).
void appendKittyImage(int id, std::string_view png, std::string& out, bool under_text = false);

class PictureUpdater {
 public:
  // Kitty images are tiles of this many cells of one text row; each keeps its own image id,
  // so that a resent tile replaces the old one.
  static constexpr int kKittyTileCells = 8;

  // `limit`: the largest sixel image the terminal takes (zero: no limit); every image is
  // a tile within it. Throws std::invalid_argument when not even one cell fits.
  // `text_between`: kitty tiles go below the terminal's text and are blank in the cells left
  // to it, so that text and pixels can share a tile.
  PictureUpdater(Protocol protocol, CellSize cell, CellSize limit = {}, bool text_between = false);

  // Appends to `out` what turns the picture last sent into `now` (everything after reset()).
  // Only the text rows in `rows` can have changed; only the cells in `shown` (null: all)
  // are sent, the others are left to the text layer and never covered. A cell that joins
  // `shown` is sent whole. Each image is placed with the cursor saved and restored around it.
  void update(const Picture& now, std::string& out, std::uint32_t rows = kAllRows,
              const CellMask* shown = nullptr);
  // The terminal's contents are unknown: the next update sends the whole picture.
  void reset() { valid_ = false; }
  // Appends what removes the images from the terminal (leaving the graphics mode). Sixel
  // pixels go with the text that is drawn over them, so only kitty needs this.
  void removeImages(std::string& out);

  CellSize cell() const { return cell_; }
  // The most cells one sixel image holds side by side.
  int tileCells() const { return tile_cells_; }

 private:
  void sendSixel(const Picture& now, int row0, int rows, int col0, int cols, std::string& out);
  void sendKittyTile(const Picture& now, int row, int tile,
                     const std::bitset<pc::Screen::kCols>& cells, std::string& out);

  Protocol protocol_;
  CellSize cell_;
  int tile_cells_;
  bool text_between_;
  bool valid_ = false;
  Picture shown_;
  CellMask shown_cells_;
  std::unique_ptr<SixelEncoder> sixel_;
  std::vector<std::uint8_t> scaled_;
};

}  // namespace graphics
