#pragma once
// How the PC reads a number from text, the same for a typed reply and a number item of a file.
#include <optional>
#include <string_view>

namespace pc {

struct NumberScan {
  std::optional<double> value;  // nothing when no digit was read
  bool whole = false;           // true when nothing but ignored characters follows the number
};

// The longest number at the start: signs, decimals, exponents (E or D), &H and &O; blanks,
// tabs and line feeds ignored wherever they stand.
NumberScan scanNumber(std::string_view text);
// Rounded, halves away from zero; outside -32768..32767 error 6.
int toInteger16(double v);
// The number at the start as an integer; no number gives 0.
int numberValue(std::string_view text);

}  // namespace pc
