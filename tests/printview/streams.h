#pragma once
// Printer streams laid out byte for byte as the editors send them, built from small pieces.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace printview::test {

using Bytes = std::vector<std::uint8_t>;
using NineColumns = std::array<std::uint8_t, 11>;

inline constexpr std::uint8_t ESC = 27;
inline constexpr std::uint8_t CR = 13;
inline constexpr std::uint8_t LF = 10;

// Appends by growing the vector first and then filling it: GCC 12's -O3 sees a read from an
// empty buffer in push_back and insert on a vector that may still be empty (a false
// stringop-overread), and a Release build must stay clean.
inline void append(Bytes& b, const std::uint8_t* from, std::size_t n) {
  if (n == 0) return;
  const std::size_t at = b.size();
  b.resize(at + n);
  std::memcpy(b.data() + at, from, n);
}
inline Bytes& operator<<(Bytes& b, std::initializer_list<int> values) {
  const std::size_t at = b.size();
  b.resize(at + values.size());
  std::size_t i = at;
  for (int v : values) b[i++] = static_cast<std::uint8_t>(v);
  return b;
}
inline Bytes& operator<<(Bytes& b, const Bytes& more) {
  append(b, more.data(), more.size());
  return b;
}
inline Bytes& operator<<(Bytes& b, std::string_view text) {
  append(b, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return b;
}
template <std::size_t N>
Bytes& operator<<(Bytes& b, const std::array<std::uint8_t, N>& columns) {
  append(b, columns.data(), N);
  return b;
}

// The same on a temporary, so a stream can be written as one expression.
template <class T>
Bytes operator<<(Bytes&& b, const T& more) {
  b << more;
  return std::move(b);
}

// The editors' printer text channel: every 13 is followed by a 10.
inline Bytes textChannel(const Bytes& raw) {
  Bytes out;
  for (std::uint8_t v : raw) {
    out.push_back(v);
    if (v == CR) out.push_back(LF);
  }
  return out;
}

// FX define command for one code: ESC & 0 n n, attribute, 11 column bytes.
inline Bytes fxDefine(int code, int attribute, const NineColumns& columns) {
  Bytes b;
  b << std::initializer_list<int>{ESC, '&', 0, code, code, attribute} << columns;
  return b;
}

// Proprinter download of one code: ESC = 15 0 20 code attribute 0, 11 column bytes.
inline Bytes proprinterDownload(int code, int attribute, const NineColumns& columns) {
  Bytes b;
  b << std::initializer_list<int>{ESC, '=', 15, 0, 20, code, attribute, 0} << columns;
  return b;
}

// ESC L / ESC Z / ... with its count and the column bytes.
inline Bytes bitImage(char letter, const Bytes& columns) {
  Bytes b;
  b << std::initializer_list<int>{ESC, letter, static_cast<int>(columns.size() % 256),
                                  static_cast<int>(columns.size() / 256)}
    << columns;
  return b;
}

// The two-pass editor's separator between the passes of one line.
inline Bytes passSeparator() {
  return Bytes{ESC, '3', 0, CR, ESC, '3', 1, LF, 0, 0, 0};
}

// A 16-row by 24-column two-pass character: dots[row] bit (23 - column).
using TwoPassMatrix = std::array<std::uint32_t, 16>;

inline bool twoPassDot(const TwoPassMatrix& m, int row, int column) {
  return (m[static_cast<std::size_t>(row)] >> (23 - column)) & 1;
}

// Pass 0: even rows; pass 1: odd rows; row 2k (or 2k+1) in bit 7 - k.
inline Bytes twoPassColumns(const TwoPassMatrix& m, int pass) {
  Bytes b;
  for (int col = 0; col < 24; ++col) {
    int byte = 0;
    for (int k = 0; k < 8; ++k) {
      if (twoPassDot(m, 2 * k + pass, col)) byte |= 1 << (7 - k);
    }
    b.push_back(static_cast<std::uint8_t>(byte));
  }
  return b;
}

// Print Current Char On Printer of the two-pass editor.
inline Bytes twoPassPrintCurrent(const TwoPassMatrix& m) {
  Bytes b = textChannel(Bytes{ESC, '3', 8, LF, ESC, 3, 0});
  for (int pass = 0; pass < 2; ++pass) {
    b << textChannel(bitImage('Z', twoPassColumns(m, pass))) << passSeparator();
  }
  b << textChannel(Bytes{CR});
  return b;
}

// Print Font of the two-pass editor: four bands of 64 codes, 12,394 bytes.
inline Bytes twoPassPrintFont(const std::array<TwoPassMatrix, 256>& font) {
  Bytes b;
  for (int band = 0; band < 4; ++band) {
    for (int pass = 0; pass < 2; ++pass) {
      Bytes columns;
      for (int code = 64 * band; code < 64 * band + 64; ++code) {
        columns << twoPassColumns(font[static_cast<std::size_t>(code)], pass);
      }
      b << bitImage('Z', columns);
      if (pass == 0) b << passSeparator();
    }
    b << Bytes{CR, LF, ESC, '3', 36, CR, LF};
  }
  b << Bytes{CR, LF};
  return b;
}

// LQ define command for one code: ESC & 0 n n, left, width, right, 3 bytes a column.
inline Bytes lqDefine(int code, int left, int right, const Bytes& triplets) {
  Bytes b;
  b << std::initializer_list<int>{ESC,
                                  '&',
                                  0,
                                  code,
                                  code,
                                  left,
                                  static_cast<int>(triplets.size() / 3),
                                  right}
    << triplets;
  return b;
}

// Names parameterised cases after their "name" field.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// Shows a case by its name in test output and test lists.
template <class Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace printview::test
