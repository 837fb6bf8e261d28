// What the pixel renderer sends, decoded back as a terminal would show it: sixel through
// libsixel's decoder, kitty through base64 and PNG.
#include "graphics/updater.h"

#include <gtest/gtest.h>

#include "graphics/layers.h"
#include "graphics/png.h"
#include "graphics/sixel.h"
#include "graphics_fixture.h"
#include "matrix/dots.h"
#include "normal/normal_editor.h"
#include "terminal_sim.h"

namespace graphics_test {
namespace {

struct Case {
  const char* name;
  graphics::Protocol protocol;
  graphics::CellSize cell;
  int terminal_rows;  // 25: the prompt row stays text, since a sixel image there would scroll
  graphics::CellSize limit;  // the largest sixel image; zero: any
  bool text_cells;           // the PC font's characters go as terminal text
};

const Case kCases[] = {
    {"sixel_10x20", graphics::Protocol::kSixel, {10, 20}, 26, {}, false},
    {"sixel_6x13", graphics::Protocol::kSixel, {6, 13}, 26, {}, false},  // smaller than 8x8
    {"sixel_9x17", graphics::Protocol::kSixel, {9, 17}, 40, {}, false},  // odd scale and height
    {"sixel_25_rows", graphics::Protocol::kSixel, {6, 13}, 25, {}, false},
    // A row of 80 cells is 1040 pixels, beyond xterm's usual 1000.
    {"sixel_13x26_tiles", graphics::Protocol::kSixel, {13, 26}, 26, {1000, 1000}, false},
    {"sixel_12x24_small_tiles", graphics::Protocol::kSixel, {12, 24}, 26, {100, 24}, false},
    {"sixel_6x13_text", graphics::Protocol::kSixel, {6, 13}, 26, {480, 312}, true},
    {"sixel_6x13_text_25_rows", graphics::Protocol::kSixel, {6, 13}, 25, {480, 312}, true},
    {"kitty_10x20", graphics::Protocol::kKitty, {10, 20}, 26, {}, false},
    {"kitty_16x32", graphics::Protocol::kKitty, {16, 32}, 26, {}, false},
    {"kitty_6x13_text", graphics::Protocol::kKitty, {6, 13}, 26, {}, true},
};

class Updates : public ::testing::TestWithParam<Case> {
 protected:
  // Sends what changed since the last call, as the renderer does after each refresh.
  std::string send() {
    const std::uint32_t rows = pc_.screen.takeDirtyBands();
    graphics::splitLayers(pc_.screen, graphics::pcFont(), GetParam().text_cells, promptAsText(),
                          rows, layers_);
    graphics::capture(pc_.screen, graphics::pcFont(), picture_, rows);
    std::string out;
    updater_.update(picture_, out, rows, &layers_.pixels);
    terminal_.feed(out);
    return out;
  }
  static bool promptAsText() { return GetParam().terminal_rows == 25; }
  // The pixel cells show the picture, and no image of the last update reached a text cell.
  bool terminalShowsScreen() {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (layers_.pixels[row - 1][col - 1]) continue;
        if (terminal_.covered(row, col)) {
          ADD_FAILURE() << "an image covers the text cell " << row << "," << col;
          return false;
        }
        // Kitty images stay where they were put, below the text: blank under every text cell.
        if (GetParam().protocol == graphics::Protocol::kKitty && !terminal_.blank(row, col)) {
          ADD_FAILURE() << "old pixels under the text cell " << row << "," << col;
          return false;
        }
      }
    }
    return terminal_.shows(pictureOf(pc_.screen), layers_.pixels);
  }
  TerminalSim freshTerminal() {
    return TerminalSim(GetParam().cell.width, GetParam().cell.height, GetParam().terminal_rows,
                       GetParam().limit);
  }

  FontPc pc_;
  normal::NormalEditor editor_{pc_.machine, true, normal::PrinterKind::kFx};
  graphics::Picture picture_;
  graphics::Layers layers_;
  graphics::PictureUpdater updater_{GetParam().protocol, GetParam().cell, GetParam().limit,
                                    GetParam().text_cells};
  TerminalSim terminal_ = freshTerminal();
};

