#pragma once
// The PC's 8x8 character set (code page 437), for text in the graphics mode and screenshots.
#include "pc/screen.h"

namespace graphics {

// All 256 codes; generated at build time from the Linux console fonts.
const pc::Font8x8& pcFont();

}  // namespace graphics
