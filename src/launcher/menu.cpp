/*
 * Draws the menu and runs its key loop, handing the chosen editor to a Starter and showing the
 * lines it returns on the next drawing.
 */
#include "launcher/menu.h"

#include "pc/error.h"
#include "term/input_decoder.h"

namespace launcher {
namespace {

constexpr int kChoiceColumn = 19;

void writeAt(pc::Screen& screen, int row, int col, std::string_view text) {
  screen.locate(row, col);
  screen.writeClipped(text);
}

void writeCentred(pc::Screen& screen, int row, std::string_view text) {
  const int width = static_cast<int>(text.size());
  // Columns count from 1: on 80 columns the 10 characters of the title start at (80 - 10) / 2 + 1
  // = 36. Text as wide as the screen or wider starts at column 1 and is clipped.
  writeAt(screen, row, width >= pc::Screen::kCols ? 1 : (pc::Screen::kCols - width) / 2 + 1, text);
}

}  // namespace

const EditorChoice* choiceForKey(pc::Key key) {
  // An extended key's code is not a character, so it must not be compared with the digits.
  if (key.extended) return nullptr;
  for (const EditorChoice& choice : kEditors) {
    if (key.code == static_cast<std::uint8_t>(choice.key)) return &choice;
  }
  return nullptr;
}

void drawMenu(pc::Screen& screen, const MenuInfo& info, const std::vector<std::string>& message) {
  screen.clear();
  writeCentred(screen, 2, "GLYPHCRAFT");
  writeCentred(screen, 3, std::string(10, '\xCD'));  // a double rule under the title
  writeCentred(screen, 4, "Characters for dot-matrix printers");
  int row = 7;
  for (const EditorChoice& choice : kEditors) {
    writeAt(screen, row, kChoiceColumn,
            std::string(1, choice.key) + "  " + std::string(choice.label));
    // The four entries take rows 7, 9, 11 and 13, which leaves row at 15 and puts Quit on 16. More
    // entries would run into the fixed prompt row, 19.
    row += 2;
  }
  writeAt(screen, row + 1, kChoiceColumn, "Q  Quit");
  for (std::size_t i = 0; i < message.size() && i < 2; ++i) {
    // Under the prompt when it fits there, else from the left edge so that none of it is lost.
    const bool fits = message[i].size() <= std::size_t{pc::Screen::kCols - kChoiceColumn + 3};
    writeAt(screen, kMessageRow + static_cast<int>(i), fits ? kChoiceColumn - 2 : 1, message[i]);
  }
  writeAt(screen, 24, 1, "Printer output: " + info.printer);
  writeAt(screen, 25, 1, "glyphcraft " + info.version + "    F10 in an editor comes back here");
  // Written last, since the next line shows the cursor where this text ended.
  writeAt(screen, kPromptRow, kChoiceColumn - 2, kPrompt);
  screen.showTextCursor(screen.cursorRow(), screen.cursorCol());
}

void runMenu(pc::Screen& screen, pc::Console& console, Starter& starter, const MenuInfo& info) {
  std::vector<std::string> message;
  for (;;) {
    drawMenu(screen, info, message);
    console.idle();
    const std::optional<pc::Key> key = console.readKey(-1);
    // Without a key the menu is drawn again with the same message.
    if (!key) continue;
    if (term::isBreak(*key)) throw pc::Break();
    if (*key == pc::Key::ordinary('q') || *key == pc::Key::ordinary('Q')) return;
    if (const EditorChoice* choice = choiceForKey(*key)) {
      // The new lines replace the old message, so a clean end clears it.
      message = starter.start(*choice);
    } else {
      message = {"Choose an editor with its number, or leave with Q."};
    }
  }
}

}  // namespace launcher
