#pragma once
// Whole-drawing changes. Each works within the editor's rows and columns and leaves the rest
// of the grid alone.
#include "matrix/dot_matrix.h"

namespace matrix {

// Moves every dot `down` rows and `right` columns (negative: up, left). Dots pushed over the
// edge are lost; the rows and columns uncovered are blank.
void shiftDots(DotMatrix& m, Bounds b, int down, int right);
// Left to right.
void mirrorDots(DotMatrix& m, Bounds b);
// Upside down.
void flipDots(DotMatrix& m, Bounds b);
// Every dot on becomes off and every dot off on.
void invertDots(DotMatrix& m, Bounds b);
// A quarter turn clockwise of the drawing about the centre of the box around its dots, kept
// inside the matrix; on a square matrix it always fits. False, and nothing changed, when the
// turned drawing is too high or too wide for the matrix.
bool rotateDots(DotMatrix& m, Bounds b);

}  // namespace matrix
