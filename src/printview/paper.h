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
// Continuous paper: pages of 11 inches unless the stream sets another form length, 8.5 inches
// wide unless told (up to 16 inches: the wide carriages take 14 7/8-inch paper).
inline constexpr std::int64_t kPageLength = 11 * kUnitsPerInch;
inline constexpr std::int64_t kPaperWidth = kUnitsPerInch * 17 / 2;
inline constexpr std::int64_t kMinPaperWidth = kUnitsPerInch * 3;
inline constexpr std::int64_t kMaxPaperWidth = kUnitsPerInch * 16;
// The print head's left stop and the first line's top pin sit a quarter inch in from the
// paper's edges; a line holds 8 inches (80 characters at 10 per inch).
inline constexpr std::int64_t kLeftMargin = kUnitsPerInch / 4;
inline constexpr std::int64_t kTopMargin = kUnitsPerInch / 4;
inline constexpr std::int64_t kLineLength = 8 * kUnitsPerInch;
// Paper wider than the narrow carriages take (10 inches) is on a wide carriage, whose print
// line holds 136 columns at 10 an inch.
inline constexpr std::int64_t kNarrowCarriagePaper = 10 * kUnitsPerInch;
inline constexpr std::int64_t kWideLineLength = kUnitsPerInch * 136 / 10;
inline constexpr std::int64_t lineLengthFor(std::int64_t paper_width) {
  return paper_width > kNarrowCarriagePaper ? kWideLineLength : kLineLength;
}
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

// The sheets the paper is cut into, one picture each: a form from each top of form the
// printer keeps to the next, its sheet's top edge a quarter inch above its first line. Pages
// are 11 inches until the printer sets another form length; the sheet holding the line where
// it does so ends a quarter inch above the next top of form, and the sheets after it are the
// new length. Memory: one entry a change, and no more of them than pages.
class FormLayout {
 public:
  FormLayout() = default;
  // The page a print position falls on, counting from 0.
  int pageOf(std::int64_t y) const;
  // A page's top edge, as a print position, and its length.
  std::int64_t pageTop(int page) const;
  std::int64_t pageLength(int page) const;
  // Page `page` ends at print position `end`; the pages after it are `length` long.
  void cut(int page, std::int64_t end, std::int64_t length);
  friend bool operator==(const FormLayout&, const FormLayout&) = default;

 private:
  struct Run {
    int first;         // its first page
    std::int64_t top;  // that page's top edge
    std::int64_t length;
    friend bool operator==(const Run&, const Run&) = default;
  };
  std::size_t runOf(int page) const;
  std::vector<Run> runs_{{0, -kTopMargin, kPageLength}};
};

// Where the printer's dots go as it prints them, in stream order.
class DotSink {
 public:
  virtual ~DotSink() = default;
  virtual void dot(std::int64_t x, std::int64_t y) = 0;
  // The printer set a form length or a top of form: FormLayout::cut, below every dot so far.
  virtual void cutForms(int /*page*/, std::int64_t /*end*/, std::int64_t /*length*/) {}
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
  // The pages as the stream's form lengths cut them.
  FormLayout forms;
};

// A whole stream's dots, kept in memory: for tests and small streams.
struct Paper : Reading {
  std::vector<Dot> dots;
};

// The page a print position falls on while every page is 11 inches, counting from 0.
inline int pageOf(std::int64_t y) {
  return static_cast<int>((y + kTopMargin) / kPageLength);
}

// Pages the paper spans: up to the last page that carries a dot, at least one.
int pageCount(const Paper& paper);

}  // namespace printview
