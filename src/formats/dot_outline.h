#pragma once
// Glyphs' dots as outlines: lit pixels as squares merged into one outline, and a printer's
// round dots as the outline of their union, each made of quadratic curves.
#include <vector>

#include "formats/glyph_set.h"

namespace formats {

// A point of an outline in font units, y up; off-curve points are quadratic control points.
struct OutlinePoint {
  int x = 0;
  int y = 0;
  bool on_curve = true;
  bool operator==(const OutlinePoint&) const = default;
};
// Closed: the last point runs back to the first. Outer contours go clockwise, holes
// anticlockwise, as TrueType fills them.
using Contour = std::vector<OutlinePoint>;

// The lit pixels of `bitmap` as squares of `unit` font units, its bottom-left corner at
// (left, bottom). Neighbouring pixels share one contour, so no two contours overlap and no
// seam is left between pixels; pixels that meet only at a corner are kept apart, each
// contour cutting that corner off by a unit (when a pixel is 4 units or more), as a lit
// pixel's neighbours are its four sides.
std::vector<Contour> squareContours(const Bitmap& bitmap, int unit, int left, int bottom);

// A dot's centre in font units.
struct DotCentre {
  double x = 0;
  double y = 0;
  bool operator==(const DotCentre&) const = default;
};

// The union of round dots of `radius` font units around `centres`: the circles' arcs that lie
// outside every other dot, joined where the dots cross into contours that neither overlap nor
// cross. Arcs are quadratic curves of at most an eighth of a turn, ending at each eighth (so
// on the extremes outline tools ask for); a dot on its own is its eight control points, the
// points between them implied.
std::vector<Contour> dotContours(std::vector<DotCentre> centres, double radius);

}  // namespace formats
