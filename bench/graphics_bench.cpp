// Bytes a pixel terminal receives for editing actions in the graphics mode, and the CPU time
// one blink phase costs the renderer. Prints one line per protocol and cell size.
#include <chrono>
#include <cstdio>
#include <string>

#include "graphics/pc_font.h"
#include "graphics/picture.h"
#include "graphics/updater.h"
#include "matrix/dots.h"
#include "pc/screen.h"

namespace {

// The normal editor's graphics screen: help panel text and the empty 8x11 matrix.
void drawEditorLike(pc::Screen& screen) {
  screen.setGraphicsMode(true);
  const char* lines[] = {"NORMAL GLYPHCRAFT   2.3     ",
                         "",
                         "F1=  Download Font To Printer",
                         "F2=  Print Current Char On Printer",
                         "F3=  Load Font From Disk",
                         "F4=  Display Character From Font",
                         "F5=  Save Font To Disk",
                         "F6=  Save Character To Font",
                         "F7=  Redraw Just Dots",
                         "F8=  Erase Matrix",
                         "F9=  Review Font",
                         "F10= Return To Main Menu"};
  int row = 1;
  for (const char* line : lines) {
    screen.locate(row++, 1);
    screen.writeRaw(line);
  }
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 10; ++j) matrix::drawDotRing(screen, 400 + j * 11, 40 + i * 8);
  }
}

// What the pixel renderer does after each refresh: re-read the rows the screen marked as
// changed, send the cells that differ.
std::size_t sendUpdate(graphics::PictureUpdater& updater, pc::Screen& screen,
                       graphics::Picture& picture) {
  const std::uint32_t rows = screen.takeDirtyBands();
  graphics::capture(screen, graphics::pcFont(), picture, rows);
  std::string out;
  updater.update(picture, out, rows);
  return out.size();
}

}  // namespace

int main() {
  std::printf("%-6s %-6s %10s %10s %10s %10s %12s\n", "proto", "cell", "full", "dot-on", "dot-off",
              "blink", "us/phase");
  for (const auto protocol : {graphics::Protocol::kSixel, graphics::Protocol::kKitty}) {
    for (const graphics::CellSize cell :
         {graphics::CellSize{10, 20}, graphics::CellSize{6, 13}, graphics::CellSize{16, 32}}) {
      pc::Screen screen(&graphics::pcFont());
      drawEditorLike(screen);
      graphics::PictureUpdater updater(protocol, cell);
      graphics::Picture picture;
      const std::size_t full = sendUpdate(updater, screen, picture);
      // Ins at row 3, column 5, then Del there (with its neighbours' redraw).
      const int x = 400 + 5 * 11, y = 40 + 3 * 8;
      matrix::drawDotSolid(screen, x, y);
      const std::size_t on = sendUpdate(updater, screen, picture);
      matrix::drawDotClear(screen, x, y);
      matrix::drawDotRing(screen, x - 11, y);
      matrix::drawDotRing(screen, x + 11, y);
      const std::size_t off = sendUpdate(updater, screen, picture);
      constexpr int kPhases = 200;
      std::size_t blink = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int phase = 0; phase < kPhases; ++phase) {
        matrix::drawCursorMark(screen, x, y, phase % 2 == 0);
        blink += sendUpdate(updater, screen, picture);
      }
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count() /
          kPhases;
      std::printf("%-6s %2dx%-3d %10zu %10zu %10zu %10zu %12.1f\n",
                  protocol == graphics::Protocol::kSixel ? "sixel" : "kitty", cell.width,
                  cell.height, full, on, off, blink / kPhases, us);
    }
  }
  return 0;
}
