#pragma once
// The dialogues that every editor's commands share: the character-value question and its
// checks, the question for a stored character, the empty-font refusal and the Review Font key
// loop.
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "matrix/editor.h"
#include "textio/forms.h"

namespace matrix {

inline constexpr std::string_view kCharacterValuePrompt = "CHARACTER VALUE IN DECIMAL?";
inline constexpr std::string_view kStartingValuePrompt = "STARTING CHARACTER VALUE IN DECIMAL?";
inline constexpr std::string_view kReviewKeys = "+ TO GO FORWARD, - TO GO BACKWARD ?";

// What a command does with a value it cannot take.
enum class Refusal {
  kStop,       // "   ERROR" on a cleared prompt line; the command ends
  kSayError,   // "   ERROR" after the reply, then the question again
  kAskInstead  // the question `again_prompt` in its place
};

// The character-value question of a command: by default any number, typed, and a refusal stops
// the command.
struct CodeQuestion {
  std::string_view prompt = kCharacterValuePrompt;
  int first = INT_MIN;  // the values the command takes
  int last = INT_MAX;
  // An empty reply takes the value remembered from F4 or F9; outside the range it stops the
  // command. Otherwise an empty reply is error 5, as the cancel test makes it.
  bool reuses_remembered = false;
  Refusal refusal = Refusal::kStop;
  std::string_view again_prompt;  // for Refusal::kAskInstead

  constexpr CodeQuestion asking(std::string_view text) const {
    CodeQuestion q = *this;
    q.prompt = text;
    return q;
  }
  constexpr CodeQuestion taking(int from, int to) const {
    CodeQuestion q = *this;
    q.first = from;
    q.last = to;
    return q;
  }
  constexpr CodeQuestion reusingRemembered() const {
    CodeQuestion q = *this;
    q.reuses_remembered = true;
    return q;
  }
  constexpr CodeQuestion refusing(Refusal how, std::string_view again = {}) const {
    CodeQuestion q = *this;
    q.refusal = how;
    q.again_prompt = again;
    return q;
  }
  constexpr bool takes(int value) const { return value >= first && value <= last; }
};

// Any number, and a code 0 to 255.
inline constexpr CodeQuestion kAnyValue{};
inline constexpr CodeQuestion kCodeValue = kAnyValue.taking(0, 255);

struct CharacterValue {
  int value = 0;
  bool remembered = false;  // taken from an empty reply
};

// Asks on the cleared prompt line until a value the question takes; nothing after a cancel
// reply or a refusal that stops the command.
std::optional<CharacterValue> askCharacterValue(Editor& editor, const CodeQuestion& question);

// Asks `question` for a character value, which F6 remembers, and gives the slot
// `find(code)` gives for it (an optional slot); without one it says
// "   NO CHARACTERS IN FONT" (an empty font) or "   CHARACTER NOT FOUND".
template <typename Find>
std::optional<int> askStoredCharacter(Editor& editor, const CodeQuestion& question, Find&& find) {
  const auto code = askCharacterValue(editor, question);
  if (!code) return std::nullopt;
  auto& state = editor.state();
  state.remembered = code->value;
  if (state.last_slot < 0) {
    editor.dialog().say("   NO CHARACTERS IN FONT");
    return std::nullopt;
  }
  const std::optional<int> slot = find(code->value);
  if (!slot) editor.dialog().say("   CHARACTER NOT FOUND");
  return slot;
}

// The prompt line cleared, then "   ERROR".
void refuse(Editor& editor);
// Clears the prompt line and asks `prompt`.
std::string ask(Editor& editor, std::string_view prompt);
// True, with `message` on the cleared prompt line, when the font holds no character.
bool refuseEmptyFont(Editor& editor, std::string_view message);

// How Review Font answers a key that is neither "+", "-" nor "\".
enum class OtherKey {
  kKeyHint,   // the key hint alone, on the cleared line
  kWholeLine  // the whole line again
};

// Review Font's browsing: shows `position` (show(position) draws the character there and gives
// its code; it may move `position` on to the character it found), then "+" and "-" move to
// step(position, +1) or step(position, -1) until "\".
template <typename Show, typename Step>
void reviewLoop(Editor& editor, int position, OtherKey other, Show&& show, Step&& step) {
  textio::Dialog& dialog = editor.dialog();
  const auto say = [&](int code) {
    editor.clearPromptLine();
    dialog.say("CHARACTER VALUE IS " + textio::printForm(code) + "    " + std::string(kReviewKeys));
  };
  for (;;) {
    const int code = show(position);
    say(code);
    std::uint8_t key = dialog.readByte();
    while (key != '+' && key != '-') {
      if (key == '\\') {
        editor.clearPromptLine();
        return;
      }
      if (other == OtherKey::kWholeLine) {
        say(code);
      } else {
        editor.clearPromptLine();
        dialog.say(kReviewKeys);
      }
      key = dialog.readByte();
    }
    position = step(position, key == '+' ? 1 : -1);
  }
}

// Steps through 0..last, wrapping at both ends.
inline int wrapStep(int position, int delta, int last) {
  position += delta;
  if (position > last) return 0;
  if (position < 0) return last;
  return position;
}

// Review Font over 0..last: "+" and "-" wrap at both ends, any other key repeats the key hint.
template <typename Show>
void browse(Editor& editor, int position, int last, Show&& show) {
  reviewLoop(editor, position, OtherKey::kKeyHint, show,
             [last](int p, int delta) { return wrapStep(p, delta, last); });
}

}  // namespace matrix
