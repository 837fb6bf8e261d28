#pragma once
// An editor's command keys as a table: each key and the member that runs its command, named as
// the help panel names the key.
#include <array>
#include <cstddef>
#include <cstdint>

namespace matrix {

template <typename E>
struct CommandKey {
  std::uint8_t code;  // the extended key code
  void (E::*run)();
};

// Runs the command of `code`; false when the table has none for it.
template <typename E, std::size_t N>
bool runCommandKey(E& editor, const std::array<CommandKey<E>, N>& keys, std::uint8_t code) {
  for (const CommandKey<E>& key : keys) {
    if (key.code == code) {
      (editor.*key.run)();
      return true;
    }
  }
  return false;
}

}  // namespace matrix
