#pragma once
// The define-character command that the Epson FX and LQ-1500 share: ESC "&" 0, the first and
// the last code of the characters defined (one code here, so twice the same), then each
// printer's own fields and column bytes.
#include <array>
#include <cstdint>
#include <string_view>

namespace font::define {

inline constexpr std::array<std::uint8_t, 3> kStart = {27, 38, 0};
inline constexpr std::string_view kStartBytes{"\x1b&\x00", 3};
inline constexpr int kCode = 3;
inline constexpr int kCodeAgain = 4;
static_assert(kStart.size() == kCode && kStartBytes.size() == kCode);

}  // namespace font::define
