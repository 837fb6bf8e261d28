// Screenshots: the PNG written before each wait for a key, decoded, equals the screen.
#include "graphics/screenshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "graphics_fixture.h"
#include "normal/normal_editor.h"
#include "terminal_sim.h"

namespace graphics_test {
namespace {

namespace fs = std::filesystem;

// The files a writer was given, kept in memory; `answer` is what every write reports.
struct Written {
  std::string path;
  std::string bytes;
  int writes = 0;
  pc::WriteResult answer;
};

class Screenshots : public ::testing::Test {
 protected:
  graphics::FileWriter writer() {
    return [this](const std::string& path, std::string_view bytes) {
      ++written_.writes;
      if (written_.answer.ok()) {
        written_.path = path;
        written_.bytes = std::string(bytes);
      }
      return written_.answer;
    };
  }
  DecodedPng readShot() {
    EXPECT_EQ(written_.path, path());
    return decodePng(written_.bytes);
  }
  // Runs the normal editor through the screenshot console until the keys run out.
  void runNormal(graphics::ScreenshotConsole& console) {
    pc::Machine machine{pc_.screen, console, pc_.printer, pc_.files};
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { normal::runEditor(machine); }));
  }
  std::string path() const { return "shots/shot.png"; }
  static graphics::Picture asPicture(const Image& image) {
    graphics::Picture p;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        p.set(x, y, image.pixels[static_cast<std::size_t>(y * image.width + x)]);
      }
    }
    return p;
  }

  Written written_;
  FontPc pc_;
};

TEST_F(Screenshots, GraphicsModeIsTheExactPicture) {
  graphics::ScreenshotConsole console(pc_.console, pc_.screen, path(), writer());
  pc_.line("Y").line("N").key(pc::keys::kInsert).key(pc::keys::kRight);
  runNormal(console);
  const DecodedPng shot = readShot();
  ASSERT_EQ(shot.image.width, 640);
  ASSERT_EQ(shot.image.height, 200);
  EXPECT_EQ(shot.bit_depth, 1);
  EXPECT_EQ(shot.colour_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(differences(asPicture(shot.image), pictureOf(pc_.screen)), "");
  // Lit is white: the solid dot of the first cell.
  EXPECT_EQ(asPicture(shot.image).at(400, 40), 1);
  EXPECT_EQ(asPicture(shot.image).at(0, 199), 0);
}

TEST_F(Screenshots, TextModeIsTheTextInThePcFont) {
  graphics::ScreenshotConsole console(pc_.console, pc_.screen, path(), writer());
  pc_.line("N").line("N").key(pc::keys::kInsert);
  runNormal(console);
  const graphics::Picture shot = asPicture(readShot().image);
  ASSERT_FALSE(pc_.screen.graphicsMode());
  // Row 3 starts with "F1=": its glyphs, pixel for pixel; the set cell at row 5, column 49.
  Model model;
  model.text(pc_.screen);
  EXPECT_EQ(differences(shot, model.picture), "");
  const auto& f = graphics::pcFont()['F'];
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      EXPECT_EQ(shot.at(dx, 16 + dy), (f[dy] >> (7 - dx)) & 1) << dx << "," << dy;
    }
  }
  EXPECT_EQ(pc_.screen.charAt(5, 49), '*');
}

TEST_F(Screenshots, OnlyBeforeUntimedWaitsAndOnlyWhenTheScreenChanged) {
  graphics::ScreenshotConsole console(pc_.console, pc_.screen, path(), writer());
  pc_.console.keys = {pc::Key::ordinary('a'), pc::Key::ordinary('b'), pc::Key::ordinary('c')};
  console.idle();
  EXPECT_EQ(console.picturesWritten(), 1);
  console.readKey(-1);  // nothing changed since
  EXPECT_EQ(console.picturesWritten(), 1);
  pc_.screen.writeChar('X');
  console.readKey(150);  // a blink phase: no picture
  EXPECT_EQ(console.picturesWritten(), 1);
  console.readKey(-1);
  EXPECT_EQ(console.picturesWritten(), 2);
  EXPECT_EQ(pc_.console.idle_count, 1);  // passed on
  EXPECT_EQ(written_.writes, 2);
}

// A target that is refused or cannot be written: said once, tried no more, the program goes on.
TEST_F(Screenshots, AFailedWriteIsKeptAndNotTriedAgain) {
  struct Case {
    pc::WriteResult answer;
    const char* reason;
  };
  const Case cases[] = {
      {{0, true}, "shots/shot.png is not a regular file"},
      {{ENOENT, false}, "cannot write shots/shot.png: No such file or directory"},
      {{EACCES, false}, "cannot write shots/shot.png: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    written_ = Written{};
    written_.answer = c.answer;
    graphics::ScreenshotConsole console(pc_.console, pc_.screen, path(), writer());
    console.idle();
    EXPECT_NE(console.lastError().find(c.reason), std::string::npos) << console.lastError();
    pc_.screen.writeChar('Y');
    console.idle();
    EXPECT_EQ(written_.writes, 1);
    EXPECT_EQ(console.picturesWritten(), 0);
  }
  EXPECT_EQ(pc_.console.idle_count, 6);
}

TEST_F(Screenshots, NoPathNoPictures) {
  graphics::ScreenshotConsole console(pc_.console, pc_.screen, "", writer());
  console.idle();
  EXPECT_EQ(console.picturesWritten(), 0);
  EXPECT_EQ(written_.writes, 0);
  EXPECT_EQ(console.lastError(), "");
}

}  // namespace
}  // namespace graphics_test
