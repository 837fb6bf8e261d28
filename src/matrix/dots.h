#pragma once
// The three dot shapes of the graphics matrix and the plus-shaped cursor, pixel for pixel.
#include "pc/screen.h"

namespace matrix {

// Hollow outline of an off cell (24 pixels). Open at the top and bottom so that vertical
// neighbours share their bars.
void drawDotRing(pc::Screen& screen, int x, int y);
// The outline with its interior cleared (erases a solid dot that was there).
void drawDotClear(pc::Screen& screen, int x, int y);
// Filled dot of an on cell (131 pixels).
void drawDotSolid(pc::Screen& screen, int x, int y);
// The five-pixel plus around a cell centre, in colour 1 (on) or 0 (off).
void drawCursorMark(pc::Screen& screen, int x, int y, bool on);

}  // namespace matrix
