#pragma once
// An editor's printed look, as the print head of its printing mode lays the matrix down.
#include <cstdint>
#include <span>

#include "font/print_head.h"
#include "matrix/print_look.h"

namespace font {

inline void describeLook(matrix::PrintedLook& look, HeadMode mode) {
  look.printBy(
      headGeometry(mode), kHeadUnitsPerInch,
      [](const HeadGeometry& head, std::span<const std::uint32_t> designed,
         std::span<std::uint32_t> printed) { return printColumns(head, designed, printed); });
}

}  // namespace font
