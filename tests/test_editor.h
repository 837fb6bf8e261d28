#pragma once
// A bare editor on the shared machinery for tests: 8 rows by 11 columns like the normal
// editor, every command key recorded.
#include <array>
#include <string_view>
#include <vector>

#include "matrix/editor.h"

namespace testing_support {

inline constexpr std::array<std::string_view, 2> kPanel = {"TEST PANEL", "LINE 2"};

// A bare editor on the shared machinery: 8 rows by 11 columns, commands F1 and F2 recorded.
class TestEditor : public matrix::Editor {
 public:
  TestEditor(pc::Machine& m, bool graphics, bool wrap = true)
      : matrix::Editor(m, makeConfig(wrap), makeState(graphics)) {}
  std::vector<std::uint8_t> commands;
  std::vector<bool> cursor_pixel_at_command;  // the cursor cell's centre when a command ran

 protected:
  bool command(std::uint8_t code) override {
    commands.push_back(code);
    cursor_pixel_at_command.push_back(screen().pixel(state().cursor_x, state().cursor_y));
    return true;
  }

 private:
  static matrix::EditorConfig makeConfig(bool wrap) {
    matrix::EditorConfig c;
    c.panel = kPanel;
    c.wrap_cursor = wrap;
    return c;
  }
  static matrix::EditorState makeState(bool graphics) {
    matrix::EditorState s;
    s.graphics = graphics;
    s.geometry = graphics ? matrix::kGraphicsGeometry : matrix::kTextGeometry;
    s.last_row = 7;
    s.last_col = 10;
    return s;
  }
};

}  // namespace testing_support
