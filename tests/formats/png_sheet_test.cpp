/*
 * Checks that a font drawn as a PNG sheet can be read back, also after another program has changed
 * or saved the picture. repainted() plays that program: it decodes a sheet with libpng, lets a
 * callback change the pixels and encodes the result with the text chunks carried over. The tests
 * then read the sheet with readPngSheet() and compare the glyphs, or expect an exception for
 * pictures that are no sheet.
 */
#include "formats/png_sheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <vector>

#include "font_fixtures.h"
#include "formats/format_error.h"

namespace {

TEST(PngSheet, ReadsBackTheGlyphsItWasWrittenFrom) {
  formats::GlyphSet set;
  set.name = "sheet test";
  set.ascent = 5;
  set.descent = 2;
  // The codes are out of order, one glyph has no dots and one has blank margins, so the order, the
  // empty box and the margins must all survive although the dots alone do not show them.
  set.glyphs = {fixtures::glyph(255, {"#..#", ".##.", "#..#"}, 1, -2, 6),
                fixtures::glyph(0, {"##"}, -1, 4, 3), fixtures::glyph(32, {}, 0, 0, 4),
                fixtures::glyph(65, {"......", "..#...", "......"}, 0, 0, 6)};
  const std::string png = formats::writePngSheet(set);
  ASSERT_TRUE(formats::looksLikePng(png));
  const formats::GlyphSet back = formats::readPngSheet(png);
  EXPECT_EQ(back.name, "sheet test");
  EXPECT_EQ(back.ascent, 5);
  EXPECT_EQ(back.descent, 2);
  ASSERT_EQ(back.glyphs.size(), set.glyphs.size());
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    SCOPED_TRACE(i);
    const formats::Glyph& a = set.glyphs[i];
    const formats::Glyph& b = back.glyphs[i];
    EXPECT_EQ(b.code, a.code);
    EXPECT_EQ(b.advance, a.advance);
    EXPECT_EQ(b.x_offset, a.x_offset);
    EXPECT_EQ(b.y_offset, a.y_offset);
    EXPECT_EQ(fixtures::picture(b.bitmap), fixtures::picture(a.bitmap));
  }
}

