/*
 * Encodes one greyscale picture with libpng and appends the result to a string. appendPng checks
 * the picture, copies the text options into strings and hands encode a pointer to everything.
 * encode sets up libpng, whose output comes back piece by piece through appendToString. An error
 * inside libpng jumps back into encode, which frees libpng's state and returns false.
 */
#include "formats/png_writer.h"

#include <png.h>

#include <algorithm>

namespace formats {
namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// A null in its place would make libpng use its own stdio flush, which would take the string for a
// FILE.
void noFlush(png_structp) {}

// The callers turn a failure into their own message.
void quietError(png_structp png, png_const_charp) {
  // libpng requires that an error handler never returns to it.
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// libpng's errors return here by longjmp: only plain locals, every object reached by pointer.
bool encode(const PngPicture* p, const PngOptions* o, const std::string* key,
            const std::string* value, std::string* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A jump from quietError comes back here with 1, so both failures share one cleanup.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, appendToString, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p->width), static_cast<png_uint_32>(p->height),
               p->bits, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (o->pixels_per_metre != 0) {
    png_set_pHYs(png, info, o->pixels_per_metre, o->pixels_per_metre, PNG_RESOLUTION_METER);
  }
  png_text text{};
  if (!key->empty()) {
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<char*>(key->c_str());
    text.text = const_cast<char*>(value->c_str());
    text.text_length = value->size();
    png_set_text(png, info, &text, 1);
  }
  if (o->unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (o->compression >= 0) png_set_compression_level(png, std::clamp(o->compression, 0, 9));
  png_write_info(png, info);
  for (int y = 0; y < p->height; ++y) {
    png_write_row(png, p->rows + static_cast<std::size_t>(y) * p->stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool appendPng(const PngPicture& picture, const PngOptions& options, std::string& out) noexcept {
  if (picture.width <= 0 || picture.height <= 0 || (picture.bits != 1 && picture.bits != 8) ||
      picture.rows == nullptr) {
    return false;
  }
  try {
    // The key reaches libpng as a C string, which a string_view need not be. Both copies live in
    // this frame, so a jump within encode skips no destructor.
    const std::string key(options.text_key);
    const std::string value(options.text);
    return encode(&picture, &options, &key, &value, &out);
  } catch (...) {
    return false;
  }
}

}  // namespace formats
