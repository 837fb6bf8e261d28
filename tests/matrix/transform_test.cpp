/*
 * Checks the dot transformations and the undo history on their own, without an editor. The
 * transformation tests draw a picture from strings, apply one function within a Bounds and read
 * that area back as strings, so that a failure shows both pictures. The history test uses made-up
 * snapshots and plays the caller's part: it hands over the drawing before each change and keeps
 * the current one itself.
 */
#include "matrix/transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/history.h"

namespace {

using matrix::Bounds;
using matrix::DotMatrix;

// Rows of "#" (on) and "." (off) from the top left; the grid beyond stays as it was.
void draw(DotMatrix& m, const std::vector<std::string>& rows) {
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // A "." turns its cell off rather than skipping it, so a full-size picture replaces an earlier
    // one without a clear.
    for (int j = 0; j < static_cast<int>(rows[i].size()); ++j) m.set(i, j, rows[i][j] == '#');
  }
}

std::vector<std::string> picture(const DotMatrix& m, Bounds b) {
  std::vector<std::string> rows;
  for (int i = 0; i <= b.last_row; ++i) {
    std::string row;
    for (int j = 0; j <= b.last_col; ++j) row += m.on(i, j) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Bounds holds the last row and column, not the sizes, so loops over it run with <=.
constexpr Bounds kSmall{2, 3};  // 3 rows by 4 columns

struct TransformCase {
  const char* what;
  // A plain function pointer takes both the captureless lambdas and the functions themselves.
  // rotateDots returns a result, so it does not fit here.
  void (*apply)(DotMatrix&, Bounds);
  std::vector<std::string> after;
};

TEST(Transforms, EachWorksWithinTheMatrixAndLosesWhatLeavesIt) {
  const std::vector<std::string> before = {
      "##..",
      "#..#",
      "...#",
  };
  // shiftDots takes the row step before the column step. Shifted right, "#..#" becomes ".#..": the
  // dot in column 3 leaves and does not come round to column 0.
  const TransformCase cases[] = {
      {"shift right",
       [](DotMatrix& m, Bounds b) { matrix::shiftDots(m, b, 0, 1); },
       {".##.", ".#..", "...."}},
      {"shift left",
       [](DotMatrix& m, Bounds b) { matrix::shiftDots(m, b, 0, -1); },
       {"#...", "..#.", "..#."}},
      {"shift up",
       [](DotMatrix& m, Bounds b) { matrix::shiftDots(m, b, -1, 0); },
       {"#..#", "...#", "...."}},
      {"shift down",
       [](DotMatrix& m, Bounds b) { matrix::shiftDots(m, b, 1, 0); },
       {"....", "##..", "#..#"}},
      {"mirror", matrix::mirrorDots, {"..##", "#..#", "#..."}},
      {"upside down", matrix::flipDots, {"...#", "#..#", "##.."}},
      {"invert", matrix::invertDots, {"..##", ".##.", "###."}},
  };
  for (const TransformCase& c : cases) {
    DotMatrix m;
    draw(m, before);
    // These lie one column right of last_col 3 and one row below last_row 2. A shift left that
    // read too far would bring the first into (0, 3), a shift up the second into (2, 0).
    m.set(0, 4, true);  // beyond the matrix: never moved, never lost
    m.set(3, 0, true);
    c.apply(m, kSmall);
    EXPECT_EQ(picture(m, kSmall), c.after) << c.what;
    EXPECT_TRUE(m.on(0, 4) && m.on(3, 0)) << c.what;
  }
}

TEST(Transforms, RotationTurnsTheDrawingInPlace) {
  constexpr Bounds kWide{3, 6};  // 4 rows by 7 columns, like no square matrix
  DotMatrix m;
  draw(m, {
              ".......",
              "..###..",
              "..#....",
              ".......",
          });
  // The turn is clockwise: the box of 2 rows by 3 columns becomes 3 by 2, and its left column,
  // read from the bottom up, is the new top row "##".
  ASSERT_TRUE(matrix::rotateDots(m, kWide));
  EXPECT_EQ(picture(m, kWide), (std::vector<std::string>{
                                   ".......",
                                   "..##...",
                                   "...#...",
                                   "...#...",
                               }));
  // Four turns give the drawing back where it was.
  const matrix::Snapshot once = m.snapshot();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(matrix::rotateDots(m, kWide));
  // Compared with the drawing after the first turn, not with the one first drawn.
  EXPECT_EQ(m.snapshot(), once);

  // Turned near an edge, the drawing is kept inside.
  DotMatrix edge;
  draw(edge, {
                 "#######",
                 ".......",
                 ".......",
                 ".......",
             });
  EXPECT_FALSE(matrix::rotateDots(edge, kWide));  // seven high does not fit four rows
  draw(edge, {
                 "####...",
                 "#......",
                 ".......",
                 ".......",
             });
  // Two rows by four columns become four by two. That height fits only in rows 0 to 3, so the
  // drawing is pushed down, while columns 1 and 2 keep the middle of the old 0 to 3.
  ASSERT_TRUE(matrix::rotateDots(edge, kWide));
  EXPECT_EQ(picture(edge, kWide), (std::vector<std::string>{
                                      ".##....",
                                      "..#....",
                                      "..#....",
                                      "..#....",
                                  }));
}

TEST(Transforms, OnASquareMatrixEveryDrawingTurns) {
  constexpr Bounds kSquare{2, 2};
  DotMatrix m;
  draw(m, {"#..", "#..", "##."});
  ASSERT_TRUE(matrix::rotateDots(m, kSquare));
  EXPECT_EQ(picture(m, kSquare), (std::vector<std::string>{"###", "#..", "..."}));
  // A drawing out to every edge turns as the whole matrix.
  draw(m, {"##.", "#..", "#.#"});
  ASSERT_TRUE(matrix::rotateDots(m, kSquare));
  EXPECT_EQ(picture(m, kSquare), (std::vector<std::string>{"###", "..#", "#.."}));
  DotMatrix empty;
  // With no dots the turn still succeeds, so true does not mean that something changed.
  EXPECT_TRUE(matrix::rotateDots(empty, kSquare));
  EXPECT_EQ(empty.snapshot(), matrix::Snapshot{});
}

TEST(UndoHistory, UndoRedoAndTheOldestStepsForgotten) {
  matrix::UndoHistory h;
  const auto drawing = [](int n) {
    matrix::Snapshot s{};
    // The + 1 keeps drawing(0) from being blank, and the value tells apart drawings that share a
    // row.
    s[n % matrix::kGridRows] = static_cast<std::uint64_t>(n) + 1;
    return s;
  };
  // The drawing alone: no font, no values.
  matrix::FontValues values{};
  // s goes in as the current drawing, which a later redo gives back, and comes out as the one
  // restored.
  const auto undo = [&](matrix::Snapshot& s) {
    return h.undo({s, {}, values}) != matrix::UndoHistory::Moved::kNothing;
  };
  const auto redo = [&](matrix::Snapshot& s) {
    return h.redo({s, {}, values}) != matrix::UndoHistory::Moved::kNothing;
  };
  // Drawings 0..299, each change recorded with the drawing before it.
  constexpr int kChanges = 300;
  // This records drawings 0 to 298; drawing 299 is the current one and is in no record yet.
  for (int n = 1; n < kChanges; ++n) h.record(drawing(n - 1));
  matrix::Snapshot current = drawing(kChanges - 1);
  int undone = 0;
  while (undo(current)) {
    ++undone;
    ASSERT_EQ(current, drawing(kChanges - 1 - undone));
  }
  EXPECT_EQ(undone, matrix::UndoHistory::kSteps);
  EXPECT_GE(matrix::UndoHistory::kSteps, 200);
  EXPECT_EQ(current, drawing(kChanges - 1 - undone));  // nothing more to undo: unchanged
  ASSERT_TRUE(redo(current));
  ASSERT_TRUE(redo(current));
  // The undos ended at drawing 299 - undone, and two redos go two drawings forward from there.
  EXPECT_EQ(current, drawing(kChanges - 1 - undone + 2));
  // A new change drops what could still be redone.
  h.record(current);
  current = drawing(999);
  EXPECT_FALSE(redo(current));
  ASSERT_TRUE(undo(current));
  EXPECT_EQ(current, drawing(kChanges - 1 - undone + 2));
}

}  // namespace
