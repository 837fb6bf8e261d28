#pragma once
// Screenshots: the PC screen as a PNG each time the program starts to wait for a key.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/console.h"
#include "pc/screen.h"

namespace graphics {

// The environment variable that names the screenshot file.
inline constexpr const char* kScreenshotEnvVariable = "GLYPHCRAFT_SCREENSHOT";

// Wraps the real console. Before each wait for a key (the editing loop's idle(), and every
// readKey without a time limit) it writes the screen to `path` when the screen changed
// since the last picture: the graphics mode's 640x200 pixels, or the text drawn with the
// PC font. The blink's timed waits take no pictures. A failed write is kept in lastError()
// and the program goes on.
class ScreenshotConsole : public pc::Console {
 public:
  ScreenshotConsole(pc::Console& inner, const pc::Screen& screen, std::string path);

  std::optional<pc::Key> readKey(int timeout_ms) override;
  void idle() override;

  const std::string& lastError() const { return last_error_; }
  int picturesWritten() const { return written_; }

 private:
  void shoot();

  pc::Console& inner_;
  const pc::Screen& screen_;
  std::string path_;
  std::optional<std::uint64_t> shot_generation_;
  std::string last_error_;
  int written_ = 0;
};

}  // namespace graphics
