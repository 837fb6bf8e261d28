/*
 * Passes key reading through to another console and, before a wait that may last, saves the screen
 * as a PNG. Both kinds of wait go through shoot, which compares the screen's generation with the
 * last one saved and does nothing after a first error.
 */
#include "graphics/screenshot.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "graphics/pc_font.h"
#include "graphics/picture.h"
#include "graphics/png.h"

namespace graphics {

ScreenshotConsole::ScreenshotConsole(pc::Console& inner, const pc::Screen& screen, std::string path,
                                     FileWriter writer)
    : inner_(inner), screen_(screen), path_(std::move(path)), writer_(std::move(writer)) {}

std::optional<pc::Key> ScreenshotConsole::readKey(int timeout_ms) {
  if (timeout_ms < 0) shoot();
  return inner_.readKey(timeout_ms);
}

void ScreenshotConsole::idle() {
  shoot();
  inner_.idle();
}

void ScreenshotConsole::shoot() {
  if (path_.empty() || !writer_ || !last_error_.empty()) return;
  // Before the first picture the optional is empty and equals no generation, so that one is always
  // due.
  if (shot_generation_ == screen_.generation()) return;
  // Built once a picture is due; 128 KB is too much for the stack of a deep call.
  auto picture = std::make_unique<Picture>();
  capture(screen_, pcFont(), *picture);
  std::string png;
  try {
    png = encodePng(picture->row(0), Picture::kWidth, Picture::kHeight);
  } catch (const std::runtime_error& e) {
    last_error_ = e.what();
    return;
  }
  const pc::WriteResult result = writer_(path_, png);
  if (result.not_regular) {
    last_error_ = path_ + " is not a regular file; no screenshot was written there";
  } else if (result.error != 0) {
    last_error_ = "cannot write " + path_ + ": " + std::strerror(result.error);
  } else {
    // Recorded only once written, so the generation marks a picture that was really put in place.
    shot_generation_ = screen_.generation();
    ++written_;
  }
}

}  // namespace graphics
