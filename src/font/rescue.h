#pragma once
// Keeping a font that was never saved when the program is ended from outside (a closed
// terminal, SIGTERM) or by a fatal fault: the editor's font goes into a rescue file in its own
// font-file layout, and the next start of that editor says that the file is there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "matrix/editor.h"
#include "pc/machine.h"
#include "textio/dialog.h"

namespace font {

// The font's file bytes when it was last saved or loaded (or at start-up), to tell whether
// the font in memory has changed since.
class SavedFont {
 public:
  void keep(std::string file_bytes) { kept_ = std::move(file_bytes); }
  bool changed(std::string_view file_bytes) const { return file_bytes != kept_; }

 private:
  std::string kept_;
};

// Runs `run` (an editor's loop). When it ends by pc::Hangup or by another exception that is
// not pc::Break, and `unsaved()` gives bytes (the font as its rescue file holds it, when it
// changed since it was saved or loaded), every open file is dropped, the bytes are written
// with the file system's writeRescue(stem) and the ending goes on as pc::Hangup(signal, the
// file's name) or as a std::runtime_error whose message names the file. Nothing is written
// when nothing changed, and then the ending goes on unchanged. A rescue that cannot be written
// ends the run as it would have ended (a fatal fault's message says that the font was lost).
void runRescuing(pc::Machine& machine, const std::string& stem, const std::function<void()>& run,
                 const std::function<std::optional<std::string>()>& unsaved);

inline constexpr std::string_view kLoadHint = "LOAD IT WITH F3";
// The row 25 note for a rescue file `name`: "RESCUED FONT: name (hint)", the name cut from
// the left to fit the line.
std::string rescueNote(std::string_view name, std::string_view hint = kLoadHint);
// When the file system holds a rescue file for `stem`, writes its note on the prompt line;
// true when it did.
bool announceRescue(pc::Machine& machine, textio::Dialog& dialog, const std::string& stem,
                    std::string_view hint = kLoadHint);
// An editor's start: its screen and empty matrix, then `note` (which may write on the prompt
// line), then the editing loop until F10.
void startNoting(matrix::Editor& editor, const std::function<void()>& note);
// The same with the note of a rescue file for `stem`.
void startNotingRescue(matrix::Editor& editor, const std::string& stem);

}  // namespace font
