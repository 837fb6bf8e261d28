#pragma once
// Screenshots: the PC screen as a PNG each time the program starts to wait for a key.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/host/safe_write.h"
#include "pc/screen.h"

namespace graphics {

// The environment variable that names the screenshot file.
inline constexpr const char* kScreenshotEnvVariable = "GLYPHCRAFT_SCREENSHOT";

// Puts a whole file in place (the programs give pc::writeFileSafely).
using FileWriter = std::function<pc::WriteResult(const std::string& path, std::string_view bytes)>;

// Wraps the real console. Before each wait for a key (the editing loop's idle(), and every
// readKey without a time limit) it writes the screen to `path` through `writer` when the
// screen changed since the last picture: the graphics mode's 640x200 pixels, or the text drawn
// with the PC font. The blink's timed waits take no pictures. A path that is refused (not a
// regular file) or cannot be written is tried no more: the reason is kept in lastError() for
// the program to say once the terminal is given back, and the program goes on.
class ScreenshotConsole : public pc::Console {
 public:
  ScreenshotConsole(pc::Console& inner, const pc::Screen& screen, std::string path,
                    FileWriter writer);

  std::optional<pc::Key> readKey(int timeout_ms) override;
  void idle() override;
  void show() override { inner_.show(); }
  int interruptFd() const override { return inner_.interruptFd(); }
  void checkInterrupt() override { inner_.checkInterrupt(); }

  const std::string& lastError() const { return last_error_; }
  int picturesWritten() const { return written_; }

 private:
  void shoot();

  pc::Console& inner_;
  const pc::Screen& screen_;
  std::string path_;
  FileWriter writer_;
  std::optional<std::uint64_t> shot_generation_;
  std::string last_error_;
  int written_ = 0;
};

}  // namespace graphics
