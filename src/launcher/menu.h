#pragma once
// The main menu: the four editors on one screen, a key to start each, Q to leave.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/screen.h"

namespace launcher {

// One menu line and what it starts: `program` beside glyphcraft, with PINFONT_SELECTOR set to
// `selector` (0: the variable is left out, the program reads no selector).
struct EditorChoice {
  char key;
  std::string_view label;
  std::string_view program;
  int selector;
};

inline constexpr std::array<EditorChoice, 4> kEditors = {{
    {'1', "Normal editor (Epson FX, IBM Proprinter)", "pinfont", 1},
    {'2', "Two-pass letter-quality editor", "pinfont", 2},
    {'3', "LQ-1500 editor", "lqfont", 0},
    {'4', "Sideways editor", "pinfont", 4},
}};

// The menu entry for a key, or null.
const EditorChoice* choiceForKey(pc::Key key);

// Runs one editor to its end. Returns the lines the menu shows afterwards (how the editor
// ended, or why it could not start); none after a normal end.
class Starter {
 public:
  virtual ~Starter() = default;
  virtual std::vector<std::string> start(const EditorChoice& choice) = 0;
};

struct MenuInfo {
  std::string version;
  std::string printer;  // the printer destination in force, shown for orientation
};

inline constexpr int kPromptRow = 19;
inline constexpr int kMessageRow = 21;  // and the row below it
inline constexpr std::string_view kPrompt = "Press 1, 2, 3, 4 or Q: ";

// Draws the whole menu screen with `message` (at most two lines) under the prompt, and puts
// the cursor after the prompt.
void drawMenu(pc::Screen& screen, const MenuInfo& info, const std::vector<std::string>& message);

// Shows the menu and starts the chosen editors until Q (or q). Ctrl-C throws pc::Break.
void runMenu(pc::Screen& screen, pc::Console& console, Starter& starter, const MenuInfo& info);

}  // namespace launcher
