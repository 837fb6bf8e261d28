#include "matrix/editor.h"

#include <string>

#include "matrix/dots.h"
#include "pc/error.h"

namespace matrix {

void DotMatrix::clear(int last_row, int last_col) {
  for (int i = 0; i <= last_row; ++i) {
    for (int j = 0; j <= last_col; ++j) set(i, j, false);
  }
}

std::optional<std::uint8_t> escapeAlternative(std::uint8_t byte) {
  static constexpr std::string_view kPlain = "1234567890";
  static constexpr std::string_view kShifted = "!@#$%^&*()";
  static constexpr std::string_view kControl = "qwertyuiop";
  const char c = static_cast<char>(byte);
  if (auto i = kPlain.find(c); i != std::string_view::npos) return pc::keys::f(int(i) + 1);
  if (auto i = kShifted.find(c); i != std::string_view::npos) return pc::keys::shiftF(int(i) + 1);
  if (auto i = kControl.find(c); i != std::string_view::npos) return pc::keys::ctrlF(int(i) + 1);
  return std::nullopt;
}

Editor::Editor(pc::Machine& machine, const EditorConfig& config, const EditorState& state)
    : machine_(machine),
      config_(config),
      state_(state),
      dialog_(machine.screen, machine.console, config.prompt_width) {}

void Editor::start() {
  placeCursor();
  drawEditorScreen();
  eraseMatrix();
  run();
}

void Editor::placeCursor() {
  const Geometry& g = state_.geometry;
  state_.cursor_x = state_.cursor_col * g.step_x + g.origin_x;
  state_.cursor_y = state_.cursor_row * g.step_y + g.origin_y;
}

void Editor::homeCursor() {
  state_.cursor_row = 0;
  state_.cursor_col = 0;
  placeCursor();
}

void Editor::cellMark(int x, int y, bool set) {
  pc::Screen& s = screen();
  if (state_.graphics) {
    if (set) {
      drawDotSolid(s, x, y);
    } else {
      drawDotRing(s, x, y);
    }
    return;
  }
  s.locate(y, x);
  const char mark = set ? '*' : static_cast<char>(kEmptyCellCode);
  s.writeClipped(std::string_view(&mark, 1));
}

void Editor::drawCell(int row, int col) {
  const Geometry& g = state_.geometry;
  cellMark(g.origin_x + col * g.step_x, g.origin_y + row * g.step_y, matrix_.on(row, col));
}

void Editor::drawMatrix() {
  pc::Screen& s = screen();
  const MatrixArea& a = config_.area;
  if (a.width > 0) {
    for (int row = a.first_row; row <= a.last_row; ++row) {
      s.locate(row, a.col);
      s.writeBlanksClipped(a.width);
    }
  }
  // Every empty mark before any set mark, so no solid dot is cut by a neighbour's ring.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i <= state_.last_row; ++i) {
      for (int j = 0; j <= state_.last_col; ++j) {
        if (matrix_.on(i, j) == (pass == 1)) drawCell(i, j);
      }
    }
  }
  afterDrawMatrix();
}

void Editor::drawEditorScreen() {
  pc::Screen& s = screen();
  if (state_.graphics) {
    s.setGraphicsMode(true);
  } else {
    s.clear();
  }
  for (std::string_view row : config_.panel) {
    s.writeItem(row);
    s.newLine();
  }
  clearPromptLine();
}

bool Editor::askOrCancel(std::string_view prompt, std::string& reply) {
  clearPromptLine();
  reply = dialog_.linePrompt(prompt);
  if (textio::isCancel(reply)) {
    clearPromptLine();
    return false;
  }
  return true;
}

bool Editor::confirmOverwrite() {
  clearPromptLine();
  const std::string reply = dialog_.linePrompt("   DUPLICATE FOUND, OVERWRITE (Y/N)?");
  clearPromptLine();
  return textio::isYes(reply);
}

void Editor::eraseMatrix() {
  homeCursor();
  matrix_.clear(state_.last_row, state_.last_col);
  drawMatrix();
  clearPromptLine();
}

void Editor::redrawJustDots() {
  drawEditorScreen();
  for (int i = 0; i <= state_.last_row; ++i) {
    for (int j = 0; j <= state_.last_col; ++j) {
      if (matrix_.on(i, j)) drawCell(i, j);
    }
  }
  clearPromptLine();
  dialog_.say("HIT ANY KEY TO REFRESH MATRIX");
  dialog_.readByte();
  drawMatrix();
  clearPromptLine();
}

