#include "formats/dot_outline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace formats {
namespace {

// ---- squares ----

// Edge directions on the pixel grid, clockwise: a right turn is the next one.
enum Dir : int { kUp, kRight, kDown, kLeft };
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {1, 0, -1, 0};

// The edges between lit and unlit pixels, kept as a mask of the directions leaving each grid
// corner (y up, corner (x, y) at the bottom-left of pixel (x, y)). Each runs with its lit
// pixel on its right, so that outer edges go clockwise and holes anticlockwise.
class EdgeGrid {
 public:
  explicit EdgeGrid(const Bitmap& b)
      : width_(b.width() + 1), out_((b.width() + 1) * (b.height() + 1)) {
    const int h = b.height();
    auto lit = [&](int x, int y) { return b.dot(x, h - 1 - y); };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < b.width(); ++x) {
        if (!lit(x, y)) continue;
        if (!lit(x - 1, y)) add(x, y, kUp);
        if (!lit(x, y + 1)) add(x, y + 1, kRight);
        if (!lit(x + 1, y)) add(x + 1, y + 1, kDown);
        if (!lit(x, y - 1)) add(x + 1, y, kLeft);
      }
    }
  }
  std::uint8_t& at(int x, int y) { return out_[static_cast<std::size_t>(y * width_ + x)]; }
  int corners() const { return static_cast<int>(out_.size()); }
  int width() const { return width_; }

 private:
  void add(int x, int y, Dir d) { at(x, y) = static_cast<std::uint8_t>(at(x, y) | 1 << d); }
  int width_;
  std::vector<std::uint8_t> out_;
};

// Where two edges leave a corner, the lit pixels meet there only diagonally: turning right
// keeps to the pixel just passed, which keeps them apart.
int nextDir(std::uint8_t mask, int dir) {
  for (int turn : {1, 0, 3}) {
    const int d = (dir + turn) % 4;
    if (mask & (1 << d)) return d;
  }
  return -1;
}

// A corner of a contour and the directions it is reached and left in.
struct Corner {
  int x, y, in, out;
};

// The corners of one contour, from an edge leaving (x, y) in `dir`, clearing its edges.
std::vector<Corner> traceSquares(EdgeGrid& grid, int x, int y, int dir) {
  const int start_x = x, start_y = y, first = dir;
  std::vector<Corner> corners;
  int previous = -1;
  while (true) {
    if (dir != previous) corners.push_back({x, y, previous, dir});
    grid.at(x, y) = static_cast<std::uint8_t>(grid.at(x, y) & ~(1 << dir));
    x += kDx[dir];
    y += kDy[dir];
    previous = dir;
    std::uint8_t mask = grid.at(x, y);
    // Back at the start: closed, unless the contour passes this corner again elsewhere.
    if (x == start_x && y == start_y) {
      if (nextDir(static_cast<std::uint8_t>(mask | 1 << first), dir) == first) break;
    }
    dir = nextDir(mask, dir);
    if (dir < 0) break;  // cannot happen on a grid of whole pixels: every corner balances
  }
  // The start is no corner when the contour runs straight through it.
  if (corners.size() > 1 && previous == first) {
    corners.erase(corners.begin());
  } else {
    corners.front().in = previous;
  }
  return corners;
}

// Whether only two diagonally opposite pixels of the four around corner (x, y) are lit.
bool diagonalOnly(const Bitmap& b, int x, int y) {
  const int h = b.height();
  auto lit = [&](int cx, int cy) { return b.dot(cx, h - 1 - cy); };
  const bool ne = lit(x, y), nw = lit(x - 1, y), sw = lit(x - 1, y - 1), se = lit(x, y - 1);
  return ne == sw && nw == se && ne != nw;
}

// ---- round dots ----

constexpr double kTurn = 2 * std::numbers::pi;
// The longest arc one quadratic curve draws, and the grid its ends keep to.
constexpr double kPiece = kTurn / 8;

