#include "formats/fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace formats {
namespace {

bool isLetterOrDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// The output dots each source pixel of one axis takes, as [first, last) on the output grid.
class Axis {
 public:
  explicit Axis(std::vector<std::pair<int, int>> spans) : spans_(std::move(spans)) {
    for (const auto& [first, last] : spans_) {
      low_ = std::min(low_, first);
      high_ = std::max(high_, last);
    }
    if (spans_.empty()) low_ = high_ = 0;
  }
  // Pixels whose edges land at `map(first + i)`: each takes the dots between its rounded
  // edges, at least one.
  template <typename Map>
  static Axis scaled(int first, int count, Map map) {
    return Axis(roundedSpans(first, count, map));
  }
  // Each pixel's dots between its rounded edges; a pixel whose edges round together takes the
  // dot after them, within the glyph's own.
  template <typename Map>
  static std::vector<std::pair<int, int>> roundedSpans(int first, int count, Map map) {
    const auto rounded = [&](int i) { return static_cast<int>(std::floor(map(first + i) + 0.5)); };
    const int lo = std::min(rounded(0), rounded(count));
    const int hi = std::max(rounded(0), rounded(count));
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < count; ++i) {
      int a = std::min(rounded(i), rounded(i + 1));
      int b = std::max(rounded(i), rounded(i + 1));
      if (a == b) {
        a = hi > lo ? std::min(a, hi - 1) : a;
        b = a + 1;
      }
      spans.emplace_back(a, b);
    }
    return spans;
  }
  int low() const { return low_; }
  int dots() const { return std::max(1, high_ - low_); }
  // The output dots [first, last) from low() that source pixel `i` takes.
  std::pair<int, int> dotsOf(int i) const {
    const auto& [first, last] = spans_[static_cast<std::size_t>(i)];
    return {first - low_, last - low_};
  }

 private:
  std::vector<std::pair<int, int>> spans_;
  int low_ = std::numeric_limits<int>::max();
  int high_ = std::numeric_limits<int>::min();
};

// The cost of drawing source rows [from, to) of `side` as one: the dots the merge adds to the
// letters, where a column has ink in some of the rows and not in others.
double mergeCost(const std::vector<const Glyph*>& letters, int side, int from, int to) {
  double added = 0;
  for (const Glyph* g : letters) {
    for (int x = 0; x < g->bitmap.width(); ++x) {
      int on = 0;
      for (int k = from; k < to; ++k) {
        // Row k (1 = the first above or below the baseline) as a bitmap row.
        const int y = side > 0 ? g->top() - k : g->top() + k - 1;
        on += g->bitmap.dot(x, y) ? 1 : 0;
      }
      if (on > 0) added += (to - from) - on;
    }
  }
  // Of merges that cost the same, the one of fewer rows at a time: the rows go evenly.
  return added + 1e-3 * (to - from) * (to - from);
}

// The letters' rows as inked columns from the origin, `right` wide.
std::vector<std::vector<bool>> letterRows(const std::vector<const Glyph*>& letters, int right) {
  std::vector<std::vector<bool>> rows;
  for (const Glyph* g : letters) {
    for (int y = 0; y < g->bitmap.height(); ++y) {
      std::vector<bool> row(static_cast<std::size_t>(right), false);
      bool any = false;
      for (int x = 0; x < g->bitmap.width(); ++x) {
        const int c = g->x_offset + x;
        if (c < 0 || c >= right || !g->bitmap.dot(x, y)) continue;
        row[static_cast<std::size_t>(c)] = true;
        any = true;
      }
      if (any) rows.push_back(std::move(row));
    }
  }
  return rows;
}

