#pragma once
// How the print head lays a character's dots on paper: the pitch of its columns and pins in
// each way the editors print, and the rule of the fast modes that a pin cannot fire in two
// neighbouring columns. printview draws the paper by the same numbers, so that the editors'
// printed look, the fitting of imported fonts and printview's pictures agree.
#include <cstdint>
#include <span>

namespace printhead {

// The finest unit that holds every pitch as a whole number: 1/120, 1/240 and 1/360 inch
// across; 1/72, 1/144, 1/180 and 1/216 inch down.
inline constexpr int kHeadUnitsPerInch = 2160;

enum class HeadMode {
  kFxDownload,          // nine-pin draft download characters, 1/120 inch columns
  kProprinterDownload,  // the Proprinter's draft download characters, likewise
  kTwoPass,             // quadruple-density images in two passes 1/216 inch apart
  kSideways,            // double-density images (ESC L), 1/120 inch columns
  kLqDraft,             // LQ-1500 download characters: draft 1/120 inch columns,
  kLqLetter,            // letter quality and proportional 1/360 inch
  kLqProportional,
};

struct HeadGeometry {
  int column_units = 0;         // from one column to the next
  int pin_units = 0;            // from one pin to the next
  int passes = 1;               // 2: the rows are interleaved over two passes of the head
  int pass_step_units = 0;      // how far the paper moves between the passes
  bool drops_adjacent = false;  // a pin cannot fire in two neighbouring columns

  // The top of matrix row `row` below row 0. With two passes the even rows are the first
  // pass's pins and the odd rows the second's.
  constexpr int rowUnits(int row) const {
    return passes == 1 ? row * pin_units : (row / 2) * pin_units + (row % 2) * pass_step_units;
  }
  // The average row pitch over the column pitch: how many columns are as wide as one row is
  // high, the factor by which a square-pixel font is widened to print at its own proportions.
  constexpr double aspect() const { return static_cast<double>(pin_units) / passes / column_units; }
};

inline constexpr int kColumn120 = kHeadUnitsPerInch / 120;
inline constexpr int kColumn240 = kHeadUnitsPerInch / 240;
inline constexpr int kColumn360 = kHeadUnitsPerInch / 360;
inline constexpr int kNinePinPitch = kHeadUnitsPerInch / 72;
inline constexpr int kLqPinPitch = kHeadUnitsPerInch / 180;
inline constexpr int kPassStep = kHeadUnitsPerInch / 216;

constexpr HeadGeometry headGeometry(HeadMode mode) {
  switch (mode) {
    case HeadMode::kFxDownload:
    case HeadMode::kProprinterDownload:
      return {kColumn120, kNinePinPitch, 1, 0, true};
    case HeadMode::kTwoPass:
      return {kColumn240, kNinePinPitch, 2, kPassStep, true};
    case HeadMode::kSideways:
      return {kColumn120, kNinePinPitch, 1, 0, false};
    case HeadMode::kLqDraft:
      return {kColumn120, kLqPinPitch, 1, 0, true};
    case HeadMode::kLqLetter:
    case HeadMode::kLqProportional:
      return {kColumn360, kLqPinPitch, 1, 0, true};
  }
  return {};
}

// The Proprinter's download characters by its print mode: in draft (ESC I 4) a pin cannot fire
// in two neighbouring columns; letter quality (ESC I 6) moves the head slowly enough for every
// dot to print.
constexpr HeadGeometry proprinterDownloadGeometry(bool letter_quality) {
  HeadGeometry head = headGeometry(HeadMode::kProprinterDownload);
  head.drops_adjacent = !letter_quality;
  return head;
}

// The columns as the head prints them, one pin mask each (bit r: matrix row r): where the
// geometry drops adjacent dots, a dot is left out when its pin fired in the printed column just
// before, so a run of dots prints every other one. `printed` has the size of `designed`.
// Gives the number of dots left out.
int printColumns(const HeadGeometry& head, std::span<const std::uint32_t> designed,
                 std::span<std::uint32_t> printed);
// The same, going on from a printed column just before the first: `before` holds the pins that
// fired there (0 when the head starts afresh), so that the rule runs on from one character into
// the next one that follows without a gap.
int printColumns(const HeadGeometry& head, std::span<const std::uint32_t> designed,
                 std::span<std::uint32_t> printed, std::uint32_t before);

// The nine-pin head's eight-dot image modes 0 to 6 (ESC K, L, Y, Z are modes 0 to 3): single,
// double, double-speed double, quadruple density, and the screen and plotter densities. The
// double-speed and quadruple modes move the head too fast for a pin to fire in two
// neighbouring columns. Any other mode has no geometry (all zero).
constexpr HeadGeometry eightPinImageGeometry(int mode) {
  switch (mode) {
    case 0:
      return {kHeadUnitsPerInch / 60, kNinePinPitch, 1, 0, false};
    case 1:
      return {kColumn120, kNinePinPitch, 1, 0, false};
    case 2:
      return {kColumn120, kNinePinPitch, 1, 0, true};
    case 3:
      return {kColumn240, kNinePinPitch, 1, 0, true};
    case 4:
      return {kHeadUnitsPerInch / 80, kNinePinPitch, 1, 0, false};
    case 5:
      return {kHeadUnitsPerInch / 72, kNinePinPitch, 1, 0, false};
    case 6:
      return {kHeadUnitsPerInch / 90, kNinePinPitch, 1, 0, false};
    default:
      return {};
  }
}

}  // namespace printhead
