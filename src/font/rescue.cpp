/*
 * Runs an editor's loop and, when an exception ends it, tries to put the unsaved font into a
 * rescue file before the exception travels on. The rethrown exception carries the file's name
 * where one was written. At the next start the same stem finds that file again, and a one-line
 * note about it goes on the prompt line before editing begins.
 */
#include "font/rescue.h"

#include <stdexcept>

#include "pc/error.h"
#include "textio/forms.h"

namespace font {
namespace {

constexpr std::string_view kNoteStart = "RESCUED FONT: ";
constexpr std::size_t kLineWidth = 80;

// Writes the rescue file; its name, or nothing when it could not be written.
std::optional<std::string> rescue(pc::Machine& machine, const std::string& stem,
                                  const std::function<std::optional<std::string>()>& unsaved,
                                  bool& needed) {
  machine.files.abandonAll();
  const std::optional<std::string> bytes = unsaved();
  // Tells apart the two empty results: false means there was nothing to save, true with no name
  // means the write failed.
  needed = bytes.has_value();
  if (!bytes) return std::nullopt;
  try {
    return machine.files.fileSystem().writeRescue(stem, *bytes);
  } catch (const pc::Error&) {
    return std::nullopt;
  }
}

}  // namespace

void runRescuing(pc::Machine& machine, const std::string& stem, const std::function<void()>& run,
                 const std::function<std::optional<std::string>()>& unsaved) {
  bool needed = false;
  try {
    run();
  } catch (const pc::Break&) {
    // Caught ahead of the general handler, so a Break passes through with no rescue attempted.
    throw;
  } catch (const pc::Hangup& hangup) {
    const auto name = rescue(machine, stem, unsaved, needed);
    if (!name) throw;
    throw pc::Hangup(hangup.signal(), *name);
  } catch (const std::exception& fault) {
    const auto name = rescue(machine, stem, unsaved, needed);
    if (name) {
      throw std::runtime_error(std::string(fault.what()) + "; the unsaved font was written to " +
                               *name);
    }
    // Nothing was unsaved, so the original exception goes on with its own type; the throws around
    // it replace it with a runtime_error.
    if (!needed) throw;
    throw std::runtime_error(std::string(fault.what()) +
                             "; the unsaved font could not be written to a rescue file");
  }
}

std::string rescueNote(std::string_view name, std::string_view hint) {
  // The 3 counts the blank and the two brackets. With the 14-character start and the 15-character
  // default hint, 80 - 14 - 15 - 3 leaves 48 for the name. The arithmetic is unsigned, so a hint
  // may have at most 63 characters.
  const std::size_t room = kLineWidth - kNoteStart.size() - hint.size() - 3;
  std::string note(kNoteStart);
  note += textio::fitName(name, room);
  note += " (";
  note += hint;
  note += ")";
  return note;
}

bool announceRescue(pc::Machine& machine, textio::Dialog& dialog, const std::string& stem,
                    std::string_view hint) {
  const auto name = machine.files.fileSystem().findRescue(stem);
  if (!name) return false;
  dialog.clearPromptLine();
  dialog.say(rescueNote(*name, hint));
  return true;
}

void startNoting(matrix::Editor& editor, const std::function<void()>& note) {
  editor.placeCursor();
  editor.drawEditorScreen();
  editor.eraseMatrix();
  // Has to come before run(), which keeps control until editing ends.
  note();
  editor.run();
}

void startNotingRescue(matrix::Editor& editor, const std::string& stem) {
  startNoting(editor, [&] { announceRescue(editor.machine(), editor.dialog(), stem); });
}

}  // namespace font