// The gaps between strokes a row keeps when its columns are drawn in the groups that start at
// `starts`, and the dots the groups add to it (where a group has ink in some of its columns).
struct RowLoss {
  int gaps = 0;
  int added = 0;
};
RowLoss drawnRow(const std::vector<bool>& row, const std::vector<int>& starts) {
  RowLoss r;
  bool inked = false;
  bool gap = false;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int from = starts[i];
    const int to = i + 1 < starts.size() ? starts[i + 1] : static_cast<int>(row.size());
    int on = 0;
    for (int c = from; c < to; ++c) on += row[static_cast<std::size_t>(c)] ? 1 : 0;
    if (on == 0) {
      gap = inked;
      continue;
    }
    r.added += (to - from) - on;
    if (gap) ++r.gaps;
    gap = false;
    inked = true;
  }
  return r;
}

// Columns 0..right-1 into `into`, merging a neighbouring pair at a time: the pair whose merge
// closes fewest gaps between strokes in the letters' rows (the stems of an m running together),
// then adds fewest dots, so that blank columns and twins go first.
std::vector<int> planAcross(const std::vector<const Glyph*>& letters, int right, int into) {
  const std::vector<std::vector<bool>> rows = letterRows(letters, right);
  std::vector<int> starts(static_cast<std::size_t>(right));
  for (int c = 0; c < right; ++c) starts[static_cast<std::size_t>(c)] = c;
  const auto score = [&](const std::vector<int>& s) {
    double total = 0;
    for (const std::vector<bool>& row : rows) {
      const RowLoss r = drawnRow(row, s);
      total -= r.gaps;
      total += 0.1 * r.added;
    }
    return total;
  };
  while (static_cast<int>(starts.size()) > std::max(1, into)) {
    std::size_t best = 1;
    double best_score = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < starts.size(); ++i) {
      std::vector<int> merged = starts;
      merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
      // Of merges that cost the same, the one of the narrowest groups: the columns go evenly.
      const int to = i + 1 < starts.size() ? starts[i + 1] : right;
      const double s = score(merged) + 1e-3 * (to - starts[i - 1]);
      if (s < best_score) {
        best_score = s;
        best = i;
      }
    }
    starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(best));
  }
  std::vector<int> out(static_cast<std::size_t>(right));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int to = i + 1 < starts.size() ? starts[i + 1] : right;
    for (int c = starts[i]; c < to; ++c) out[static_cast<std::size_t>(c)] = static_cast<int>(i);
  }
  return out;
}

