#pragma once
// The terminal's answers to the program's questions, as the input decoder tells them apart
// from keys: device attributes, a mode's state, the graphics attributes, window reports and
// kitty's graphics answer. Pure functions over the bytes of one sequence.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace term {

struct Reply {
  enum class Kind : std::uint8_t {
    kDeviceAttributes,  // CSI ? class ; feature ... c
    kMode,              // a mode's state, CSI ? mode ; state $ y
    kGraphics,          // a graphics attribute, CSI ? item ; status ; value ... S
    kWindow,            // CSI what ; height ; width t (4: window pixels, 6: cell pixels)
    kKittyGraphics,     // APC G keys ; message ST: the image id (i=) as the one number
  };
  static constexpr std::size_t kMaxNumbers = 16;

  Kind kind = Kind::kDeviceAttributes;
  std::uint8_t count = 0;  // numbers past kMaxNumbers are not kept
  std::array<int, kMaxNumbers> values{};
  bool ok = false;  // kitty: the message is OK

  std::span<const int> numbers() const { return {values.data(), count}; }
  bool operator==(const Reply&) const = default;
};

// The reply a whole control sequence ("\033[?62;4c") is; nothing for a key or an answer to a
// question the program never asks.
std::optional<Reply> sequenceReply(std::string_view sequence);

// The reply an application program command's body is (what stands between "\033_" and its
// terminator, "Gi=31;OK"); nothing for any other.
std::optional<Reply> commandReply(std::string_view body);

}  // namespace term
