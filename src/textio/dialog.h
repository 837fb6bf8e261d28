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
// Stands for the hidden left end of a reply that the prompt line cannot show whole ("«"; its
// ASCII look-alike is "<").
inline constexpr std::uint8_t kCutMark = 174;

class Dialog {
 public:
  // The width is no longer used: the prompt line is always cleared whole. It stays until every
  // editor has stopped passing one.
  Dialog(pc::Screen& screen, pc::Console& console);

  // Blanks all of row 25 and leaves the cursor at its start.
  void clearPromptLine();
  // Writes a message at the cursor without ending the line. A message that follows a typed
  // reply on the prompt line is shown whole: the echo of the reply gives way from its left end,
  // down to its cut mark. What still does not fit in the prompt line, a message or the parts
  // said one after another, ends in the cut mark "..." at column 80.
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
  // Waits for a key; Ctrl-C ends the program. Mouse reports are passed over.
  pc::Key readKey();
  // Waits for a key or a mouse report, at most timeout_ms (-1: as long as it takes); nothing
  // when the time passed. Ctrl-C ends the program.
  std::optional<pc::Key> readInput(int timeout_ms);
  // Drops the second byte of a two-byte key that readByte() left behind.
  void discardPending() { pending_code_ = -1; }

  pc::Screen& screen() { return screen_; }
  pc::Console& console() { return console_; }

 private:
  // The reply last entered on this row (or none) and what was said after it, while nothing
  // else has been written there.
  struct Echo {
    int row = 0;  // 0: nothing shown
    int col = 0;
    std::string reply;
    std::string tail;
    std::size_t shown = 0;       // cells the reply takes, the cut mark included
    std::size_t tail_shown = 0;  // cells the tail takes, the cut mark included
  };

  // Shows `count` characters of the reply from `first`, blanks to the end of the line, and
  // the cursor `cursor` columns right of `col`; a reply shown from `first` > 0 starts with
  // the cut mark.
  void drawReply(int row, int col, std::string_view text, std::size_t first, std::size_t count,
                 std::size_t cursor);
  void showReply(int row, int col, const std::string& text, std::size_t cursor);
  // Draws the echo and its tail so that the tail fits whole, the reply cut from the left; a
  // tail too long even beside the reply's cut mark alone is cut at its end.
  void drawEcho();
  bool echoIntact() const;
  // The code that cell `k` of the echo shows.
  std::uint8_t echoCell(std::size_t k) const;
  [[noreturn]] void breakProgram();

  pc::Screen& screen_;
  pc::Console& console_;
  int pending_code_ = -1;  // second byte of a two-byte key read by readByte()
  Echo echo_;
};

// Cancel test: true for a reply starting with "\"; an empty reply is error 5.
bool isCancel(std::string_view reply);
// Yes only for exactly "Y".
inline bool isYes(std::string_view reply) {
  return reply == "Y";
}

}  // namespace textio
