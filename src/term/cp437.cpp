#include "term/cp437.h"

#include <array>

namespace term {
namespace {

// Code 24, the up arrow, is also the panels' Shift mark; the frame shows that one as "+"
// (shiftMarkAscii).
constexpr char kLowAscii[33] = " oo****oooooodd*><|!PS_|^v><L-^v";
// 128-175: letters without their accents and the nearest signs.
constexpr char kHighAscii[49] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";
// 224-255.
constexpr char kTopAscii[33] = "aBGpSsutFOOd8fen=+><()/~o..vn2# ";

}  // namespace

char cp437ToAscii(std::uint8_t code) {
  if (code < 32) return kLowAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  if (code < 176) return kHighAscii[code - 128];
  if (code < 179 || (code >= 219 && code <= 223)) return '#';  // shades and blocks
  if (code < 224) {
    switch (code) {
      case 179:
      case 186:
        return '|';
      case 196:
        return '-';
      case 205:
        return '=';
      default:
        return '+';
    }
  }
  return kTopAscii[code - 224];
}

}  // namespace term
