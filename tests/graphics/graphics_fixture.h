#pragma once
// A fake PC whose screen draws text with the PC font, and a model of the picture that the
// dot tables say the editors must show.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_pc.h"
#include "graphics/pc_font.h"
#include "graphics/picture.h"

namespace graphics_test {

struct FontPc {
  pc::Screen screen{&graphics::pcFont()};
  fake::Console console;
  fake::PrinterDevice printer_device;
  pc::Printer printer{printer_device};
  fake::FileSystem fs;
  pc::Files files{fs};
  pc::Machine machine{screen, console, printer, files};

  FontPc& line(std::string_view text) {
    for (char c : text) console.keys.push_back(pc::Key::ordinary(static_cast<std::uint8_t>(c)));
    console.keys.push_back(pc::Key::ordinary(pc::keys::kEnter));
    return *this;
  }
  FontPc& key(std::uint8_t code, int times = 1) {
    for (int i = 0; i < times; ++i) console.keys.push_back(pc::Key::ext(code));
    return *this;
  }
};

// The picture built from the shape tables, row by row as listed, independent of the code
// under test.
class Model {
 public:
  // Text cells drawn with the PC font, as the screen holds them now.
  void text(const pc::Screen& screen) {
    for (int row = 1; row <= pc::Screen::kRows; ++row) {
      for (int col = 1; col <= pc::Screen::kCols; ++col) {
        const auto& glyph = graphics::pcFont()[screen.charAt(row, col)];
        for (int dy = 0; dy < 8; ++dy) {
          for (int dx = 0; dx < 8; ++dx) {
            put((col - 1) * 8 + dx, (row - 1) * 8 + dy, (glyph[dy] >> (7 - dx)) & 1);
          }
        }
      }
    }
  }
  void ring(int x, int y) {
    for (int dx = -2; dx <= 2; ++dx) {
      put(x + dx, y - 4, 1);
      put(x + dx, y + 4, 1);
    }
    for (const auto& [dy, dx] : kOutline) {
      put(x - dx, y + dy, 1);
      put(x + dx, y + dy, 1);
    }
  }
  void clear(int x, int y) {
    ring(x, y);
    for (const auto& [dy, dx] : kOutline) {
      for (int i = -(dx - 1); i <= dx - 1; ++i) put(x + i, y + dy, 0);
    }
  }
  void solid(int x, int y) {
    for (int dx = -2; dx <= 2; ++dx) {
      put(x + dx, y - 4, 1);
      put(x + dx, y + 4, 1);
    }
    for (const auto& [dy, dx] : kOutline) {
      for (int i = -dx; i <= dx; ++i) put(x + i, y + dy, 1);
    }
  }
  void plus(int x, int y, int colour) {
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {0, 0}, {1, 0}, {0, 1}, {0, -1}}) {
      put(x + dx, y + dy, colour);
    }
  }
  // Text cells rows r0..r1, columns c0..c1 written as blanks.
  void blank(int r0, int r1, int c0, int c1) {
    for (int y = (r0 - 1) * 8; y < r1 * 8; ++y) {
      for (int x = (c0 - 1) * 8; x < c1 * 8; ++x) put(x, y, 0);
    }
  }
  void put(int x, int y, int v) { picture.set(x, y, static_cast<std::uint8_t>(v)); }

  graphics::Picture picture;

 private:
  // Rows y-3..y+3: the outline's distance from the centre.
  static constexpr std::pair<int, int> kOutline[] = {{-3, 7}, {-2, 8}, {-1, 9}, {0, 9},
                                                     {1, 9},  {2, 8},  {3, 7}};
};

// The screen's picture as the frontends see it.
inline graphics::Picture pictureOf(const pc::Screen& screen) {
  graphics::Picture p;
  graphics::capture(screen, graphics::pcFont(), p);
  return p;
}

// Pixels where two pictures differ, as "(x,y)" text for the failure message (at most 20).
inline std::string differences(const graphics::Picture& a, const graphics::Picture& b) {
  std::string out;
  int count = 0;
  for (int y = 0; y < graphics::Picture::kHeight; ++y) {
    for (int x = 0; x < graphics::Picture::kWidth; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (++count <= 20) out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ: " + out;
}

inline int litCount(const graphics::Picture& p) {
  int n = 0;
  for (int y = 0; y < graphics::Picture::kHeight; ++y) {
    for (int x = 0; x < graphics::Picture::kWidth; ++x) n += p.at(x, y);
  }
  return n;
}

}  // namespace graphics_test
