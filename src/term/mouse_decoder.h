#pragma once
// Mouse reports of xterm-compatible terminals as PC mouse events. Pure logic over bytes.
#include <optional>
#include <string_view>

#include "pc/console.h"

namespace term {

// Reads one whole report: the SGR form "ESC [ < b ; x ; y M" (press or drag) or "... m"
// (release), or the X10 form "ESC [ M b x y" with each value offset by 32. Coordinates become
// 0-based terminal cells. Wheel turns, extra buttons and motion without a button held give
// nothing, so that a drawing never changes without a button held.
class MouseDecoder {
 public:
  std::optional<pc::Mouse> decode(std::string_view report);

 private:
  std::optional<pc::Mouse> fromCode(int code, int col, int row, bool release);

  // The X10 form's release names no button: the one pressed last is the one released.
  pc::Mouse::Button held_ = pc::Mouse::kNoButton;
};

}  // namespace term