// Source lines 1..`count` into `into` output lines, merging neighbours where `cost(a, b)`
// (lines a+1..b as one) is least: out[k - 1] is the output line of source line k.
template <typename Cost>
std::vector<int> planRuns(int count, int into, Cost cost_of) {
  std::vector<int> out(static_cast<std::size_t>(std::max(0, count)));
  if (count <= 0) return out;
  into = std::clamp(into, 1, count);
  // best[i][j]: the least cost of lines 1..i in j output lines; from[i][j] where its last run
  // starts.
  const double kNone = std::numeric_limits<double>::infinity();
  const auto n = static_cast<std::size_t>(count) + 1;
  std::vector<std::vector<double>> best(
      n, std::vector<double>(static_cast<std::size_t>(into) + 1, kNone));
  std::vector<std::vector<int>> from(n, std::vector<int>(best[0].size(), 0));
  // cost[a][b]: lines a+1..b as one, each reckoned once.
  std::vector<std::vector<double>> cost(n, std::vector<double>(n, 0));
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b <= count; ++b) {
      cost[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = cost_of(a, b);
    }
  }
  best[0][0] = 0;
  for (int i = 1; i <= count; ++i) {
    for (int j = 1; j <= std::min(i, into); ++j) {
      for (int t = j - 1; t < i; ++t) {
        const double before = best[static_cast<std::size_t>(t)][static_cast<std::size_t>(j - 1)];
        if (before == kNone) continue;
        const double total =
            before + cost[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
        if (total < best[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) {
          best[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = total;
          from[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = t;
        }
      }
    }
  }
  for (int i = count, j = into; j > 0; --j) {
    const int t = from[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    for (int k = t + 1; k <= i; ++k) out[static_cast<std::size_t>(k - 1)] = j;
    i = t;
  }
  return out;
}

// Source rows 1..`rows` of `side` into `into` output rows, merging where the letters lose
// least: out[k - 1] is the output row of source row k.
std::vector<int> planSide(const std::vector<const Glyph*>& letters, int side, int rows, int into) {
  return planRuns(rows, into, [&](int a, int b) { return mergeCost(letters, side, a + 1, b + 1); });
}

std::vector<const Glyph*> lettersOf(const GlyphSet& set) {
  std::vector<const Glyph*> letters;
  for (const Glyph& g : set.glyphs) {
    if (isLetterOrDigit(g.code)) letters.push_back(&g);
  }
  return letters;
}

}  // namespace

std::optional<LetterInk> letterInk(const GlyphSet& set) {
  std::vector<int> tops;
  int depth = 0;
  for (const Glyph& g : set.glyphs) {
    if (!isLetterOrDigit(g.code)) continue;
    if (const std::optional<LetterInk> own = glyphInk(g)) {
      tops.push_back(own->top);
      depth = std::max(depth, own->depth);
    }
  }
  if (tops.empty()) return std::nullopt;
  // The height a quarter of them reach: the capitals' and ascenders', not that of the dot of
  // an i standing higher; the few above it are drawn smaller on their own.
  std::sort(tops.rbegin(), tops.rend());
  return LetterInk{tops[tops.size() / 4], depth};
}

RowPlan planRows(const GlyphSet& set, const LetterInk& ink, const RowScale& scale) {
  const std::vector<const Glyph*> letters = lettersOf(set);
  RowPlan plan;
  plan.up = planSide(letters, 1, ink.top, static_cast<int>(std::lround(ink.top * scale.up)));
  plan.down =
      planSide(letters, -1, ink.depth, static_cast<int>(std::lround(ink.depth * scale.down)));
  return plan;
}

RowPlan planGlyphRows(const Glyph& glyph, const LetterInk& ink, const RowScale& scale) {
  const std::vector<const Glyph*> own = {&glyph};
  RowPlan plan;
  plan.up = planSide(own, 1, ink.top, static_cast<int>(std::lround(ink.top * scale.up)));
  plan.down = planSide(own, -1, ink.depth, static_cast<int>(std::lround(ink.depth * scale.down)));
  return plan;
}

int rowGaps(const Glyph& g) {
  int gaps = 0;
  bool inked = false;
  bool blank = false;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    bool any = false;
    for (int x = 0; x < g.bitmap.width() && !any; ++x) any = g.bitmap.dot(x, y);
    if (any && blank) ++gaps;
    blank = !any && inked;
    inked = inked || any;
  }
  return gaps;
}

std::vector<int> planColumns(const GlyphSet& set, double across) {
  const std::vector<const Glyph*> letters = lettersOf(set);
  int right = 0;
  for (const Glyph* g : letters) {
    for (int y = 0; y < g->bitmap.height(); ++y) {
      for (int x = 0; x < g->bitmap.width(); ++x) {
        if (g->bitmap.dot(x, y)) right = std::max(right, g->x_offset + x + 1);
      }
    }
  }
  if (right == 0 || across >= 1) return {};
  return planAcross(letters, right, static_cast<int>(std::lround(right * across)));
}

std::optional<LetterInk> glyphInk(const Glyph& g) {
  std::optional<LetterInk> ink;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    bool any = false;
    for (int x = 0; x < g.bitmap.width() && !any; ++x) any = g.bitmap.dot(x, y);
    if (!any) continue;
    const int top = g.top() - y;
    if (!ink) ink = LetterInk{top, 0};
    ink->top = std::max(ink->top, top);
    ink->depth = std::max(ink->depth, 1 - top);
  }
  return ink;
}

RowScale rowScale(const LetterInk& ink, int ascent, int descent, bool enlarge) {
  RowScale s;
  if (ink.top > ascent && ink.top > 0) s.up = static_cast<double>(ascent) / ink.top;
  if (enlarge && ink.top > 0 && 4 * ink.top < 3 * ascent) {
    s.up = static_cast<double>(ascent) / ink.top;
  }
  // Descenders never grow against the letters above them.
  s.down = s.up;
  if (ink.depth * s.down > descent && ink.depth > 0) {
    s.down = static_cast<double>(descent) / ink.depth;
  }
  return s;
}

RowScale glyphScale(const RowScale& font, const LetterInk& ink, int ascent, int descent, int rows) {
  RowScale s = font;
  // Rows as the grid rounds them.
  const auto above = [&] { return std::max(0L, std::lround(ink.top * s.up)); };
  const auto below = [&] { return std::lround(ink.depth * s.down); };
  if (above() > ascent) s.up = static_cast<double>(ascent) / ink.top;
  s.down = std::min(s.down, s.up);
  if (below() > descent) s.down = static_cast<double>(descent) / ink.depth;
  if (above() + below() > rows) {
    const double f = static_cast<double>(rows) / static_cast<double>(above() + below());
    s.up *= f;
    s.down *= f;
  }
  return s;
}

Glyph resample(const Glyph& g, const FitScale& scale, const RowPlan* plan) {
  Glyph out = g;
  out.advance = static_cast<int>(std::lround(g.advance * scale.across));
  const int w = g.bitmap.width();
  const int h = g.bitmap.height();
  std::vector<std::pair<int, int>> columns =
      Axis::roundedSpans(g.x_offset, w, [&](int x) { return x * scale.across; });
  for (int x = 0; plan && x < w; ++x) {
    const int c = g.x_offset + x;
    if (c >= 0 && c < static_cast<int>(plan->across.size())) {
      const int to = plan->across[static_cast<std::size_t>(c)];
      columns[static_cast<std::size_t>(x)] = {to, to + 1};
    }
  }
  const Axis across(std::move(columns));
  // Rows from the top: source row y's top edge stands top() - y above the baseline. A planned
  // row goes where the plan puts it; the others by the scale.
  std::vector<std::pair<int, int>> spans = Axis::roundedSpans(0, h, [&](int y) {
    const double up = g.top() - y;
    return -(up >= 0 ? up * scale.up : up * scale.down);
  });
  for (int y = 0; plan && y < h; ++y) {
    const int k = g.top() - y;  // this row's top edge above the baseline
    const auto above = static_cast<std::size_t>(k - 1);
    const auto below = static_cast<std::size_t>(-k);
    auto& span = spans[static_cast<std::size_t>(y)];
    if (k >= 1 && above < plan->up.size()) span = {-plan->up[above], -plan->up[above] + 1};
    if (k <= 0 && below < plan->down.size()) span = {plan->down[below] - 1, plan->down[below]};
  }
  const Axis down(std::move(spans));
  out.x_offset = across.low();
  out.y_offset = -(down.low() + down.dots());
  if (w == 0 || h == 0) {
    out.bitmap = Bitmap(0, 0);
    return out;
  }
  out.bitmap = Bitmap(across.dots(), down.dots());
  for (int y = 0; y < h; ++y) {
    const auto [r0, r1] = down.dotsOf(y);
    for (int x = 0; x < w; ++x) {
      if (!g.bitmap.dot(x, y)) continue;
      const auto [c0, c1] = across.dotsOf(x);
      for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) out.bitmap.set(c, r);
      }
    }
  }
  return out;
}

void keepHeadRule(Glyph& g) {
  Bitmap& b = g.bitmap;
  int ink_right = 0;
  bool inked = false;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width();) {
      if (!b.dot(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < b.width() && b.dot(end, y)) ++end;
      if (end - x > 1) {
        for (int c = x; c < end; ++c) {
          if ((c + g.x_offset) % 2 != 0) b.set(c, y, false);
        }
      }
      x = end;
    }
    for (int x = 0; x < b.width(); ++x) {
      if (!b.dot(x, y)) continue;
      ink_right = inked ? std::max(ink_right, g.x_offset + x + 1) : g.x_offset + x + 1;
      inked = true;
    }
  }
  if (inked) g.advance = std::max(g.advance, ink_right + 1);
}

}  // namespace formats
