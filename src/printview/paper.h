#pragma once
// What the printer put on paper: every pin dot at its position, in the print head's unit,
// which holds each pitch the three printer families use as a whole number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printhead/print_head.h"

namespace printview {

enum class Family { kFx, kProprinter, kLq1500 };

// Command-line and message name of a family: "fx", "proprinter", "lq1500".
const char* familyName(Family family);

inline constexpr std::int64_t kUnitsPerInch = printhead::kHeadUnitsPerInch;
// Continuous paper: pages of 11 inches, 8.5 inches wide.
inline constexpr std::int64_t kPageLength = 11 * kUnitsPerInch;
inline constexpr std::int64_t kPaperWidth = kUnitsPerInch * 17 / 2;
// The print head's left stop and the first line's top pin sit a quarter inch in from the
// paper's edges; a line holds 8 inches (80 characters at 10 per inch).
inline constexpr std::int64_t kLeftMargin = kUnitsPerInch / 4;
inline constexpr std::int64_t kTopMargin = kUnitsPerInch / 4;
inline constexpr std::int64_t kLineLength = 8 * kUnitsPerInch;
// More pages than this is a runaway stream (form feeds or line feeds by the thousand).
inline constexpr int kMaxPages = 500;

// Pin pitch and dot diameter, the head's: a dot is about as wide as the pitch of its pins.
inline constexpr std::int64_t kNinePinPitch = printhead::kNinePinPitch;
inline constexpr std::int64_t kLqPinPitch = printhead::kLqPinPitch;

// One pin dot. x is measured from the head's left stop, y from the first line's top pin;
// both give the dot's centre.
struct Dot {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend auto operator<=>(const Dot&, const Dot&) = default;
};

// The lowest a dot falls below the print head's top pin: the LQ-1500's 24th pin (23/180 inch).
inline constexpr std::int64_t kMaxPinReach = 23 * kLqPinPitch;

// Where the printer's dots go as it prints them, in stream order.
class DotSink {
 public:
  virtual ~DotSink() = default;
  virtual void dot(std::int64_t x, std::int64_t y) = 0;
};

// Something in the stream at a byte offset: an unknown command (a warning, the render goes
// on) or a malformed or truncated one (an error).
struct Problem {
  std::size_t offset = 0;
  std::string text;
};

// More problems than this are only counted: a long broken stream keeps its memory flat.
inline constexpr std::size_t kMaxProblemsKept = 100;

// What reading a stream found besides its dots.
struct Reading {
  Family family = Family::kFx;
  std::int64_t dot_diameter = kNinePinPitch;
  std::vector<Problem> warnings;
  std::vector<Problem> errors;
  std::size_t errors_not_kept = 0;  // errors past kMaxProblemsKept
  // Dots the printer leaves out of what the stream asks for, one sentence per kind.
  std::vector<std::string> notes;
};

// A whole stream's dots, kept in memory: for tests and small streams.
struct Paper : Reading {
  std::vector<Dot> dots;
};

// The page a print position falls on, counting from 0.
inline int pageOf(std::int64_t y) {
  return static_cast<int>((y + kTopMargin) / kPageLength);
}

// Pages the paper spans: up to the last page that carries a dot, at least one.
int pageCount(const Paper& paper);

}  // namespace printview
