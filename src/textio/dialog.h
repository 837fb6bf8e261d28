#pragma once
// The prompt line and the keyboard dialogue of every editor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/screen.h"

namespace textio {

inline constexpr int kPromptRow = pc::Screen::kRows;
inline constexpr int kMaxReplyChars = 255;

class Dialog {
 public:
  // prompt_width: blanks written by ClearPromptLine (70, or 78 in the LQ editor).
  Dialog(pc::Screen& screen, pc::Console& console, int prompt_width)
      : screen_(screen), console_(console), prompt_width_(prompt_width) {}

  void clearPromptLine();
  // Writes a message at the cursor without ending the line.
  void say(std::string_view text);
  // Line prompt: writes the text, reads one line; the cursor stays after the typed text.
  std::string linePrompt(std::string_view text);
  // Question prompts: the text, "? ", one line, then a new screen line; asked again after
  // "?Redo from start" while the reply does not fit.
  std::string questionText(std::string_view text);
  int questionInteger(std::string_view text);
  // Single-key wait, no echo. Two-byte keys come as a zero byte and then the code.
  std::uint8_t readByte();
  // Reads one line with the line editor. Ctrl-C writes "*Break" and throws pc::Break.
  std::string readLine();
  // Waits for a key; Ctrl-C ends the program. With a timeout, nothing when it passed.
  pc::Key readKey();
  std::optional<pc::Key> readKey(int timeout_ms);
  // Drops the second byte of a two-byte key that readByte() left behind.
  void discardPending() { pending_code_ = -1; }

  pc::Screen& screen() { return screen_; }
  pc::Console& console() { return console_; }

 private:
  // Shows `count` characters of the reply from `first`, blanks to the end of the line, and
  // the cursor `cursor` columns right of `col`.
  void drawReply(int row, int col, std::string_view text, std::size_t first, std::size_t count,
                 std::size_t cursor);
  void showReply(int row, int col, const std::string& text, std::size_t cursor);
  void showFinalReply(int row, int col, const std::string& text);
  [[noreturn]] void breakProgram();

  pc::Screen& screen_;
  pc::Console& console_;
  int prompt_width_;
  int pending_code_ = -1;  // second byte of a two-byte key read by readByte()
};

// Cancel test: true for a reply starting with "\"; an empty reply is error 5.
bool isCancel(std::string_view reply);
// Yes only for exactly "Y".
inline bool isYes(std::string_view reply) {
  return reply == "Y";
}

}  // namespace textio
