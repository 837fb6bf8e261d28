// Stand-in for the ROM design, drawn from the old 5 by 7 shapes so that the printer's modes
// can be built against the interface; the real design replaces this file.
#include "printview/rom_font.h"

#include "printview/builtin_font.h"
#include "printview/paper.h"

namespace printview::rom {
namespace {

constexpr std::array<FaceGeometry, 3> kGeometries = {{
    {9, 12, kUnitsPerInch / 120, kNinePinPitch, 6, printhead::HeadMode::kFxDownload},
    {24, 12, kUnitsPerInch / 120, kLqPinPitch, 20, printhead::HeadMode::kLqDraft},
    {24, 36, kUnitsPerInch / 360, kLqPinPitch, 20, printhead::HeadMode::kLqLetter},
}};

Glyph build(Face face, char32_t character) {
  const std::uint8_t code =
      character >= 32 && character < 127 ? static_cast<std::uint8_t>(character) : 0;
  const printview::Glyph& g = builtinGlyph(code);
  Glyph out;
  const FaceGeometry& geo = kGeometries[static_cast<std::size_t>(face)];
  out.width = static_cast<std::uint8_t>(geo.cell_columns);
  out.proportional = out.width;
  const int block = face == Face::kNinePin ? 1 : 3;
  const int step = face == Face::kLqLetter ? 6 : 2;
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int c = 0; c < kGlyphColumns; ++c) {
      if (!((g[static_cast<std::size_t>(r)] >> (kGlyphColumns - 1 - c)) & 1)) continue;
      for (int dx = 0; dx < block; ++dx) {
        const auto col = static_cast<std::size_t>(c * step + dx * (step / 2));
        for (int dy = 0; dy < block; ++dy) out.columns[col] |= 1u << (r * block + dy);
      }
    }
  }
  return out;
}

}  // namespace

const FaceGeometry& geometry(Face face) {
  return kGeometries[static_cast<std::size_t>(face)];
}

const Glyph& glyph(Face face, char32_t character, Variant) {
  thread_local Glyph g;
  g = build(face, character);
  return g;
}

EpsonCharacter epsonCharacter(std::uint8_t code, int, bool) {
  return {static_cast<char32_t>(code & 0x7F), code >= 128};
}

char32_t proprinterCharacter(std::uint8_t code) {
  return code;
}

}  // namespace printview::rom
