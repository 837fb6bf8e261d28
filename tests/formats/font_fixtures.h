/*
 * Lets a test state glyphs and expected bitmaps in one notation: glyph() builds a glyph from rows
 * of text and picture() turns a bitmap back into such rows, so a failed comparison prints as two
 * drawings. TempDir owns a new folder for its lifetime, and its file() gives paths in the form
 * readFile() and writeFile() take. Both of these open in binary mode, so font bytes pass
 * unchanged.
 */
#pragma once
// Small fonts and files for the format tests, and a temporary folder of the test's own.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "formats/glyph_set.h"

namespace fixtures {

// A glyph from rows of '#' (on) and '.' (off), top row first.
inline formats::Glyph glyph(int code, std::initializer_list<std::string_view> rows, int x_offset,
                            int y_offset, int advance) {
  formats::Glyph g;
  g.code = code;
  // The first row alone gives the width: {"#.#", ".#."} makes a 3 by 2 bitmap, and no rows make
  // one of 0 by 0.
  const int width = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
  g.bitmap = formats::Bitmap(width, static_cast<int>(rows.size()));
  int y = 0;
  for (std::string_view r : rows) {
    for (int x = 0; x < static_cast<int>(r.size()); ++x) {
      if (r[static_cast<std::size_t>(x)] == '#') g.bitmap.set(x, y);
    }
    ++y;
  }
  g.x_offset = x_offset;
  g.y_offset = y_offset;
  g.advance = advance;
  return g;
}

// The bitmap as rows of '#' and '.', for readable failures.
inline std::string picture(const formats::Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) out += b.dot(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gc-formats-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X's in place, so path_ is taken only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy's destructor would remove the folder the other object still uses.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