// libpng's write callback: the io pointer is the string given to png_set_write_fn, and each call
// adds to its end.
void appendTo(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// libpng expects exactly n bytes from a read callback. png_error does not return, so the copy runs
// only when that many are left; the view then moves on past them.
void readFrom(png_structp png, png_bytep data, png_size_t n) {
  auto* in = static_cast<std::string_view*>(png_get_io_ptr(png));
  if (n > in->size()) png_error(png, "short");
  std::memcpy(data, in->data(), n);
  in->remove_prefix(n);
}

// The sheet as a picture editor that keeps text chunks would save it after `edit` (given the
// rows of 8-bit grey pixels).
std::string repainted(const std::string& sheet, const std::function<void(png_bytepp)>& edit,
                      int interlace = PNG_INTERLACE_NONE) {
  std::string_view in(sheet);
  png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(r);
  std::string out;
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop winfo = png_create_info_struct(w);
  // libpng reports an error by jumping back to the setjmp of the struct it arose in, so both the
  // reader and the writer need one before their first call that can fail.
  if (setjmp(png_jmpbuf(r)) || setjmp(png_jmpbuf(w))) {
    ADD_FAILURE() << "libpng failed";
    return out;
  }
  png_set_read_fn(r, &in, readFrom);
  png_read_png(r, info, PNG_TRANSFORM_IDENTITY, nullptr);
  // The rows belong to the read struct, as do the texts fetched below, so it has to live until the
  // new picture is written.
  png_bytepp rows = png_get_rows(r, info);
  edit(rows);
  png_set_write_fn(w, &out, appendTo, nullptr);
  // The rows are handed on unconverted, so this header must describe them as they were read: 8-bit
  // grey, one byte a pixel.
  png_set_IHDR(w, winfo, png_get_image_width(r, info), png_get_image_height(r, info), 8,
               PNG_COLOR_TYPE_GRAY, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(r, info, &texts, &count);
  png_set_text(w, winfo, texts, count);
  png_set_rows(w, winfo, rows);
  png_write_png(w, winfo, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&w, &winfo);
  png_destroy_read_struct(&r, &info, nullptr);
  return out;
}

TEST(PngSheet, DotsDrawnInAPictureEditorBecomePartOfTheFont) {
  formats::GlyphSet set;
  set.ascent = 3;
  set.descent = 1;
  set.glyphs = {fixtures::glyph(17, {"#."}, 1, 1, 4)};
  // The cell is 4 by 4 with the baseline above its bottom row; cell n's pixel (x, y) is at
  // 1 + 5 * (n % 16) + x, 1 + 5 * (n / 16) + y.
  const std::string sheet = repainted(formats::writePngSheet(set), [](png_bytepp rows) {
    // Rows are indexed y first, and 0 is black, a dot. Code 17 is in column 1 and row 1 of the
    // sheet, so this is pixel (9, 9), the bottom right corner of its cell.
    rows[1 + 5 * 1 + 3][1 + 5 * 1 + 3] = 0;  // code 17: right below its box
    rows[1 + 5 * 4 + 0][1 + 5 * 2 + 1] = 0;  // code 66, absent: two dots
    rows[1 + 5 * 4 + 1][1 + 5 * 2 + 2] = 0;
  });
  const formats::GlyphSet back = formats::readPngSheet(sheet);
  ASSERT_EQ(back.glyphs.size(), 2u);
  const formats::Glyph& grown = back.glyphs[0];
  EXPECT_EQ(grown.code, 17);
  EXPECT_EQ(grown.advance, 4);
  EXPECT_EQ(grown.x_offset, 1);
  // The old dot was at column 1, row 1 of the cell and the new one is at column 3, row 3. The box
  // grows to 3 by 3 to hold both, and its bottom edge is now one below the baseline.
  EXPECT_EQ(grown.y_offset, -1);
  EXPECT_EQ(fixtures::picture(grown.bitmap), "#..\n...\n..#\n");
  const formats::Glyph& drawn = back.glyphs[1];
  EXPECT_EQ(drawn.code, 66);
  // The font had no glyph 66, so its box is just what the two dots span, 2 by 2, and its advance
  // equals the cell's width.
  EXPECT_EQ(drawn.advance, 4);
  EXPECT_EQ(drawn.x_offset, 1);
  EXPECT_EQ(drawn.y_offset, 1);
  EXPECT_EQ(fixtures::picture(drawn.bitmap), "#.\n.#\n");
}

TEST(PngSheet, AnInterlacedSheetReadsAsTheSameFont) {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  // Steps of 5 reach all 16 columns of the sheet, and the changing offsets shift the dots within
  // their cells, so they fall on different pixels of the interlacing pattern.
  for (int code = 0; code < 256; code += 5) {
    set.glyphs.push_back(
        fixtures::glyph(code, {"#..#.", ".##..", "#...#"}, code % 3, -(code % 2), 6));
  }
  const std::string plain = formats::writePngSheet(set);
  const std::string interlaced = repainted(
      plain, [](png_bytepp) {}, PNG_INTERLACE_ADAM7);
  // Guards against comparing the sheet with itself. Adam7 stores the picture in seven passes,
  // which a reader has to put together before it looks for dots.
  ASSERT_NE(interlaced, plain);
  const formats::GlyphSet a = formats::readPngSheet(plain);
  const formats::GlyphSet b = formats::readPngSheet(interlaced);
  ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    EXPECT_EQ(fixtures::picture(b.glyphs[i].bitmap), fixtures::picture(a.glyphs[i].bitmap)) << i;
    EXPECT_EQ(b.glyphs[i].x_offset, a.glyphs[i].x_offset);
  }
}

TEST(PngSheet, OtherPicturesAreRefused) {
  formats::GlyphSet set;
  set.glyphs = {fixtures::glyph(65, {"#"}, 0, 0, 1)};
  const std::string png = formats::writePngSheet(set);
  // The same picture without its text: the key's bytes no longer match the chunk's check sum.
  std::string untold = png;
  const std::size_t key = untold.find("glyphcraft-font");
  ASSERT_NE(key, std::string::npos);
  // Changing one letter keeps the chunk's length, so the chunks after it are still found. By
  // default libpng drops a text chunk with a wrong check sum and goes on, which leaves a picture
  // that decodes but says nothing of a font.
  untold[key] = 'G';
  // The three fail at different points: no PNG signature, data that ends halfway, and a whole
  // picture without the font's text.
  const std::string cases[] = {"not a png", png.substr(0, png.size() / 2), untold};
  for (const std::string& c : cases) {
    EXPECT_THROW(formats::readPngSheet(c), formats::FormatError);
  }
}

}  // namespace