TEST_P(Updates, TheTerminalShowsTheScaledPictureAfterEveryChange) {
  editor_.drawEditorScreen();
  editor_.eraseMatrix();
  send();
  ASSERT_TRUE(terminalShowsScreen());

  // Insert, the blink, Delete with its neighbours' redraw, at a cell that spans two rows of
  // text and two cells.
  editor_.handleKey(pc::keys::kRight);
  editor_.handleKey(pc::keys::kInsert);
  const std::string on = send();
  EXPECT_TRUE(terminalShowsScreen());
  EXPECT_LE(on.size(), 4096u);
  matrix::drawCursorMark(pc_.screen, 411, 40, false);
  const std::string blink = send();
  EXPECT_TRUE(terminalShowsScreen());
  EXPECT_LE(blink.size(), 4096u);
  editor_.handleKey(pc::keys::kDelete);
  const std::string off = send();
  EXPECT_TRUE(terminalShowsScreen());
  EXPECT_LE(off.size(), 4096u);

  // A prompt on row 25 and Erase Matrix.
  editor_.handleKey(pc::keys::kInsert);
  editor_.dialog().say("HELLO");
  editor_.handleKey(pc::keys::f(8));
  send();
  EXPECT_TRUE(terminalShowsScreen());
}

// Small cells show the panel as text; a dot drawn over a letter makes its cells pixels, and
// the letter written again makes them text again.
TEST_P(Updates, ACellGoesFromTextToPixelsAndBack) {
  editor_.drawEditorScreen();
  editor_.eraseMatrix();
  send();
  matrix::drawDotSolid(pc_.screen, 8 * 5 + 3, 8 * 2 + 4);  // over "F1=  Dow" on row 3
  send();
  EXPECT_TRUE(terminalShowsScreen());
  EXPECT_TRUE(layers_.pixels[2][5]);
  pc_.screen.locate(3, 1);
  pc_.screen.writeRaw("F1=  Download");
  pc_.screen.locate(4, 1);
  pc_.screen.writeRaw("F2=  Print");
  send();
  EXPECT_TRUE(terminalShowsScreen());
  EXPECT_EQ(layers_.pixels[2][5], !GetParam().text_cells);
}

TEST_P(Updates, NothingChangedSendsNothingAndResetSendsAll) {
  editor_.drawEditorScreen();
  editor_.eraseMatrix();
  send();
  EXPECT_EQ(send(), "");
  // The terminal was cleared behind our back; after a reset everything comes again.
  terminal_ = freshTerminal();
  updater_.reset();
  send();
  EXPECT_TRUE(terminalShowsScreen());
}

TEST_P(Updates, ADotSendsOnlyTheCellsItTouches) {
  editor_.drawEditorScreen();
  editor_.eraseMatrix();
  send();
  const int before = terminal_.images;
  // The dot at (400, 40) over its ring: text rows 5-6, cells 50-52 (cell 49 holds only
  // outline pixels that the ring already set).
  editor_.handleKey(pc::keys::kInsert);
  const std::string out = send();
  // One image per touched row: the changed cells, or the kitty tile of cells 49-56.
  EXPECT_EQ(terminal_.images - before, 2);
  const int col = GetParam().protocol == graphics::Protocol::kSixel ? 50 : 49;
  EXPECT_NE(out.find("\033[5;" + std::to_string(col) + "H"), std::string::npos);
  EXPECT_NE(out.find("\033[6;" + std::to_string(col) + "H"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Protocols, Updates, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Shrunk to small cells, no line of one pixel disappears (nearest neighbour drops some);
// grown by whole factors, every PC pixel becomes a block.
TEST(Scaling, ThinLinesSurviveSmallCellsAndWholeFactorsMakeBlocks) {
  const graphics::CellSize kSmall[] = {{6, 13}, {5, 7}, {7, 7}, {4, 4}, {9, 17}};
  std::vector<std::uint8_t> scaled;
  for (const graphics::CellSize cell : kSmall) {
    for (int at = 0; at < 8; ++at) {
      for (const bool vertical : {true, false}) {
        SCOPED_TRACE(testing::Message() << cell.width << "x" << cell.height << " line " << at
                                        << (vertical ? " down" : " across"));
        graphics::Picture picture;
        for (int i = 0; i < 8; ++i) picture.set(vertical ? 8 + at : 8 + i, vertical ? i : at, 1);
        graphics::scaleCells(picture, 1, 2, 1, cell, scaled);
        int lit = 0;
        for (std::uint8_t v : scaled) lit += v;
        EXPECT_GE(lit, vertical ? cell.height : cell.width);
        EXPECT_LT(lit, cell.width * cell.height);
      }
    }
  }
  graphics::Picture noise;
  std::uint32_t state = 99;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      state = state * 1103515245u + 12345u;
      noise.set(x, y, static_cast<std::uint8_t>(state >> 30 & 1));
    }
  }
  graphics::scaleCells(noise, 1, 1, 2, {16, 32}, scaled);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(scaled[static_cast<std::size_t>(y * 32 + x)], noise.at(x / 2, y / 4))
          << x << "," << y;
    }
  }
}

