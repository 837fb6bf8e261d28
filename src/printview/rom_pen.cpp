// The nine-pin art drawn again for the other faces and styles: the 24-pin faces trace its
// strokes with a round pen, italic slants them, script draws them smaller.
#include <algorithm>
#include <cmath>

#include "printview/rom_design.h"

namespace printview::rom::design {

void keepHeadRule(Glyph& glyph, int cell_columns) {
  for (int pin = 0; pin < 32; ++pin) {
    const std::uint32_t bit = 1u << pin;
    int run = 0;
    for (int c = 0; c < cell_columns; ++c) {
      std::uint32_t& column = glyph.columns[static_cast<std::size_t>(c)];
      if (!(column & bit)) {
        run = 0;
        continue;
      }
      if (run % 2 == 1) column &= ~bit;
      ++run;
    }
  }
}

void setProportional(Face face, Glyph& glyph, bool full_cell) {
  glyph.proportional_left = 0;
  glyph.proportional = glyph.width;
  if (full_cell) return;
  int first = -1;
  int last = -1;
  for (int c = 0; c < glyph.width; ++c) {
    if (!glyph.columns[static_cast<std::size_t>(c)]) continue;
    if (first < 0) first = c;
    last = c;
  }
  // In 1/120 inch (1/360 in letter quality): the space is as wide as the manuals' tables give
  // it (12 on the FX, 30/360 on the LQ printers); a character is its ink with one column
  // before and two after, and no narrower than the manuals' narrowest, the "!" at 5.
  const int unit = face == Face::kLqLetter ? 3 : 1;
  if (first < 0) {
    glyph.proportional = static_cast<std::uint8_t>(face == Face::kNinePin ? 12 : 10 * unit);
    return;
  }
  const int left = std::max(0, first - unit);
  const int right =
      std::min(static_cast<int>(glyph.width), std::max(last + 1 + 2 * unit, left + 5 * unit));
  glyph.proportional_left = static_cast<std::uint8_t>(left);
  glyph.proportional = static_cast<std::uint8_t>(right - left);
}

Glyph ninePinGlyph(const Art& art) {
  Glyph g;
  g.width = static_cast<std::uint8_t>(geometry(Face::kNinePin).cell_columns);
  for (int r = 0; r < kArtRows; ++r) {
    for (int c = 0; c < kArtColumns; ++c) {
      if (art.stroke[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) {
        g.columns[static_cast<std::size_t>(c)] |= 1u << r;
      }
    }
  }
  return g;
}

namespace {

// Horizontal extent of the ink of the art with each row moved by shift[row].
struct Extent {
  int first = kArtColumns;
  int last = -1;
};
Extent extent(const Art& art, const std::array<int, kArtRows>& shift) {
  Extent e;
  for (int r = 0; r < kArtRows; ++r) {
    for (int c = 0; c < kArtColumns; ++c) {
      if (!art.stroke[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
      e.first = std::min(e.first, c + shift[static_cast<std::size_t>(r)]);
      e.last = std::max(e.last, c + shift[static_cast<std::size_t>(r)]);
    }
  }
  return e;
}

}  // namespace

Art leanedArt(const Art& art) {
  constexpr int kBaselineRow = 6;
  const Extent upright = extent(art, {});
  if (upright.last < 0) return art;
  // About one column in three rows; a glyph too wide to lean that far within the data columns
  // leans less.
  std::array<int, kArtRows> shift{};
  for (double slope = 0.35; slope >= 0; slope -= 0.05) {
    for (int r = 0; r < kArtRows; ++r) {
      shift[static_cast<std::size_t>(r)] =
          static_cast<int>(std::lround(slope * (kBaselineRow - r)));
    }
    const Extent e = extent(art, shift);
    if (e.last - e.first < kArtColumns) break;
  }
  const Extent leaned = extent(art, shift);
  int move = static_cast<int>(
      std::lround((upright.first + upright.last - leaned.first - leaned.last) / 2.0));
  move = std::clamp(move, -leaned.first, kArtColumns - 1 - leaned.last);
  Art out;
  out.character = art.character;
  for (int r = 0; r < kArtRows; ++r) {
    for (int c = 0; c < kArtColumns; ++c) {
      const std::uint8_t s = art.stroke[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const int to = c + shift[static_cast<std::size_t>(r)] + move;
      if (s && to >= 0 && to < kArtColumns) {
        out.stroke[static_cast<std::size_t>(r)][static_cast<std::size_t>(to)] = s;
      }
    }
  }
  return out;
}

Glyph ninePinItalic(const Art& art) {
  return ninePinGlyph(leanedArt(art));
}

Glyph scriptFromUpright(Face face, const Glyph& upright) {
  Glyph g;
  g.width = upright.width;
  for (std::size_t c = 0; c < upright.columns.size(); ++c) {
    for (int p = 0; p < 32; ++p) {
      if (!((upright.columns[c] >> p) & 1)) continue;
      // Nine pins at 1/72 inch become rows at 1/144, two thirds as high; the 24 pins keep their
      // pitch and shrink to two thirds.
      const long to = face == Face::kNinePin ? std::lround(p * 4 / 3.0) : std::lround(p * 2 / 3.0);
      g.columns[c] |= 1u << to;
    }
  }
  keepHeadRule(g, g.width);
  return g;
}

namespace {

// The pen traces in 1/180 inch. The nine-pin rows fall on the 24 pins at 2.5 pins a row, each
// midway between two pins so that a stroke across is two pins thick.
constexpr std::array<double, kArtRows> kRowPin = {1.5, 3.5, 6.5, 8.5, 11.5, 13.5, 16.5, 18.5, 21.5};
constexpr double kArtColumnPins = 1.5;  // 1/120 inch
constexpr double kPen = 1.05;           // the pen's radius across a stroke
// The pen is narrower across: two dots a stroke at 1/360 inch, one at 1/120.
constexpr double kPenAcross = 0.75;
constexpr double kItalicSlope = 0.22;
constexpr double kItalicWidth = 0.85;
constexpr double kScriptScale = 2.0 / 3.0;

struct Point {
  double x = 0;
  double y = 0;
};
struct Segment {
  Point a;
  Point b;
};

struct PenFace {
  int columns;
  double column_pins;  // a column's width in pins
  double left;         // where the art's column 0 falls
  double art_column;   // from one of the art's columns to the next
  int last;
};
// `last` is the rightmost column the pen may reach: the letter cell keeps its last column
// blank; draft keeps one more, for the bricks of its odd pins.
PenFace penFace(Face face) {
  if (face == Face::kLqLetter) return {36, 0.5, 1.0, kArtColumnPins, 34};
  return {12, 1.5, 0.0, kArtColumnPins * 0.9, 9};
}

// Each dot joined to its neighbours of the same stroke: across two columns on its row, down
// one row within two columns. A dot alone is a segment of no length.
std::vector<Segment> strokes(const Art& art, const PenFace& pf, int reach) {
  std::vector<Segment> out;
  const auto at = [&](int r, int c) -> std::uint8_t {
    if (r < 0 || r >= kArtRows || c < 0 || c >= kArtColumns) return 0;
    return art.stroke[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  // A capital's mark sits on the row just above it in the nine-pin art; the 24 pins have room
  // to lift it clear.
  bool body_top = false;
  bool body_row1 = false;
  for (int c = 0; c < kArtColumns; ++c) {
    body_top = body_top || at(0, c) == 1;
    body_row1 = body_row1 || at(1, c) == 1;
  }
  const bool lift = body_row1 && !body_top;
  const auto point = [&](int r, int c) {
    const double y = kRowPin[static_cast<std::size_t>(r)];
    return Point{pf.left + c * pf.art_column, lift && r == 0 && at(r, c) != 1 ? y - 1 : y};
  };
  for (int r = 0; r < kArtRows; ++r) {
    for (int c = 0; c < kArtColumns; ++c) {
      const std::uint8_t s = at(r, c);
      if (!s) continue;
      out.push_back({point(r, c), point(r, c)});
      if (at(r, c + 2) == s) out.push_back({point(r, c), point(r, c + 2)});
      for (int dc = -reach; dc <= reach; ++dc) {
        if (at(r + 1, c + dc) == s) out.push_back({point(r, c), point(r + 1, c + dc)});
      }
    }
  }
  return out;
}

struct Box {
  double left = 1e9;
  double right = -1e9;
};
Box across(const std::vector<Segment>& segments) {
  Box b;
  for (const Segment& s : segments) {
    b.left = std::min({b.left, s.a.x, s.b.x});
    b.right = std::max({b.right, s.a.x, s.b.x});
  }
  return b;
}

void transform(std::vector<Segment>& segments, double dx, double slope, double base) {
  for (Segment& s : segments) {
    for (Point* p : {&s.a, &s.b}) p->x += dx + slope * (base - p->y);
  }
}

// Slants the strokes about the baseline, as far as the cell lets them, keeping their middle.
void lean(std::vector<Segment>& segments, const PenFace& pf, double base) {
  const Box upright = across(segments);
  // Italic is a little narrower, so that it can lean within the cell.
  const double middle = (upright.left + upright.right) / 2;
  for (Segment& s : segments) {
    for (Point* p : {&s.a, &s.b}) p->x = middle + (p->x - middle) * kItalicWidth;
  }
  // The pen's reach across, in whole columns: in draft it inks only the column it is on.
  const double margin = std::floor(kPen * kPenAcross / pf.column_pins) * pf.column_pins;
  const double room = pf.last * pf.column_pins - 2 * margin;
  double slope = kItalicSlope;
  std::vector<Segment> leaned;
  for (; slope > 0; slope -= 0.02) {
    leaned = segments;
    transform(leaned, 0, slope, base);
    const Box b = across(leaned);
    if (b.right - b.left <= room) break;
  }
  if (slope <= 0) return;
  const Box b = across(leaned);
  double dx = (upright.left + upright.right - b.left - b.right) / 2;
  dx = std::clamp(dx, margin - b.left, margin + room - b.right);
  transform(leaned, dx, 0, 0);
  segments = std::move(leaned);
}

double distance(Point p, const Segment& s) {
  const double ax = s.a.x / kPenAcross;
  const double bx = s.b.x / kPenAcross;
  const double px = p.x / kPenAcross;
  const double dx = bx - ax;
  const double dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((px - ax) * dx + (p.y - s.a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - (ax + t * dx);
  const double ey = p.y - (s.a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Draft prints every other 1/120 column of a pin; moving the odd pins one column right lays
// the dots of a stroke's two pins as bricks, so that a stroke reads as a line and not as dots.
void brick(Glyph& g) {
  constexpr std::uint32_t kOddPins = 0xAAAAAAAAu;
  for (std::size_t c = g.width - 1; c > 0; --c) {
    g.columns[c] = (g.columns[c] & ~kOddPins) | (g.columns[c - 1] & kOddPins);
  }
  g.columns[0] &= ~kOddPins;
}

}  // namespace

Glyph penGlyph(Face face, const Art& art, Variant variant) {
  const PenFace pf = penFace(face);
  // Draft leans as the nine-pin face does, a row at a time on its own columns; its strokes
  // then reach one column further between rows.
  const bool stepped = variant.italic && face == Face::kLqDraft;
  std::vector<Segment> segments = stepped ? strokes(leanedArt(art), pf, 3) : strokes(art, pf, 2);
  double base = kRowPin[6];
  if (variant.script) {
    const double middle = pf.left + 4 * pf.art_column;
    for (Segment& s : segments) {
      for (Point* p : {&s.a, &s.b}) {
        p->y = kRowPin[0] + (p->y - kRowPin[0]) * kScriptScale;
        p->x = middle + (p->x - middle) * 0.8;
      }
    }
    base = kRowPin[0] + (base - kRowPin[0]) * kScriptScale;
  }
  if (variant.italic && !stepped) lean(segments, pf, base);
  Glyph g;
  g.width = static_cast<std::uint8_t>(pf.columns);
  const int pins = geometry(face).pins;
  for (const Segment& s : segments) {
    const double x0 = std::min(s.a.x, s.b.x) - kPen * kPenAcross;
    const double x1 = std::max(s.a.x, s.b.x) + kPen * kPenAcross;
    const double y0 = std::min(s.a.y, s.b.y) - kPen;
    const double y1 = std::max(s.a.y, s.b.y) + kPen;
    const int c0 = std::max(0, static_cast<int>(std::ceil(x0 / pf.column_pins)));
    const int c1 = std::min(pf.last, static_cast<int>(std::floor(x1 / pf.column_pins)));
    const int p0 = std::max(0, static_cast<int>(std::ceil(y0)));
    const int p1 = std::min(pins - 1, static_cast<int>(std::floor(y1)));
    for (int c = c0; c <= c1; ++c) {
      for (int p = p0; p <= p1; ++p) {
        if (distance({c * pf.column_pins, static_cast<double>(p)}, s) <= kPen) {
          g.columns[static_cast<std::size_t>(c)] |= 1u << p;
        }
      }
    }
  }
  // A dot alone between two of the face's columns would fall through the pen: it prints on
  // the nearer column.
  for (const Segment& s : segments) {
    if (s.a.x != s.b.x || s.a.y != s.b.y) continue;
    const int c = static_cast<int>(std::lround(s.a.x / pf.column_pins));
    if (c < 0 || c > pf.last) continue;
    for (int p = std::max(0, static_cast<int>(std::ceil(s.a.y - kPen)));
         p <= std::min(pins - 1, static_cast<int>(std::floor(s.a.y + kPen))); ++p) {
      g.columns[static_cast<std::size_t>(c)] |= 1u << p;
    }
  }
  keepHeadRule(g, g.width);
  // Italic's stepped rows already spread its strokes; bricks on them blur the letters.
  if (face == Face::kLqDraft && !variant.italic) brick(g);
  return g;
}

}  // namespace printview::rom::design
