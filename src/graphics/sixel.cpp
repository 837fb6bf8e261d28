/*
 * Turns pixel bytes of 0 and 1 into sixel data with libsixel, called through a table of functions
 * loaded at run time. The constructor sets up one output object and one two-colour dither, which
 * every encode call reuses. During a call, libsixel hands its data to a callback that appends it
 * to the string sink_ points to, so an encoder can serve only one encode at a time.
 */
#include "graphics/sixel.h"

#include <sixel.h>

#include <stdexcept>

#include "pc/host/shared_library.h"

namespace graphics {

// The functions of libsixel the encoder uses, by their own names.
// clang-format off
#define GLYPHCRAFT_SIXEL_FUNCTIONS(X) \
  X(sixel_dither_new) \
  X(sixel_dither_set_palette) \
  X(sixel_dither_set_pixelformat) \
  X(sixel_dither_unref) \
  X(sixel_encode) \
  X(sixel_output_new) \
  X(sixel_output_set_8bit_availability) \
  X(sixel_output_unref)
// clang-format on

struct SixelLibrary {
  GLYPHCRAFT_LIBRARY_TABLE(GLYPHCRAFT_SIXEL_FUNCTIONS)
};

namespace {

// `priv` is the address of sink_, not of a string, so the output object made once can write to a
// different string in each encode.
int appendSixel(char* data, int size, void* priv) {
  auto** sink = static_cast<std::string**>(priv);
  (*sink)->append(data, static_cast<std::size_t>(size));
  return size;
}

const SixelLibrary& loadSixel(const std::string& soname) {
  std::string why;
  const SixelLibrary* lib = pc::sharedLibrary<SixelLibrary>(soname, &why);
  if (lib == nullptr) throw std::runtime_error(pc::notInstalled("libsixel", why, "libsixel1"));
  return *lib;
}

}  // namespace

SixelEncoder::SixelEncoder(const std::string& soname) : lib_(&loadSixel(soname)) {
  if (SIXEL_FAILED(lib_->sixel_output_new(&output_, appendSixel, &sink_, nullptr))) {
    throw std::runtime_error("cannot start the sixel encoder");
  }
  if (SIXEL_FAILED(lib_->sixel_dither_new(&dither_, 2, nullptr))) {
    // The destructor does not run when the constructor throws, so the output is released here.
    lib_->sixel_output_unref(output_);
    throw std::runtime_error("cannot start the sixel encoder");
  }
  // Two RGB triples, indexed by pixel value: 0 picks black, 1 picks white.
  static unsigned char palette[] = {0, 0, 0, 255, 255, 255};
  lib_->sixel_dither_set_palette(dither_, palette);
  lib_->sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
  // 7-bit escapes: terminals in a UTF-8 locale would take C1 bytes as text.
  lib_->sixel_output_set_8bit_availability(output_, 0);
}

SixelEncoder::~SixelEncoder() {
  lib_->sixel_dither_unref(dither_);
  lib_->sixel_output_unref(output_);
}

void SixelEncoder::encode(const std::uint8_t* pixels, int width, int height, std::string& out) {
  sink_ = &out;
  // libsixel reads the pixels only, despite the non-const parameter.
  const SIXELSTATUS status =
      lib_->sixel_encode(const_cast<unsigned char*>(pixels), width, height, 8, dither_, output_);
  // Cleared before the status check, so that a throw leaves no pointer to the caller's string
  // behind; `out` may then hold part of an image.
  sink_ = nullptr;
  if (SIXEL_FAILED(status)) throw std::runtime_error("cannot encode the sixel image");
}

}  // namespace graphics