void Editor::moveCursor(std::uint8_t code) {
  int& row = state_.cursor_row;
  int& col = state_.cursor_col;
  const bool wrap = config_.wrap_cursor;
  switch (code) {
    case pc::keys::kHome:
      row = 0;
      col = 0;
      break;
    case pc::keys::kEnd:
      row = state_.last_row;
      col = state_.last_col;
      break;
    case pc::keys::kUp:
      if (row > 0) {
        --row;
      } else if (wrap) {
        row = state_.last_row;
      }
      break;
    case pc::keys::kDown:
      if (row < state_.last_row) {
        ++row;
      } else if (wrap) {
        row = 0;
      }
      break;
    case pc::keys::kLeft:
      if (col > 0) {
        --col;
      } else if (wrap) {
        col = state_.last_col;
      }
      break;
    case pc::keys::kRight:
      if (col < state_.last_col) {
        ++col;
      } else if (wrap) {
        col = 0;
      }
      break;
    default:
      break;
  }
  placeCursor();
}

void Editor::insertDot() {
  matrix_.set(state_.cursor_row, state_.cursor_col, true);
  placeCursor();
  cellMark(state_.cursor_x, state_.cursor_y, true);
}

void Editor::deleteDot() {
  matrix_.set(state_.cursor_row, state_.cursor_col, false);
  placeCursor();
  if (!state_.graphics) {
    cellMark(state_.cursor_x, state_.cursor_y, false);
    return;
  }
  // The cleared interior reaches into both horizontal neighbours' marks.
  drawDotClear(screen(), state_.cursor_x, state_.cursor_y);
  if (state_.cursor_col > 0) drawCell(state_.cursor_row, state_.cursor_col - 1);
  if (state_.cursor_col < state_.last_col) drawCell(state_.cursor_row, state_.cursor_col + 1);
}

Next Editor::handleKey(std::uint8_t code) {
  switch (code) {
    case pc::keys::kHome:
    case pc::keys::kUp:
    case pc::keys::kLeft:
    case pc::keys::kRight:
    case pc::keys::kEnd:
    case pc::keys::kDown:
      moveCursor(code);
      return Next::kContinue;
    case pc::keys::kInsert:
      insertDot();
      return Next::kContinue;
    case pc::keys::kDelete:
      deleteDot();
      return Next::kContinue;
    case pc::keys::f(7):
      redrawJustDots();
      return Next::kContinue;
    case pc::keys::f(8):
      eraseMatrix();
      return Next::kContinue;
    case pc::keys::f(10):
      screen().clear();
      return Next::kQuit;
    default:
      command(code);
      return Next::kContinue;
  }
}

std::optional<std::uint8_t> Editor::commandKeyFrom(const pc::Key& key) {
  if (key.extended) return key.code;
  if (key.code == pc::keys::kEscape) {
    // Terminals that keep the function keys for themselves: Esc, then one ordinary key.
    const pc::Key second = dialog_.readKey();
    if (second.extended) return second.code;
    return escapeAlternative(second.code);
  }
  return std::nullopt;
}

std::uint8_t Editor::waitForCommandKey() {
  pc::Screen& s = screen();
  if (!state_.graphics) {
    s.showTextCursor(state_.cursor_y, state_.cursor_x);
    machine_.console.idle();
    for (;;) {
      if (auto code = commandKeyFrom(dialog_.readKey())) return *code;
    }
  }
  s.showPixelCursor(state_.cursor_x, state_.cursor_y);
  bool cursor_on = true;
  drawCursorMark(s, state_.cursor_x, state_.cursor_y, true);
  machine_.console.idle();
  for (;;) {
    if (auto key = dialog_.readInput(kBlinkPhaseMs)) {
      if (auto code = commandKeyFrom(*key)) {
        // Restore the cursor cell: a set cell's solid dot is whole again.
        drawCursorMark(s, state_.cursor_x, state_.cursor_y,
                       matrix_.on(state_.cursor_row, state_.cursor_col));
        return *code;
      }
      continue;
    }
    cursor_on = !cursor_on;
    drawCursorMark(s, state_.cursor_x, state_.cursor_y, cursor_on);
  }
}

void Editor::reportError(int number) {
  // The handler writes at the cursor; a command that failed before it reached the prompt line
  // would leave the message inside the matrix or the panel, so it goes to the prompt line.
  if (screen().cursorRow() != textio::kPromptRow) clearPromptLine();
  dialog_.say(textio::handlerMessage(config_.handler, number));
}

void Editor::run() {
  for (;;) {
    dialog_.discardPending();
    const std::uint8_t code = waitForCommandKey();
    Next next = Next::kContinue;
    try {
      next = handleKey(code);
    } catch (const pc::Error& e) {
      // A failed command leaves no file open and no half-written file behind.
      machine_.files.abandonAll();
      reportError(e.number());
    }
    try {
      machine_.printer.finish();
    } catch (const pc::Error& e) {
      reportError(e.number());
    }
    if (next == Next::kQuit) return;
  }
}

}  // namespace matrix
