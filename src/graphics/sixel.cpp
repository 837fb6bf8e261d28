/*
 * Encodes black and white pixels through libsixel, which hands its output to a callback in pieces.
 * The output and dither objects are set up once and reused by each encode, which points sink_ at
 * the caller's string for the length of the call.
 */
#include "graphics/sixel.h"

#include <sixel.h>

#include <stdexcept>

namespace graphics {
namespace {

int appendSixel(char* data, int size, void* priv) {
  auto** sink = static_cast<std::string**>(priv);
  (*sink)->append(data, static_cast<std::size_t>(size));
  return size;
}

}  // namespace

SixelEncoder::SixelEncoder() {
  // The callback gets the address of sink_, not its value, so it follows each change; the encoder
  // must therefore stay where it was built.
  if (SIXEL_FAILED(sixel_output_new(&output_, appendSixel, &sink_, nullptr))) {
    throw std::runtime_error("cannot start the sixel encoder");
  }
  if (SIXEL_FAILED(sixel_dither_new(&dither_, 2, nullptr))) {
    // The destructor does not run when a constructor throws.
    sixel_output_unref(output_);
    throw std::runtime_error("cannot start the sixel encoder");
  }
  static unsigned char palette[] = {0, 0, 0, 255, 255, 255};
  sixel_dither_set_palette(dither_, palette);
  sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
  // 7-bit escapes: terminals in a UTF-8 locale would take C1 bytes as text.
  sixel_output_set_8bit_availability(output_, 0);
}

SixelEncoder::~SixelEncoder() {
  sixel_dither_unref(dither_);
  sixel_output_unref(output_);
}

void SixelEncoder::encode(const std::uint8_t* pixels, int width, int height, std::string& out) {
  sink_ = &out;
  // libsixel reads the pixels only, despite the non-const parameter.
  const SIXELSTATUS status =
      sixel_encode(const_cast<unsigned char*>(pixels), width, height, 8, dither_, output_);
  sink_ = nullptr;
  if (SIXEL_FAILED(status)) throw std::runtime_error("cannot encode the sixel image");
}

}  // namespace graphics
