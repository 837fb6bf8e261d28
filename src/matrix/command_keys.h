#pragma once
// An editor's command keys as a table: each key and the member that runs its command, named as
// the help panel names the key.
#include <array>
#include <cstddef>
#include <cstdint>

namespace matrix {

// Marks a command that may change the font in memory (a load, a store).
inline constexpr bool kChangesFont = true;

template <typename E>
struct CommandKey {
  std::uint8_t code;  // the extended key code
  void (E::*run)();
  // The font is noted before the command, so that its change becomes an undo step.
  bool changes_font = false;
};

// Runs the command of `code`; false when the table has none for it.
template <typename E, std::size_t N>
bool runCommandKey(E& editor, const std::array<CommandKey<E>, N>& keys, std::uint8_t code) {
  for (const CommandKey<E>& key : keys) {
    if (key.code == code) {
      if (key.changes_font) editor.noteFont();
      (editor.*key.run)();
      return true;
    }
  }
  return false;
}

}  // namespace matrix
