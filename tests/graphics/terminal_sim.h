/*
 * Parses terminal output strictly and turns it into a bitmap that tests can compare with a
 * picture. feed() walks the bytes and moves a cursor; sixel data goes through decodeSixel(), kitty
 * data through unbase64() and decodePng(), and both end as an Image that paste() writes at the
 * cursor. Pixels, cursor and a half-received kitty image last from one feed() to the next, while
 * the record of covered cells starts afresh. Malformed or unexpected output throws
 * std::runtime_error, so a test fails at the offending sequence.
 */
#pragma once
// A pixel terminal for the tests: takes the renderer's output (cursor save and restore,
// cursor position, sixel images, kitty PNG images) and keeps the pixels it would show.
#include <png.h>
#include <sixel.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "graphics/updater.h"

namespace graphics_test {

// Rows run top to bottom without padding, so pixel (x, y) is at y * width + x. paste() relies on
// this.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 0 or 1
};

inline Image decodeSixel(std::string_view dcs) {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  // The decoder takes a non-const pointer, so it gets its own copy of the viewed bytes.
  std::string copy(dcs);
  if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                    static_cast<int>(copy.size()), &pixels, &width, &height,
                                    &palette, &colours, nullptr))) {
    throw std::runtime_error("undecodable sixel image");
  }
  Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    // Each decoded pixel is an index into a palette of three bytes per colour.
    const unsigned char* rgb = palette + 3 * pixels[i];
    // Lit means an average above 128: grey 129 sums to 387, above 384, and counts as 1; grey 128
    // sums to exactly 384 and counts as 0.
    image.pixels.push_back(rgb[0] + rgb[1] + rgb[2] > 3 * 128 ? 1 : 0);
  }
  // Made by the default allocator, which is malloc.
  std::free(pixels);
  std::free(palette);
  return image;
}

// Reading position in PNG bytes owned by someone else; the viewed data must outlive the decoding.
struct PngCursor {
  std::string_view data;
  std::size_t pos = 0;
};

inline void readPngBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<PngCursor*>(png_get_io_ptr(png));
  // pos never exceeds the size, so the subtraction cannot wrap. png_error does not return: it
  // jumps to the setjmp in readPngInto(), and the memcpy is never reached.
  if (c->data.size() - c->pos < n) png_error(png, "read past the end");
  std::memcpy(out, c->data.data() + c->pos, n);
  c->pos += n;
}

// Any PNG as 0/1 pixels (lit = brighter than half), with its bit depth and colour type.
struct DecodedPng {
  Image image;
  int bit_depth = 0;
  int colour_type = 0;
};

