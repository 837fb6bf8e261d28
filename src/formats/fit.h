#pragma once
// Glyphs redrawn on another grid of dots: a source's pixels onto a printer's columns and rows,
// smaller where the source is taller than the matrix, and thinned where the head cannot fire
// a pin in neighbouring columns, so that what the fitted glyph shows is what the paper gets.
#include <optional>
#include <vector>

#include "formats/glyph_set.h"

namespace formats {

// Output dots a source pixel: columns across, rows above the baseline and rows below it. Above
// and below scale apart so that a font's letters reach the matrix's top and its descenders
// its bottom.
struct FitScale {
  double across = 1;
  double up = 1;
  double down = 1;
};

// How far the font's letters and digits reach above the baseline (the height a quarter of them
// reach: capitals and ascenders) and below it (the bottom of the lowest), in its pixels: the
// extent a reader needs. Nothing when the font has none of them.
struct LetterInk {
  int top = 0;
  int depth = 0;
};
std::optional<LetterInk> letterInk(const GlyphSet& set);
// The same for one glyph: the top edge of its highest dot and the depth of its lowest below the
// baseline (0 when it stands on or above it).
std::optional<LetterInk> glyphInk(const Glyph& glyph);

// The rows above and below the baseline a font's letters keep on a matrix of `ascent` and
// `descent` rows: the scale that brings `ink` within them, or 1 where it already is. With
// `enlarge`, a font whose letters stand less than three quarters of `ascent` is drawn larger,
// its letters to `ascent` (its descenders no deeper than `descent`); otherwise a font is never
// enlarged.
struct RowScale {
  double up = 1;
  double down = 1;
  bool shrinks() const { return up < 1 || down < 1; }
  bool scales() const { return up != 1 || down != 1; }
};
RowScale rowScale(const LetterInk& ink, int ascent, int descent, bool enlarge = false);
// The scale for one glyph of a font drawn at `font`: the font's, or less for a glyph that would
// still stand above `ascent`, reach below `descent` or span more than `rows` in all (an accented
// capital, a box-drawing character), so that it is drawn whole rather than clipped.
RowScale glyphScale(const RowScale& font, const LetterInk& ink, int ascent, int descent, int rows);

// Where a font's rows go when its letters are drawn in fewer: up[k - 1] is the output row
// (1 = the first above the baseline) of source row k above it, down[k - 1] that (1 = the first
// below) of source row k below it. Neighbouring rows merge where the letters differ least
// between them, so that a pixel font gives up the rows it can best spare (a second row of a
// thick bar, a row of upright stems) rather than those rounding picks (an e's bar).
// across[c] is the output column (0 = the origin's) of source column c from the origin, where
// the font is drawn narrower: neighbouring columns merge likewise, so that the stems of an m
// stay apart.
struct RowPlan {
  std::vector<int> up;
  std::vector<int> down;
  std::vector<int> across;
};
RowPlan planRows(const GlyphSet& set, const LetterInk& ink, const RowScale& scale);
// The plan of one glyph's own rows, for a glyph whose blank rows the font's plan would close
// (the gap of an !, the dot of an i): its `ink` into the rows `scale` gives it.
RowPlan planGlyphRows(const Glyph& glyph, const LetterInk& ink, const RowScale& scale);
// The blank rows between inked ones in the glyph, each run of them once.
int rowGaps(const Glyph& glyph);

// The columns from the origin to the letters' right edge drawn `across` as wide (less than 1);
// empty where the font is not drawn narrower.
std::vector<int> planColumns(const GlyphSet& set, double across);

// The glyph drawn on the output grid: each source pixel lights the output dots between the
// places its edges land, rounded to the grid, and at least one, so that every stroke keeps a
// dot across its width and none along its length is lost; where pixels crowd onto a dot, any
// ink among them lights it. Rounding the edges rather than the pixels keeps strokes and the
// gaps between them as even as the grid allows. The advance scales with the glyph.
// With a plan, the rows it covers go where it puts them.
Glyph resample(const Glyph& glyph, const FitScale& scale, const RowPlan* plan = nullptr);

// What a head that cannot fire a pin in neighbouring columns prints of the glyph, made the
// glyph: each row's runs of dots keep one column in two, the same columns in every row (those
// an even number from the origin) so that upright strokes stay straight. The advance grows to
// leave a blank column after the ink, so that the rule holds on into the next character too.
void keepHeadRule(Glyph& glyph);

}  // namespace formats
