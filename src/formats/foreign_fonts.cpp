#include "formats/foreign_fonts.h"

#include <memory>

#include "formats/convert.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "pc/error.h"

namespace formats {
namespace {

// Enough for every signature looked at, after a gzip header too.
constexpr std::size_t kSignatureBytes = 16;

std::optional<EditorTarget> targetOf(std::string_view layout) {
  EditorTarget t;
  constexpr std::string_view kSideways = "sideways-";
  if (layout.substr(0, kSideways.size()) == kSideways) {
    const std::string_view type = layout.substr(kSideways.size());
    if (type.size() != 1 || type[0] < '1' || type[0] > '7') return std::nullopt;
    t.layout = Layout::kSideways;
    t.sideways_type = type[0] - '0';
    return t;
  }
  const std::optional<Layout> l = layoutNamed(layout);
  if (!l || *l == Layout::kSideways) return std::nullopt;
  t.layout = *l;
  return t;
}

bool bdfOrPsfSignature(std::string_view head) {
  return head.substr(0, 9) == "STARTFONT" ||
         (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x36 && head[1] == 0x04) ||
         (head.size() >= 4 && head.substr(0, 4) == std::string_view("\x72\xB5\x4A\x86", 4));
}

// An editor file of the layout by its shape: the exact length of a two-pass or sideways file,
// or a define command of the normal or LQ editor somewhere in it.
bool ownShape(std::string_view bytes, const EditorTarget& t) {
  const std::optional<EditorGuess> guess = guessEditorFile(bytes);
  switch (t.layout) {
    case Layout::kTwoPass:
      return guess && guess->layout == Layout::kTwoPass;
    case Layout::kSideways:
      return guess && guess->layout == Layout::kSideways &&
             sidewaysColumns(guess->sideways_type) == sidewaysColumns(t.sideways_type);
    case Layout::kFx:
    case Layout::kProprinter:
      return bytes.find(std::string_view("\x1b&\x00", 3)) != std::string_view::npos ||
             bytes.find(std::string_view("\x1b=\x0f\x00\x14", 5)) != std::string_view::npos;
    default:
      return bytes.find(std::string_view("\x1b&\x00", 3)) != std::string_view::npos;
  }
}

std::string readAll(pc::InputFile& in, std::string head) {
  while (const auto b = in.next()) head += static_cast<char>(*b);
  return head;
}

}  // namespace

std::optional<std::string> ForeignFonts::convert(pc::FileSystem& fs, const std::string& name,
                                                 std::string_view layout) {
  const std::optional<EditorTarget> target = targetOf(layout);
  if (!target) return std::nullopt;
  std::unique_ptr<pc::InputFile> in;
  try {
    in = fs.openRead(name);
  } catch (const pc::Error&) {
    return std::nullopt;  // the editor's own open reports it
  }
  std::string head;
  while (head.size() < kSignatureBytes) {
    const auto b = in->next();
    if (!b) break;
    head += static_cast<char>(*b);
  }
  if (!isGzip(head) && !bdfOrPsfSignature(head)) return std::nullopt;
  const std::string bytes = readAll(*in, std::move(head));
  if (isGzip(bytes)) {
    try {
      if (!bdfOrPsfSignature(gunzip(bytes, kSignatureBytes, true))) return std::nullopt;
    } catch (const FormatError&) {
      if (ownShape(bytes, *target)) return std::nullopt;
      throw pc::Error(pc::ErrorNumber::kInputPastEnd);
    }
  }
  if ((target->layout == Layout::kTwoPass || target->layout == Layout::kSideways) &&
      ownShape(bytes, *target)) {
    return std::nullopt;
  }
  try {
    const Source source = readBdfOrPsf(bytes, CodePage(CodePage::Kind::kCp437));
    return writeEditorFile(source.set, *target).bytes;
  } catch (const FormatError&) {
    if (ownShape(bytes, *target)) return std::nullopt;
    throw pc::Error(pc::ErrorNumber::kInputPastEnd);
  }
}

}  // namespace formats
