/*
 * Holds the conversation on the PC screen: prompts, an edited reply line, questions repeated until
 * the answer parses, and single keys or bytes. Keys come through readInput, which turns a break
 * key into pc::Break, so a wait for input can end by exception. When a reply is entered, readLine
 * records it in echo_, and say puts later messages behind it on the prompt row, cutting reply and
 * messages to fit. The echo is relied on only while the screen still shows it cell for cell.
 */
#include "textio/dialog.h"

#include <algorithm>

#include "pc/error.h"
#include "term/input_decoder.h"
#include "textio/forms.h"

namespace textio {

Dialog::Dialog(pc::Screen& screen, pc::Console& console) : screen_(screen), console_(console) {
  // The echo is kept for every reply, so its room is taken once.
  echo_.reply.reserve(kMaxReplyChars);
  echo_.tail.reserve(2 * pc::Screen::kCols);
}

void Dialog::clearPromptLine() {
  screen_.locate(kPromptRow, 1);
  screen_.writeBlanksClipped(pc::Screen::kCols);
  screen_.locate(kPromptRow, 1);
  // Row 0 means no echo, so the next message starts a fresh one.
  echo_.row = 0;
}

void Dialog::say(std::string_view text) {
  if (screen_.cursorRow() != kPromptRow) {
    screen_.writeItem(text);
    return;
  }
  if (!echoIntact()) {
    // A message on its own: an echo without a reply, so that what follows it is cut the same.
    echo_.row = kPromptRow;
    echo_.col = screen_.cursorCol();
    echo_.reply.clear();
    echo_.tail.clear();
    echo_.shown = 0;
    echo_.tail_shown = 0;
  }
  echo_.tail.append(text);
  // `end` is the column after the last cell, so kCols + 1 is a line exactly full. Text that fits
  // is simply written on at the cursor; otherwise the whole echo is laid out again.
  const std::size_t end = static_cast<std::size_t>(echo_.col) + echo_.shown + echo_.tail.size();
  if (end <= static_cast<std::size_t>(pc::Screen::kCols) + 1) {
    screen_.writeClipped(text);
    echo_.tail_shown = echo_.tail.size();
    return;
  }
  drawEcho();
}

// The character drawEcho put in cell `k`, counted from the echo's first column; the two must
// agree, or echoIntact fails. With the reply "ABCDEF" and 3 cells shown, cell 0 is the cut mark,
// cell 1 is reply[6 - 3 + 1], 'E', and cell 2 is 'F'.
std::uint8_t Dialog::echoCell(std::size_t k) const {
  if (k < echo_.shown) {
    if (echo_.shown == echo_.reply.size()) return static_cast<std::uint8_t>(echo_.reply[k]);
    if (k == 0) return kCutMark;
    return static_cast<std::uint8_t>(echo_.reply[echo_.reply.size() - echo_.shown + k]);
  }
  const std::size_t t = k - echo_.shown;
  const std::size_t mark = echo_.tail_shown - std::min(echo_.tail_shown, kCutText.size());
  if (echo_.tail_shown < echo_.tail.size() && t >= mark) {
    return static_cast<std::uint8_t>(kCutText[t - mark]);
  }
  return static_cast<std::uint8_t>(echo_.tail[t]);
}

// Compares the cursor and every cell, so anything else written over the echo, or a moved cursor,
// is noticed without the writer having to report it.
bool Dialog::echoIntact() const {
  if (echo_.row == 0 || screen_.cursorRow() != echo_.row) return false;
  const std::size_t cells = echo_.shown + echo_.tail_shown;
  const std::size_t end = static_cast<std::size_t>(echo_.col) + cells;
  // After a full line the cursor stands on the last column, not past it, as drawEcho leaves it.
  if (static_cast<std::size_t>(screen_.cursorCol()) !=
      std::min(end, static_cast<std::size_t>(pc::Screen::kCols))) {
    return false;
  }
  for (std::size_t k = 0; k < cells; ++k) {
    if (screen_.charAt(echo_.row, echo_.col + static_cast<int>(k)) != echoCell(k)) return false;
  }
  return true;
}

// The tail gets its room first and the reply what is left. With room 10, a reply of 8 and a tail
// of 5, the reply shows its cut mark and last 4 characters. With a tail of 12 the reply is down to
// its mark, and the tail is cut to 9 cells that end in kCutText.
void Dialog::drawEcho() {
  const std::size_t room = static_cast<std::size_t>(pc::Screen::kCols - echo_.col + 1);
  const std::string_view reply = echo_.reply;
  const std::string_view tail = echo_.tail;
  std::size_t for_reply = room > tail.size() ? room - tail.size() : 0;
  // A reply that is there keeps at least its cut mark.
  if (!reply.empty()) for_reply = std::max<std::size_t>(for_reply, 1);
  screen_.locate(echo_.row, echo_.col);
  if (reply.size() <= for_reply) {
    screen_.writeClipped(reply);
    echo_.shown = reply.size();
  } else {
    // The end of a file name or a number tells most; its start gives way.
    echo_.shown = for_reply;
    const char mark = static_cast<char>(kCutMark);
    screen_.writeClipped(std::string_view(&mark, 1));
    // The subtraction cannot wrap: a reply that reaches this branch is not empty, so for_reply is
    // at least 1.
    screen_.writeClipped(reply.substr(reply.size() - (for_reply - 1)));
  }
  const std::size_t for_tail = room - echo_.shown;
  if (tail.size() <= for_tail) {
    screen_.writeClipped(tail);
    echo_.tail_shown = tail.size();
  } else {
    const std::size_t mark = std::min(for_tail, kCutText.size());
    screen_.writeClipped(tail.substr(0, for_tail - mark));
    screen_.writeClipped(kCutText.substr(0, mark));
    echo_.tail_shown = for_tail;
  }
  const int end = echo_.col + static_cast<int>(echo_.shown + echo_.tail_shown);
  screen_.writeBlanksClipped(pc::Screen::kCols + 1 - end);
  const int cursor = std::min(end, pc::Screen::kCols);
  screen_.locate(echo_.row, cursor);
  screen_.showTextCursor(echo_.row, cursor);
}

// Waits without limit and drops mouse reports; a caller that wants those uses readInput.
pc::Key Dialog::readKey() {
  for (;;) {
    auto key = readInput(-1);
    if (!key || (key->extended && key->code == pc::keys::kMouse)) continue;
    return *key;
  }
}

std::optional<pc::Key> Dialog::readInput(int timeout_ms) {
  auto key = console_.readKey(timeout_ms);
  if (key && term::isBreak(*key)) breakProgram();
  return key;
}

// Never returns.
void Dialog::breakProgram() {
  screen_.newLine();
  screen_.writeRaw("*Break");
  throw pc::Break();
}

// An extended key is delivered as two bytes: 0 now, its code at the next call. Only this method
// looks at pending_code_, so a readKey in between leaves the second byte waiting.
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

// Draws the part of `text` from `first` on, with `cursor` counted from `col`. When the start is
// scrolled off, the cut mark replaces the first visible character, so the other cells keep their
// places.
void Dialog::drawReply(int row, int col, std::string_view text, std::size_t first,
                       std::size_t count, std::size_t cursor) {
  const int room = pc::Screen::kCols - col + 1;
  const std::string_view visible = text.substr(std::min(first, text.size()), count);
  screen_.locate(row, col);
  if (first > 0 && !visible.empty()) {
    const char mark = static_cast<char>(kCutMark);
    screen_.writeClipped(std::string_view(&mark, 1));
    screen_.writeClipped(visible.substr(1));
  } else {
    screen_.writeClipped(visible);
  }
  screen_.writeBlanksClipped(room - static_cast<int>(visible.size()));
  screen_.locate(row, col + static_cast<int>(cursor));
  screen_.showTextCursor(row, col + static_cast<int>(cursor));
}

void Dialog::showReply(int row, int col, const std::string& text, std::size_t cursor) {
  // With room 10, cursor 9 still gives offset 0; cursor 10 gives offset 1 and stays in the last
  // cell while the text slides under it.
  const std::size_t room = static_cast<std::size_t>(pc::Screen::kCols - col + 1);
  // Long replies scroll sideways inside the line, so the screen itself never scrolls.
  const std::size_t offset = cursor + 1 > room ? cursor + 1 - room : 0;
  drawReply(row, col, text, offset, room, cursor - offset);
}

std::string Dialog::readLine() {
  const int row = screen_.cursorRow();
  const int col = screen_.cursorCol();
  // The old echo is dropped before editing, so a reply abandoned by pc::Break leaves none behind.
  echo_.row = 0;
  std::string text;
  std::size_t pos = 0;
  showReply(row, col, text, pos);
  for (;;) {
    // With Alt held a key does what it does alone, and only a lone Esc erases: a quick Esc
    // and a letter (one terminal sequence) is that letter.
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
      // The line is redrawn from the whole reply, whatever part the editing had scrolled to, and
      // the cursor is left behind it for say. The caller gets the full text even when the screen
      // shows it cut.
      echo_.row = row;
      echo_.col = col;
      echo_.reply.assign(text);
      echo_.tail.clear();
      echo_.tail_shown = 0;
      drawEcho();
      return text;
    } else if (key.code == pc::keys::kBackspace) {
      if (pos > 0) text.erase(--pos, 1);
    } else if (key.code == pc::keys::kEscape && !key.alt) {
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
    // The qualified name is needed: unqualified, it would find this member instead of the parser.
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
  // Tested first, because front() needs at least one character.
  if (reply.empty()) pc::raise(pc::ErrorNumber::kIllegalFunctionCall);
  return reply.front() == '\\';
}

}  // namespace textio