// Returns false when libpng reports an error. The cursor, result and row buffer belong to the
// caller because libpng leaves by longjmp, which runs no destructors; keep local objects with
// destructors out of this function.
inline bool readPngInto(PngCursor* cursor, DecodedPng* out, std::vector<std::uint8_t>* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, cursor, readPngBytes);
  png_read_info(png, info);
  out->image.width = static_cast<int>(png_get_image_width(png, info));
  out->image.height = static_cast<int>(png_get_image_height(png, info));
  // Read before the conversions below are requested, so depth and colour type describe the PNG as
  // it was sent, not the 8-bit grey it becomes.
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  // Everything as 8-bit grey.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  // The 1 converts coloured pixels without warning or error; the negative weights select libpng's
  // defaults.
  png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  // Applies the requested conversions to the row layout. It must follow them and precede the first
  // row; from here a row is one byte per pixel, w bytes.
  png_read_update_info(png, info);
  const std::size_t w = static_cast<std::size_t>(out->image.width);
  rows->resize(w * static_cast<std::size_t>(out->image.height));
  for (int y = 0; y < out->image.height; ++y) {
    png_read_row(png, rows->data() + static_cast<std::size_t>(y) * w, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

inline DecodedPng decodePng(std::string_view data) {
  PngCursor cursor{data, 0};
  DecodedPng out;
  std::vector<std::uint8_t> grey;
  if (!readPngInto(&cursor, &out, &grey)) throw std::runtime_error("undecodable PNG");
  for (std::uint8_t v : grey) out.image.pixels.push_back(v > 128 ? 1 : 0);
  return out;
}

// Collects six bits per character and emits a byte once eight are there. "Zg==": Z is 25 and g is
// 32, giving 1632 in 12 bits; shifted right by 4 that is 102, 'f'. The '=' ends the loop and the 4
// spare bits are dropped.
inline std::string unbase64(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int d;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+')
      d = 62;
    else if (c == '/')
      d = 63;
    else if (c == '=')
      break;
    else
      throw std::runtime_error("not base64");
    value = value << 6 | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

class TerminalSim {
 public:
  // A terminal of 80 columns and `rows` rows (at least 25) that refuses sixel images larger
  // than `limit` (zero: any size), as xterm does beyond its maxGraphicSize.
  TerminalSim(int cell_width, int cell_height, int rows = 26, graphics::CellSize limit = {})
      : cw_(cell_width),
        ch_(cell_height),
        rows_(rows),
        limit_(limit),
        pixels_(static_cast<std::size_t>(80 * cw_ * rows_ * ch_), 0),
        covered_(static_cast<std::size_t>(80 * rows_), false),
        under_text_cells_(covered_) {}

  // Everything between images must be cursor saves, restores and positions: anything else
  // would be shown as text over the picture.
  void feed(std::string_view out) {
    covered_.assign(covered_.size(), false);
    under_text_cells_.assign(covered_.size(), false);
    std::size_t i = 0;
    while (i < out.size()) {
      // An octal escape takes at most three digits, so this is ESC followed by the character 7.
      if (out.compare(i, 2, "\0337") == 0) {
        saved_ = {row_, col_};
        i += 2;
      } else if (out.compare(i, 2, "\0338") == 0) {
        row_ = saved_.first;
        col_ = saved_.second;
        i += 2;
      } else if (out.compare(i, 2, "\033[") == 0) {
        // Mode switches ending in h or l are accepted and skipped; H alone moves the cursor, and
        // it must carry both row and column.
        const std::size_t end = out.find_first_of("Hhl", i + 2);
        if (end == std::string_view::npos) throw std::runtime_error("cut CSI");
        if (out[end] == 'H') {
          const std::string args(out.substr(i + 2, end - i - 2));
          if (std::sscanf(args.c_str(), "%d;%d", &row_, &col_) != 2) {
            throw std::runtime_error("bad position " + args);
          }
        }
        i = end + 1;
      } else if (out.compare(i, 2, "\033P") == 0) {
        const std::size_t end = out.find("\033\\", i);
        if (end == std::string_view::npos) throw std::runtime_error("cut sixel image");
        // The decoder gets the whole sequence, introducer and terminator included; kitty() below
        // gets only what lies between them.
        const Image image = decodeSixel(out.substr(i, end + 2 - i));
        if (limit_.width > 0 && (image.width > limit_.width || image.height > limit_.height)) {
          throw std::runtime_error("a sixel image of " + std::to_string(image.width) + "x" +
                                   std::to_string(image.height) + " is beyond the limit");
        }
        // A sixel image placed on the terminal's bottom row scrolls the screen (xterm).
        if (row_ >= rows_) {
          throw std::runtime_error("a sixel image would scroll the screen");
        }
        paste(image);
        ++images;
        i = end + 2;
      } else if (out.compare(i, 3, "\033_G") == 0) {
        const std::size_t end = out.find("\033\\", i);
        if (end == std::string_view::npos) throw std::runtime_error("cut kitty command");
        kitty(out.substr(i + 3, end - i - 3));
        i = end + 2;
      } else {
        throw std::runtime_error("stray output byte " + std::to_string(int{out[i]}));
      }
    }
  }

  // What the terminal shows, against the picture scaled to the cells (text rows 1 to
  // `last_row`).
  bool shows(const graphics::Picture& picture, int last_row = 25) const {
    std::vector<std::uint8_t> scaled;
    for (int row = 1; row <= last_row; ++row) {
      graphics::scaleCells(picture, row, 1, 80, {cw_, ch_}, scaled);
      for (int y = 0; y < ch_; ++y) {
        for (int x = 0; x < 80 * cw_; ++x) {
          // scaled holds a single text row, so its y restarts at 0 for each row while the screen's
          // y is offset by (row - 1) * ch_.
          if (scaled[static_cast<std::size_t>(y * 80 * cw_ + x)] != at(x, (row - 1) * ch_ + y)) {
            return false;
          }
        }
      }
    }
    return true;
  }
  // The same for the cells in `cells` only (the rest are the terminal's text).
  bool shows(const graphics::Picture& picture, const graphics::CellMask& cells) const {
    std::vector<std::uint8_t> scaled;
    for (int row = 1; row <= 25; ++row) {
      graphics::scaleCells(picture, row, 1, 80, {cw_, ch_}, scaled);
      for (int col = 1; col <= 80; ++col) {
        if (!cells[row - 1][col - 1]) continue;
        for (int y = 0; y < ch_; ++y) {
          for (int x = (col - 1) * cw_; x < col * cw_; ++x) {
            if (scaled[static_cast<std::size_t>(y * 80 * cw_ + x)] != at(x, (row - 1) * ch_ + y)) {
              return false;
            }
          }
        }
      }
    }
    return true;
  }
  // True when an image of the last feed() reached into the text cell (row, col) over the
  // text, or below the text with anything but blank pixels.
  bool covered(int row, int col) const {
    const auto cell = static_cast<std::size_t>((row - 1) * 80 + col - 1);
    // Over the text even blank pixels count, since they would erase the character; below it only
    // pixels lit now matter.
    if (covered_[cell]) return true;
    if (!under_text_cells_[cell]) return false;
    for (int y = (row - 1) * ch_; y < row * ch_; ++y) {
      for (int x = (col - 1) * cw_; x < col * cw_; ++x) {
        if (at(x, y) != 0) return true;
      }
    }
    return false;
  }
  // No lit pixel in the cell (row, col).
  bool blank(int row, int col) const {
    for (int y = (row - 1) * ch_; y < row * ch_; ++y) {
      for (int x = (col - 1) * cw_; x < col * cw_; ++x) {
        if (at(x, y) != 0) return false;
      }
    }
    return true;
  }
  std::uint8_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * 80 * cw_ + x)];
  }

  // Counts since construction, not per feed(); a kitty image sent in several chunks counts once.
  int images = 0;
  bool kitty_deleted_all = false;

 private:
  // An image below the text (kitty's negative z-index) is recorded as under the text.
  void paste(const Image& image, bool under_text = false) {
    // The cursor counts from 1, pixels from 0: row 5, column 50 with 10x20 cells starts at x 490,
    // y 80.
    const int x0 = (col_ - 1) * cw_, y0 = (row_ - 1) * ch_;
    // Checked before anything is written, which keeps the indexes below inside the buffers.
    if (x0 + image.width > 80 * cw_ || y0 + image.height > rows_ * ch_) {
      throw std::runtime_error("image reaches past the screen");
    }
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        pixels_[static_cast<std::size_t>((y0 + y) * 80 * cw_ + x0 + x)] =
            image.pixels[static_cast<std::size_t>(y * image.width + x)];
        const auto cell = static_cast<std::size_t>((y0 + y) / ch_ * 80 + (x0 + x) / cw_);
        (under_text ? under_text_cells_ : covered_)[cell] = true;
      }
    }
  }
  void kitty(std::string_view command) {
    const std::size_t semicolon = command.find(';');
    const std::string_view keys = command.substr(0, semicolon);
    const std::string_view payload =
        semicolon == std::string_view::npos ? "" : command.substr(semicolon + 1);
    // A deletion is only noted: the pixels stay as they were, and the q=2 rule below is not
    // applied.
    if (keys.find("a=d") != std::string_view::npos) {
      kitty_deleted_all = true;
      return;
    }
    // q=2 silences the terminal's replies, which would otherwise arrive as input. Only the first
    // chunk must carry it.
    if (keys.find("q=2") == std::string_view::npos && !chunking_) {
      throw std::runtime_error("a kitty command that the terminal would answer");
    }
    // Later chunks need not repeat the z key, so the first chunk's answer is kept until the image
    // is complete.
    if (!chunking_) under_text_ = keys.find("z=-1") != std::string_view::npos;
    chunk_ += payload;
    // m=1 announces more data; a chunk without it completes the image, which is then decoded and
    // placed at the current cursor.
    chunking_ = keys.find("m=1") != std::string_view::npos;
    if (chunking_) return;
    paste(decodePng(unbase64(chunk_)).image, under_text_);
    ++images;
    chunk_.clear();
  }

  // Members are initialised in this order, and the buffers' sizes depend on the cell size and row
  // count, so those must stay first; under_text_cells_ copies covered_ and must follow it.
  int cw_, ch_, rows_;
  graphics::CellSize limit_;
  std::vector<std::uint8_t> pixels_;
  std::vector<bool> covered_;
  std::vector<bool> under_text_cells_;
  bool under_text_ = false;
  int row_ = 1, col_ = 1;
  std::pair<int, int> saved_{1, 1};
  std::string chunk_;
  bool chunking_ = false;
};

}  // namespace graphics_test
