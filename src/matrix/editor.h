#pragma once
// The matrix screen and editing loop that every editor shares, set up with its own
// geometry, texts and command keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "matrix/dot_matrix.h"
#include "matrix/history.h"
#include "matrix/input.h"
#include "matrix/print_look.h"
#include "pc/machine.h"
#include "textio/dialog.h"
#include "textio/error_handler.h"
#include "textio/forms.h"

namespace matrix {

inline constexpr std::uint8_t kEmptyCellCode = 250;
inline constexpr int kBlinkPhaseMs = 150;  // about 3 blinks a second

// Follows each editor's title; short enough for row 1 and for the LQ editor's 42 columns.
inline constexpr std::string_view kNotice = "(C) 2026 THE GLYPHCRAFT DEVELOPERS";

struct Geometry {
  int origin_x = 0;
  int origin_y = 0;
  int step_x = 1;
  int step_y = 1;
};

// The text and graphics geometries of the nine-pin editors' matrix.
inline constexpr Geometry kTextGeometry{49, 5, 1, 1};
inline constexpr Geometry kGraphicsGeometry{400, 40, 11, 8};

// Editor state shared by every editor; every value fits a signed 16-bit number.
struct EditorState {
  bool graphics = false;
  Geometry geometry;
  int last_row = 0;
  int last_col = 0;
  int cursor_row = 0;
  int cursor_col = 0;
  int cursor_x = 0;
  int cursor_y = 0;
  int load_limit = 256;
  int last_slot = -1;  // -1: the font is empty
  int remembered = 0;  // the character value reused by an empty reply
};

// The rectangle DrawMatrix blanks: text rows first_row..last_row, `width` columns from `col`.
struct MatrixArea {
  int first_row = 5;
  int last_row = 15;
  int col = 49;
  int width = 17;  // 0: nothing is blanked
};

struct EditorConfig {
  std::span<const std::string_view> panel;  // the help panel, from row 1
  MatrixArea area;
  bool wrap_cursor = true;  // false: the cursor keys stop at the edges
  textio::HandlerStyle handler = textio::HandlerStyle::kNormal;
  // Where the look stays on screen and follows every edit; without one it takes the whole
  // screen until any key.
  LookDock look_dock;
  // The bytes of the editor's font (Editor::fontBytes), for which the undo history keeps its
  // copies; 0 for an editor without a font.
  std::size_t font_size = 0;
};

// Row 25 after an undo or redo that changed the font, which the screen does not show.
inline constexpr std::string_view kFontUndone = "FONT CHANGE UNDONE";
inline constexpr std::string_view kFontRedone = "FONT CHANGE REDONE";

enum class Next { kContinue, kQuit };

class Editor {
 public:
  Editor(pc::Machine& machine, const EditorConfig& config, const EditorState& state);
  virtual ~Editor() = default;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Places the cursor on the top left cell, draws the editor screen and the empty matrix,
  // then runs the editing loop until F10.
  void start();
  // The editing loop; returns when a command ends the program.
  void run();

  // Shared operations of the matrix screen.
  void placeCursor();
  void homeCursor();
  void drawMatrix();
  void drawEditorScreen();
  void clearPromptLine() { dialog_.clearPromptLine(); }
  // Clears the prompt line and asks; a cancel reply clears it again and gives false (an
  // empty reply is error 5, as at every prompt that tests for the cancel reply).
  bool askOrCancel(std::string_view prompt, std::string& reply);
  // The duplicate question; only a reply of exactly "Y" overwrites.
  bool confirmOverwrite();
  void eraseMatrix();
  void redrawJustDots();
  // The matrix as the printer prints it, until any key; then the screen as it was. With a
  // dock, the look's key puts it there or takes it away again.
  void showLook();
  bool lookDocked() const { return look_docked_; }
  void drawCell(int row, int col);

  // Runs one key of the editing loop, as an extended key code.
  Next handleKey(std::uint8_t code);
  // Runs one action of the editing loop; a change of the drawing becomes one undo step.
  Next perform(const Action& action);
  // Before a command that may change the font: the font as it is now, so that the command's
  // change of it (with the drawing's) becomes one undo step.
  void noteFont();
  // The bytes all the undo history's storage takes.
  std::size_t historyBytes() const { return history_.storageBytes(); }

  DotMatrix& matrix() { return matrix_; }
  const DotMatrix& matrix() const { return matrix_; }
  EditorState& state() { return state_; }
  const EditorState& state() const { return state_; }
  textio::Dialog& dialog() { return dialog_; }
  pc::Machine& machine() { return machine_; }
  pc::Screen& screen() { return machine_.screen; }

 protected:
  // The editor's own command keys; false when the code has no action.
  virtual bool command(std::uint8_t code) = 0;
  // Drawn after the matrix (the sideways editor's size line).
  virtual void afterDrawMatrix() {}
  // Lays `look`'s designed columns out as the editor's head prints them; false for an
  // editor without a head, for which the look key does nothing.
  virtual bool describeLook(PrintedLook& /*look*/) const { return false; }
  // The font in memory, in place, EditorConfig::font_size bytes; the history copies it before
  // a command that may change it and swaps it back on undo. Empty without a font.
  virtual std::span<std::byte> fontBytes() { return {}; }
  // The values that go with the font: its last slot, the remembered value and (an editor's
  // own) the code last stored. Only those a command changed are put back with the font.
  virtual FontValues fontValues() const { return {state_.last_slot, state_.remembered, 0}; }
  virtual void restoreFontValues(const FontValues& values) {
    state_.last_slot = values[0];
    state_.remembered = values[1];
  }

 private:
  // A mouse stroke: every cell the pointer crosses with the button held gets one state.
  struct Stroke {
    bool active = false;
    bool set = false;
    // Where the pointer was last reported: a terminal cell, or (`pixels`) the first PC pixel
    // of what its terminal pixel shows, `width` by `height` of them.
    bool pixels = false;
    int col = 0;
    int row = 0;
    int width = 1;
    int height = 1;
    Snapshot before{};
  };

  void moveCursor(std::uint8_t code);
  void insertDot();
  void deleteDot();
  // Draws the cell as it is now after it changed: a set dot over its cell, a cleared one with
  // the neighbours that clearing cut into.
  void drawChangedCell(int row, int col);
  // Draws every cell of the matrix that differs from `before`, nothing else.
  void redrawChanged(const Snapshot& before);
  void cellMark(int x, int y, bool set);
  void reportError(int number);
  Action waitForAction();
  void transform(const Action& action);
  // Takes back the last step (`back`) or brings the last one undone again.
  void travel(bool back);
  // After a key's command: its change becomes one step.
  void recordCommand(const Snapshot& before);
  void mouse(const pc::Mouse& m);
  void strokeTo(int col, int row);
  void paint(Cell cell);
  void endStroke();
  void strokeTo(const pc::Mouse& m);
  Layout layout() const;
  // Draws the docked look again when the drawing or the screen changed under it.
  void followLook();
  Bounds bounds() const { return {state_.last_row, state_.last_col}; }

  pc::Machine& machine_;
  EditorConfig config_;
  EditorState state_;
  DotMatrix matrix_;
  textio::Dialog dialog_;
  UndoHistory history_;
  Stroke stroke_;
  bool look_docked_ = false;
  bool look_stale_ = false;  // the screen was drawn anew since the docked look
  Snapshot look_shown_{};    // the drawing the docked look shows
};

}  // namespace matrix
