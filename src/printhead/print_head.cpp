/*
 * Thins each designed column by the printed column before it, as the head's no-neighbours rule
 * demands.
 */
#include "printhead/print_head.h"

#include <bit>
#include <cstddef>

namespace printhead {

int printColumns(const HeadGeometry& head, std::span<const std::uint32_t> designed,
                 std::span<std::uint32_t> printed) {
  return printColumns(head, designed, printed, 0);
}

int printColumns(const HeadGeometry& head, std::span<const std::uint32_t> designed,
                 std::span<std::uint32_t> printed, std::uint32_t before) {
  int dropped = 0;
  for (std::size_t i = 0; i < designed.size() && i < printed.size(); ++i) {
    const std::uint32_t kept = head.drops_adjacent ? designed[i] & ~before : designed[i];
    dropped += std::popcount(designed[i] ^ kept);
    printed[i] = kept;
    // The kept mask is carried on, not the designed one: a pin set 1,1,1,1 prints 1,0,1,0, two
    // dots dropped.
    before = kept;
  }
  return dropped;
}

}  // namespace printhead
