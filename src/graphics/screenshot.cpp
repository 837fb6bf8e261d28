#include "graphics/screenshot.h"

#include <memory>
#include <stdexcept>

#include "graphics/pc_font.h"
#include "graphics/picture.h"
#include "graphics/png.h"

namespace graphics {

ScreenshotConsole::ScreenshotConsole(pc::Console& inner, const pc::Screen& screen, std::string path)
    : inner_(inner), screen_(screen), path_(std::move(path)) {}

std::optional<pc::Key> ScreenshotConsole::readKey(int timeout_ms) {
  if (timeout_ms < 0) shoot();
  return inner_.readKey(timeout_ms);
}

void ScreenshotConsole::idle() {
  shoot();
  inner_.idle();
}

void ScreenshotConsole::shoot() {
  if (path_.empty() || shot_generation_ == screen_.generation()) return;
  // Built once a picture is due; 128 KB is too much for the stack of a deep call.
  auto picture = std::make_unique<Picture>();
  capture(screen_, pcFont(), *picture);
  try {
    writePngFile(path_, *picture);
    shot_generation_ = screen_.generation();
    ++written_;
    last_error_.clear();
  } catch (const std::runtime_error& e) {
    last_error_ = e.what();
  }
}

}  // namespace graphics