TEST(Tiles, ALimitBelowOneCellIsRefusedWithTheSizes) {
  try {
    graphics::PictureUpdater(graphics::Protocol::kSixel, {12, 24}, {10, 100});
    FAIL() << "a 10-pixel limit for 12-pixel cells was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("10x100"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("12x24"), std::string::npos) << e.what();
  }
  EXPECT_THROW(graphics::PictureUpdater(graphics::Protocol::kSixel, {12, 24}, {1000, 20}),
               std::invalid_argument);
  EXPECT_EQ(
      graphics::PictureUpdater(graphics::Protocol::kSixel, {13, 26}, {1000, 1000}).tileCells(), 76);
  // Kitty images are small tiles anyway; the sixel limit does not apply.
  EXPECT_NO_THROW(graphics::PictureUpdater(graphics::Protocol::kKitty, {12, 24}, {10, 10}));
}

TEST(Base64, KnownVectors) {
  const std::pair<const char*, const char*> kVectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : kVectors) EXPECT_EQ(graphics::base64(plain), coded);
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(unbase64(graphics::base64(all)), all);
}

// Kitty payloads above 4096 bytes go in chunks, which the terminal joins.
TEST(KittyChunks, ALargeImageArrivesWhole) {
  graphics::Picture noise;
  std::uint32_t state = 12345;
  for (int y = 0; y < graphics::Picture::kHeight; ++y) {
    for (int x = 0; x < graphics::Picture::kWidth; ++x) {
      state = state * 1103515245u + 12345u;
      noise.set(x, y, static_cast<std::uint8_t>(state >> 30 & 1));
    }
  }
  std::string out;
  graphics::appendKittyImage(7, graphics::encodePng(noise.row(0), 640, 200), out);
  EXPECT_GT(out.size(), 3 * 4096u);
  EXPECT_NE(out.find("m=1;"), std::string::npos);
  TerminalSim terminal(8, 8);
  terminal.feed(out);
  EXPECT_EQ(terminal.images, 1);
  EXPECT_TRUE(terminal.shows(noise));
}

TEST(KittyImages, RemovedWhenLeavingTheGraphicsMode) {
  graphics::PictureUpdater updater(graphics::Protocol::kKitty, {10, 20});
  std::string out;
  updater.removeImages(out);
  TerminalSim terminal(10, 20);
  terminal.feed(out);
  EXPECT_TRUE(terminal.kitty_deleted_all);
  std::string sixel_out;
  graphics::PictureUpdater(graphics::Protocol::kSixel, {10, 20}).removeImages(sixel_out);
  EXPECT_EQ(sixel_out, "");
}

// libsixel is loaded by the first sixel encoder. Where it is not installed, the encoder cannot
// start and says why in the words the graphics mode's fallback to text shows on standard
// error (naming the library and the package); with it, the dots are one image.
TEST(SixelLibrary, WithoutLibsixelTheEncoderSaysWhy) {
  const std::string missing = "libsixel-not-installed.so.1";
  try {
    graphics::SixelEncoder encoder(missing);
    ADD_FAILURE() << "an encoder without libsixel";
  } catch (const std::runtime_error& e) {
    const std::string why = e.what();
    EXPECT_EQ(why.rfind("libsixel is not installed (" + missing + ": ", 0), 0u) << why;
    EXPECT_NE(why.find("); install libsixel1"), std::string::npos) << why;
  }
  graphics::SixelEncoder encoder;
  std::vector<std::uint8_t> dots(8 * 8);
  for (std::size_t i = 0; i < dots.size(); ++i) dots[i] = (i / 8 + i % 8) % 2;
  std::string out;
  encoder.encode(dots.data(), 8, 8, out);
  const Image image = decodeSixel(out);
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 8);
  EXPECT_EQ(image.pixels, dots);
}

}  // namespace
}  // namespace graphics_test
