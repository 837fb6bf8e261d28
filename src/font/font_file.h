#pragma once
// Reading and writing an editor's whole font file through the PC's file numbers: the bytes are
// gathered first and decoded afterwards, and a save writes bytes assembled beforehand, so that
// neither a question nor a fault leaves a file half written.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/editor.h"
#include "pc/machine.h"

namespace font {

struct FileBytes {
  std::string name;  // as typed
  std::string bytes;
  // False when the file held more than the limit: `bytes` is only its start.
  bool whole = true;
  // A font of another format, as the machine's font import read it; `bytes` is then empty.
  std::optional<pc::ImportedFont> imported;
  // A file the editor cannot use (past the bound on a font's size, a foreign font of which the
  // layout holds nothing, one damaged that cannot be the editor's own either): `why` says why
  // and `bytes` is empty.
  bool refused = false;
  // In words: why a file that began like a foreign font was not read as one, or why it was
  // refused; empty when it began like none.
  std::string why;
};

// What an editor's own files are, to tell one from a damaged foreign font: the sizes of their
// raw column bytes, each with or without the end mark 26 after it (two-pass, sideways: such
// bytes may begin with anything). None for the files of commands (normal, LQ), which begin
// with an escape as no foreign font does.
using OwnSizes = std::span<const std::size_t>;

// Reads file `name` as file number `number`, at most `limit` bytes, and closes it. A file whose
// file system says it is past pc::kLargestFontFile is refused before any of it is read. When
// the machine has a font import and the file's first bytes may be a font it knows, the import
// reads the file, and its characters for `layout` come back in place of the bytes; when it is
// no foreign font, it is the editor's own only when it has one of the `own` sizes, and is
// refused otherwise. A long read stops on Ctrl-C (pc::Break) or an ending signal (pc::Hangup).
// Errors as pc::Error; the file is closed on every path.
FileBytes readFontFile(pc::Machine& machine, int number, const std::string& name,
                       const pc::FontLayout& layout, std::size_t limit, OwnSizes own);

// Row 25 after a load that says something of the file: "NAME: " and `message`, within the 80
// columns; a long name gives way from its left end.
std::string fileLine(std::string_view name, std::string_view message);

// The words for a file the editor cannot use: `why` in the prompt line's capitals, cut to fit
// the line, and the error number.
std::string refusalText(std::string_view why);

// When the file was refused, says why on row 25 and gives true; the font in memory is then
// left as it was.
bool refuseLoad(matrix::Editor& editor, const FileBytes& file);

// "IMPORTED 256, 183 CLIPPED, 12 MISSING": the characters an import stored and what of the font
// was left out; counts of 0 are not named.
std::string importReport(const pc::ImportedFont& font, int stored);

// Row 25 after an import: the file's name and the import's report.
void endImport(matrix::Editor& editor, const FileBytes& file, int stored);

// Writes the font file `file_bytes`, its codec's whole file with the end mark 26 at its end, as
// file number `number`.
void writeFontFile(pc::Files& files, int number, const std::string& name,
                   std::string_view file_bytes);

// The file number the editors' loads and saves use.
inline constexpr int kFontFileNumber = 1;

// A save's end: the font file written, then the prompt line cleared.
void endSave(matrix::Editor& editor, const std::string& name, std::string_view file_bytes);

// The prompt line after a load: "FONT FILE READ ERROR" and the number after `indent` when the
// read had an error, else cleared.
void endLoad(matrix::Editor& editor, std::optional<int> error, std::string_view indent = "   ");

// The load of an editor whose font is its define commands in the order read (normal, LQ): the
// old font is gone whatever the file held, the characters go into slots from 0 with
// put(slot, character), then keep() marks the font as matching a file. A file that could not
// be used at all (see refuseLoad) leaves the font alone.
template <typename Decoded, typename Put, typename Keep>
void storeLoadedCommands(matrix::Editor& editor, const FileBytes& file, const Decoded& decoded,
                         Put&& put, Keep&& keep) {
  if (refuseLoad(editor, file)) return;
  int& last = editor.state().last_slot;
  last = -1;
  for (const auto& c : decoded.characters) put(++last, c);
  keep();
  if (file.imported) {
    // What the import left out matters more than the full table's read error.
    endImport(editor, file, last + 1);
    return;
  }
  endLoad(editor, decoded.error);
}

}  // namespace font
