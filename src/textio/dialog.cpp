#include "textio/dialog.h"

#include <algorithm>

#include "pc/error.h"
#include "textio/forms.h"

namespace textio {

void Dialog::clearPromptLine() {
  screen_.locate(kPromptRow, 1);
  screen_.writeBlanksClipped(prompt_width_);
  screen_.locate(kPromptRow, 1);
}

void Dialog::say(std::string_view text) {
  if (screen_.cursorRow() == kPromptRow) {
    screen_.writeClipped(text);
  } else {
    screen_.writeItem(text);
  }
}

pc::Key Dialog::readKey() {
  for (;;) {
    auto key = console_.readKey(-1);
    if (!key) continue;
    if (!key->extended && key->code == pc::keys::kCtrlC) breakProgram();
    return *key;
  }
}

std::optional<pc::Key> Dialog::readKey(int timeout_ms) {
  auto key = console_.readKey(timeout_ms);
  if (key && !key->extended && key->code == pc::keys::kCtrlC) breakProgram();
  return key;
}

void Dialog::breakProgram() {
  screen_.newLine();
  screen_.writeRaw("*Break");
  throw pc::Break();
}

std::uint8_t Dialog::readByte() {
  if (pending_code_ >= 0) {
    const auto code = static_cast<std::uint8_t>(pending_code_);
    pending_code_ = -1;
    return code;
  }
  const pc::Key key = readKey();
  if (key.extended) {
    pending_code_ = key.code;
    return 0;
  }
  return key.code;
}

std::string Dialog::linePrompt(std::string_view text) {
  say(text);
  return readLine();
}

void Dialog::drawReply(int row, int col, std::string_view text, std::size_t first,
                       std::size_t count, std::size_t cursor) {
  const int room = pc::Screen::kCols - col + 1;
  const std::string_view visible = text.substr(std::min(first, text.size()), count);
  screen_.locate(row, col);
  screen_.writeClipped(visible);
  screen_.writeBlanksClipped(room - static_cast<int>(visible.size()));
  screen_.locate(row, col + static_cast<int>(cursor));
  screen_.showTextCursor(row, col + static_cast<int>(cursor));
}

void Dialog::showReply(int row, int col, const std::string& text, std::size_t cursor) {
  const std::size_t room = static_cast<std::size_t>(pc::Screen::kCols - col + 1);
  // Long replies scroll sideways inside the line, so the screen itself never scrolls.
  const std::size_t offset = cursor + 1 > room ? cursor + 1 - room : 0;
  drawReply(row, col, text, offset, room, cursor - offset);
}

void Dialog::showFinalReply(int row, int col, const std::string& text) {
  // A message may follow the reply on the same line; a reply too long for the line is cut
  // short on the screen so that the message stays readable.
  constexpr int kRoomForMessage = 32;
  const int line_room = pc::Screen::kCols - col + 1;
  const int room = static_cast<int>(text.size()) < line_room
                       ? line_room
                       : std::max(0, line_room - kRoomForMessage);
  const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(room));
  drawReply(row, col, text, 0, shown, shown);
}

std::string Dialog::readLine() {
  const int row = screen_.cursorRow();
  const int col = screen_.cursorCol();
  std::string text;
  std::size_t pos = 0;
  showReply(row, col, text, pos);
  for (;;) {
    const pc::Key key = readKey();
    if (key.extended) {
      switch (key.code) {
        case pc::keys::kLeft:
          if (pos > 0) --pos;
          break;
        case pc::keys::kRight:
          if (pos < text.size()) ++pos;
          break;
        case pc::keys::kHome:
          pos = 0;
          break;
        case pc::keys::kEnd:
          pos = text.size();
          break;
        case pc::keys::kDelete:
          if (pos < text.size()) text.erase(pos, 1);
          break;
        default:
          break;
      }
    } else if (key.code == pc::keys::kEnter) {
      showFinalReply(row, col, text);
      return text;
    } else if (key.code == pc::keys::kBackspace) {
      if (pos > 0) text.erase(--pos, 1);
    } else if (key.code == pc::keys::kEscape) {
      text.clear();
      pos = 0;
    } else if (key.code >= 32 && text.size() < static_cast<std::size_t>(kMaxReplyChars)) {
      text.insert(pos++, 1, static_cast<char>(key.code));
    }
    showReply(row, col, text, pos);
  }
}

std::string Dialog::questionText(std::string_view text) {
  for (;;) {
    screen_.writeItem(text);
    screen_.writeItem("? ");
    const std::string line = readLine();
    screen_.newLine();
    std::string answer;
    if (textio::questionText(line, answer)) return answer;
    screen_.writeItem("?Redo from start");
    screen_.newLine();
  }
}

int Dialog::questionInteger(std::string_view text) {
  for (;;) {
    screen_.writeItem(text);
    screen_.writeItem("? ");
    const std::string line = readLine();
    screen_.newLine();
    int answer = 0;
    if (textio::questionInteger(line, answer)) return answer;
    screen_.writeItem("?Redo from start");
    screen_.newLine();
  }
}

bool isCancel(std::string_view reply) {
  if (reply.empty()) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  return reply.front() == '\\';
}

}  // namespace textio
