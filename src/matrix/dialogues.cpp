/*
 * Prompt-line conversations for editor commands. A question starts on a cleared line, and
 * askCharacterValue repeats ask until a value is taken, a cancel reply comes or a refusal ends the
 * command.
 */
#include "matrix/dialogues.h"

#include "textio/forms.h"

namespace matrix {

void refuse(Editor& editor) {
  editor.clearPromptLine();
  editor.dialog().say("   ERROR");
}

std::string ask(Editor& editor, std::string_view prompt) {
  editor.clearPromptLine();
  return editor.dialog().linePrompt(prompt);
}

bool refuseEmptyFont(Editor& editor, std::string_view message) {
  if (editor.state().last_slot >= 0) return false;
  editor.clearPromptLine();
  editor.dialog().say(message);
  return true;
}

std::optional<CharacterValue> askCharacterValue(Editor& editor, const CodeQuestion& question) {
  std::string_view prompt = question.prompt;
  for (;;) {
    const std::string reply = ask(editor, prompt);
    // An empty reply has to be caught before isCancel, which makes it an error.
    if (reply.empty() && question.reuses_remembered) {
      const int value = editor.state().remembered;
      // The remembered value is whatever F4 or F9 was given; this command may not take it.
      if (question.takes(value)) return CharacterValue{value, true};
      refuse(editor);
      return std::nullopt;
    }
    if (textio::isCancel(reply)) {
      editor.clearPromptLine();
      return std::nullopt;
    }
    const int value = textio::numberReply(reply);
    // Both ends are taken: with taking(0, 255), 255 passes and 256 is refused.
    if (question.takes(value)) return CharacterValue{value, false};
    switch (question.refusal) {
      case Refusal::kStop:
        refuse(editor);
        return std::nullopt;
      // The line is not cleared here; the next ask does that.
      case Refusal::kSayError:
        editor.dialog().say("   ERROR");
        break;
      case Refusal::kAskInstead:
        prompt = question.again_prompt;
        break;
    }
  }
}

}  // namespace matrix
