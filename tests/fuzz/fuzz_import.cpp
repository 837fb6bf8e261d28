// Any bytes through an editor's Load Font From Disk import: a file is the editor's own unless
// it parses whole as a foreign font, and imported characters are records the layout holds.
#include <cstdint>
#include <string_view>

#include "formats/editor_fonts.h"
#include "formats/foreign_fonts.h"
#include "fuzz_check.h"

namespace {

using pc::EditorLayout;

constexpr pc::FontLayout kLayouts[] = {
    {EditorLayout::kFx},          {EditorLayout::kProprinter},     {EditorLayout::kTwoPass},
    {EditorLayout::kSideways, 1}, {EditorLayout::kSideways, 6},    {EditorLayout::kLqDraft},
    {EditorLayout::kLq},          {EditorLayout::kLqProportional},
};

std::size_t columnsOf(const pc::FontLayout& layout, const pc::GlyphRecord& r) {
  switch (layout.layout) {
    case EditorLayout::kFx:
    case EditorLayout::kProprinter:
      return 11;
    case EditorLayout::kTwoPass:
      return 48;
    case EditorLayout::kSideways:
      return static_cast<std::size_t>(formats::sidewaysColumns(layout.sideways_type));
    default:
      return 3 * static_cast<std::size_t>(r.width);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The layout by the length, so that every byte of the input stays the file's.
  const pc::FontLayout& layout = kLayouts[size % std::size(kLayouts)];
  // The import's own code page, made once: making one sorts its way back.
  static const formats::ForeignFonts fonts;
  // Recognised once, as the import recognises it: a second parse would halve the inputs run.
  formats::ForeignRead read = formats::readForeign(bytes);
  const bool foreign = read.format.has_value();
  const pc::ImportResult r = fonts.importRead(bytes, std::move(read), layout);
  switch (r.kind) {
    case pc::ImportResult::Kind::kOwn:
      fuzz::check(!foreign && r.font.records.empty());
      break;
    case pc::ImportResult::Kind::kRefused:
      fuzz::check(foreign && r.font.records.empty() && !r.why.empty());
      break;
    case pc::ImportResult::Kind::kImported:
      fuzz::check(foreign && !r.font.records.empty());
      fuzz::check(r.font.clipped >= 0 && r.font.missing >= 0 && r.font.out_of_range >= 0);
      for (const pc::GlyphRecord& g : r.font.records) {
        fuzz::check(g.code >= 0 && g.code <= 255);
        fuzz::check(g.columns.size() == columnsOf(layout, g));
        if (layout.layout == EditorLayout::kLqProportional) {
          fuzz::check(g.left == 0 && g.right == 0);
        }
      }
      break;
  }
  return 0;
}
