#include "printhead/print_head.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace printhead {
namespace {

TEST(PrintHead, PitchesAndProportions) {
  struct Case {
    HeadMode mode;
    double aspect;
    int row_15_units;
  };
  // Row 15 of the two-pass matrix is the second pass's eighth pin: 7/72 + 1/216 inch.
  const Case cases[] = {
      {HeadMode::kFxDownload, 120.0 / 72, 15 * 30},
      {HeadMode::kTwoPass, 240.0 / 144, 7 * 30 + 10},
      {HeadMode::kSideways, 120.0 / 72, 15 * 30},
      {HeadMode::kLqDraft, 120.0 / 180, 15 * 12},
      {HeadMode::kLqLetter, 360.0 / 180, 15 * 12},
      {HeadMode::kLqProportional, 2.0, 15 * 12},
      {HeadMode::kProprinterDownload, 120.0 / 72, 15 * 30},
  };
  for (const Case& c : cases) {
    const HeadGeometry head = headGeometry(c.mode);
    EXPECT_DOUBLE_EQ(head.aspect(), c.aspect) << static_cast<int>(c.mode);
    EXPECT_EQ(head.rowUnits(15), c.row_15_units) << static_cast<int>(c.mode);
  }
}

TEST(PrintHead, ARunOfDotsPrintsEveryOtherOneWhereThePinCannotFireTwiceInARow) {
  struct Case {
    HeadMode mode;
    std::vector<std::uint32_t> designed;
    std::vector<std::uint32_t> printed;
    int dropped;
  };
  const Case cases[] = {
      // A solid bar of five in row 0: dots 1, 3 and 5 print.
      {HeadMode::kFxDownload, {1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}, 2},
      // Each row on its own: row 1 starts where row 0 stops.
      {HeadMode::kLqLetter, {0b01, 0b11, 0b10}, {0b01, 0b10, 0}, 2},
      // A gap lets the pin fire again.
      {HeadMode::kTwoPass, {1, 0, 1, 1}, {1, 0, 1, 0}, 1},
      // Double density prints what it is given.
      {HeadMode::kSideways, {1, 1, 1}, {1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> printed(c.designed.size(), 0xFFFF);
    EXPECT_EQ(printColumns(headGeometry(c.mode), c.designed, printed), c.dropped);
    EXPECT_EQ(printed, c.printed);
  }
}

TEST(PrintHead, TheRuleRunsOnFromTheColumnPrintedBefore) {
  struct Case {
    HeadMode mode;
    std::uint32_t before;
    std::vector<std::uint32_t> designed;
    std::vector<std::uint32_t> printed;
    int dropped;
  };
  const Case cases[] = {
      // The pin that fired just before cannot fire in the first column; the next one can.
      {HeadMode::kFxDownload, 0b01, {0b11, 0b11}, {0b10, 0b01}, 2},
      // A rested head prints the first column whole.
      {HeadMode::kLqDraft, 0, {0b11, 0b11}, {0b11, 0}, 2},
      // Where the head may fire twice running, what came before changes nothing.
      {HeadMode::kSideways, 0b11, {0b11}, {0b11}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> printed(c.designed.size(), 0xFFFF);
    EXPECT_EQ(printColumns(headGeometry(c.mode), c.designed, printed, c.before), c.dropped);
    EXPECT_EQ(printed, c.printed);
  }
}

}  // namespace
}  // namespace printhead
