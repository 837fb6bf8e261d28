#include "term/mouse_decoder.h"

#include <cstdint>
#include <limits>

namespace term {
namespace {

constexpr int kMotion = 32;
constexpr int kWheel = 64;
constexpr int kExtraButtons = 128;
constexpr int kX10Offset = 32;

// Reads a decimal number from the front of `text`; nothing when there is no digit or it is
// too big for a cell coordinate.
std::optional<int> takeNumber(std::string_view& text) {
  int value = 0;
  std::size_t used = 0;
  while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
    value = value * 10 + (text[used] - '0');
    if (value > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
    ++used;
  }
  if (used == 0) return std::nullopt;
  text.remove_prefix(used);
  return value;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<pc::Mouse> MouseDecoder::fromCode(int code, int col, int row, bool release) {
  if (code < 0 || col < 0 || row < 0) return std::nullopt;
  if ((code & (kWheel | kExtraButtons)) != 0) return std::nullopt;
  const int low = code & 3;
  pc::Mouse m;
  m.col = static_cast<std::int16_t>(col);
  m.row = static_cast<std::int16_t>(row);
  static constexpr pc::Mouse::Button kButtons[3] = {pc::Mouse::kLeft, pc::Mouse::kMiddle,
                                                    pc::Mouse::kRight};
  if (release || low == 3) {
    if ((code & kMotion) != 0) return std::nullopt;  // motion with no button held
    m.action = pc::Mouse::kRelease;
    // The SGR form names the button released; the X10 form says only "released".
    m.button = low == 3 ? held_ : kButtons[low];
    held_ = pc::Mouse::kNoButton;
    return m;
  }
  m.button = kButtons[low];
  m.action = (code & kMotion) != 0 ? pc::Mouse::kDrag : pc::Mouse::kPress;
  held_ = m.button;
  return m;
}

std::optional<pc::Mouse> MouseDecoder::decode(std::string_view report) {
  if (!takeChar(report, '\033') || !takeChar(report, '[')) return std::nullopt;
  if (takeChar(report, '<')) {
    const auto code = takeNumber(report);
    if (!code || !takeChar(report, ';')) return std::nullopt;
    const auto x = takeNumber(report);
    if (!x || !takeChar(report, ';')) return std::nullopt;
    const auto y = takeNumber(report);
    if (!y || report.size() != 1 || (report[0] != 'M' && report[0] != 'm')) return std::nullopt;
    return fromCode(*code, *x - 1, *y - 1, report[0] == 'm');
  }
  if (!takeChar(report, 'M') || report.size() != 3) return std::nullopt;
  const auto value = [&](std::size_t i) {
    return static_cast<std::uint8_t>(report[i]) - kX10Offset;
  };
  // A coordinate past what one byte can carry comes as 0: no cell.
  return fromCode(value(0), value(1) - 1, value(2) - 1, false);
}

}  // namespace term