double wrapped(double a) {
  a = std::fmod(a, kTurn);
  return a < 0 ? a + kTurn : a;
}

// A stretch of a dot's circle outside every other dot, anticlockwise from `from` to `to`
// (to - from at most a turn); where it ends, the outline goes on along dot `next`.
struct Arc {
  int dot = 0;
  double from = 0, to = 0;
  int next = -1;  // -1: the whole circle, on its own
  bool used = false;
};

struct Cover {
  double from, to;
  int by;
};

// The stretches of circle i that no other dot covers.
void uncoveredArcs(const std::vector<DotCentre>& c, double r, int i, std::vector<Arc>& arcs) {
  std::vector<Cover> covers;
  for (int j = 0; j < static_cast<int>(c.size()); ++j) {
    const double dx = c[j].x - c[i].x, dy = c[j].y - c[i].y;
    if (j == i || std::abs(dx) >= 2 * r || std::abs(dy) >= 2 * r) continue;
    const double d = std::hypot(dx, dy);
    if (d >= 2 * r) continue;
    const double half = std::acos(d / (2 * r));
    const double from = wrapped(std::atan2(dy, dx) - half);
    covers.push_back({from, from + 2 * half, j});
  }
  if (covers.empty()) {
    arcs.push_back({i, 0, kTurn, -1});
    return;
  }
  std::sort(covers.begin(), covers.end(),
            [](const Cover& a, const Cover& b) { return a.from < b.from; });
  const double origin = covers[0].from;
  // Covers that run past a whole turn reach into the start.
  double reach = covers[0].to;
  for (const Cover& k : covers) reach = std::max(reach, k.to - kTurn);
  constexpr double kTiny = 1e-9;
  for (std::size_t k = 1; k < covers.size(); ++k) {
    if (covers[k].from > reach + kTiny) arcs.push_back({i, reach, covers[k].from, covers[k].by});
    reach = std::max(reach, covers[k].to);
  }
  if (reach + kTiny < origin + kTurn) arcs.push_back({i, reach, origin + kTurn, covers[0].by});
}

DotCentre pointAt(const DotCentre& c, double r, double a) {
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// The arc of dot `dot` (any dot: -1) that starts nearest `p`, used or not.
int arcStartingAt(const std::vector<Arc>& arcs, const std::vector<DotCentre>& c, double r, int dot,
                  const DotCentre& p) {
  int best = -1;
  double best_d = 0;
  for (int k = 0; k < static_cast<int>(arcs.size()); ++k) {
    if ((dot >= 0 && arcs[k].dot != dot) || arcs[k].next < 0) continue;
    const DotCentre s = pointAt(c[arcs[k].dot], r, arcs[k].from);
    const double d = std::hypot(s.x - p.x, s.y - p.y);
    if (best < 0 || d < best_d) {
      best = k;
      best_d = d;
    }
  }
  return best;
}

OutlinePoint rounded(const DotCentre& p, bool on_curve) {
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), on_curve};
}

// The arc as curves of at most kPiece, ending on the grid of kPiece where it crosses it: each
// piece's start on the curve and its control point where the tangents at its ends meet. The
// arc's own end is the next arc's start, and is left to it.
void appendArc(const DotCentre& c, double r, double from, double to, Contour& out) {
  double u = from;
  while (u < to - 1e-12) {
    const double v = std::min(to, (std::floor(u / kPiece + 1e-9) + 1) * kPiece);
    const double mid = (u + v) / 2;
    out.push_back(rounded(pointAt(c, r, u), true));
    out.push_back(rounded(pointAt(c, r / std::cos((v - u) / 2), mid), false));
    u = v;
  }
}

// A dot on its own: the control points alone, each on-curve point between two of them being
// implied halfway, which is where the circle's eighths meet.
void appendCircle(const DotCentre& c, double r, Contour& out) {
  for (int k = 0; k < 8; ++k) {
    out.push_back(rounded(pointAt(c, r / std::cos(kPiece / 2), (k + 0.5) * kPiece), false));
  }
}

// The contour that arc `a` starts: round it until it comes back to an arc it has drawn.
Contour joinedArcs(std::vector<Arc>& arcs, const std::vector<DotCentre>& centres, double r,
                   Arc& a) {
  Contour points;
  Arc* arc = &a;
  for (std::size_t step = 0; arc != nullptr && !arc->used && step <= arcs.size(); ++step) {
    arc->used = true;
    appendArc(centres[arc->dot], r, arc->from, arc->to, points);
    const DotCentre end = pointAt(centres[arc->dot], r, arc->to);
    int k = arcStartingAt(arcs, centres, r, arc->next, end);
    if (k < 0) k = arcStartingAt(arcs, centres, r, -1, end);
    arc = k < 0 ? nullptr : &arcs[static_cast<std::size_t>(k)];
  }
  return points;
}

// Rounding to whole units can put neighbours on one spot: one of them is enough.
Contour tidied(Contour points) {
  Contour out;
  for (const OutlinePoint& p : points) {
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) {
      out.back().on_curve = out.back().on_curve || p.on_curve;
      continue;
    }
    out.push_back(p);
  }
  while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y) {
    out.front().on_curve = out.front().on_curve || out.back().on_curve;
    out.pop_back();
  }
  std::reverse(out.begin(), out.end());  // anticlockwise as traced; TrueType fills clockwise
  return out;
}

}  // namespace

std::vector<Contour> squareContours(const Bitmap& bitmap, int unit, int left, int bottom) {
  EdgeGrid grid(bitmap);
  // Where pixels meet only at a corner, each contour cuts that corner off by a unit: two
  // contours that touch at a point are taken by outline tools for contours that cross, and a
  // unit is far too little to change a pixel at the font's own size.
  const int cut = unit >= 4 ? 1 : 0;
  std::vector<Contour> contours;
  for (int k = 0; k < grid.corners(); ++k) {
    const int x = k % grid.width(), y = k / grid.width();
    while (grid.at(x, y) != 0) {
      const int dir = std::countr_zero(grid.at(x, y));  // any edge will do
      Contour c;
      for (const Corner& p : traceSquares(grid, x, y, dir)) {
        const int px = left + p.x * unit, py = bottom + p.y * unit;
        if (cut > 0 && diagonalOnly(bitmap, p.x, p.y)) {
          c.push_back({px - cut * kDx[p.in], py - cut * kDy[p.in], true});
          c.push_back({px + cut * kDx[p.out], py + cut * kDy[p.out], true});
        } else {
          c.push_back({px, py, true});
        }
      }
      contours.push_back(std::move(c));
    }
  }
  return contours;
}

std::vector<Contour> dotContours(std::vector<DotCentre> centres, double radius) {
  std::sort(centres.begin(), centres.end(), [](const DotCentre& a, const DotCentre& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
  // A unit less than the dot (an eighth of a small one): dots that touch at one point (pins a dot
  // apart) keep a hairline between their contours rather than meeting at a point, which outline
  // tools take for a crossing.
  const double r = radius - std::min(1.0, radius / 8);
  std::vector<Arc> arcs;
  for (int i = 0; i < static_cast<int>(centres.size()); ++i) uncoveredArcs(centres, r, i, arcs);
  std::vector<Contour> contours;
  for (Arc& a : arcs) {
    if (a.next < 0 || a.used) continue;
    Contour c = tidied(joinedArcs(arcs, centres, r, a));
    if (c.size() >= 3) contours.push_back(std::move(c));
  }
  for (const Arc& a : arcs) {
    if (a.next >= 0) continue;
    Contour c;
    appendCircle(centres[a.dot], r, c);
    contours.push_back(tidied(std::move(c)));
  }
  return contours;
}

}  // namespace formats
