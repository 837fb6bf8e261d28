/*
 * Runs an editor's session: a loop waits for a key or mouse report, turns it into an action,
 * performs it and reports any pc::Error on the prompt line. The dots live in matrix_, and the
 * cursor, bounds and geometry in state_; drawing code turns cells into screen positions through
 * that geometry. Changes are made in matrix_ first and then drawn, with a snapshot from before the
 * change serving both the redraw and the undo history. Mouse strokes span several actions and are
 * kept in stroke_ until they end. A docked look is brought up to date after an action.
 */
#include "matrix/editor.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "matrix/dots.h"
#include "matrix/transform.h"
#include "pc/error.h"

namespace matrix {

Editor::Editor(pc::Machine& machine, const EditorConfig& config, const EditorState& state)
    : machine_(machine),
      config_(config),
      state_(state),
      dialog_(machine.screen, machine.console),
      history_(config.font_size) {}

// The panel comes before the matrix because drawing it in text mode clears the screen. eraseMatrix
// then homes the cursor, so a starting cell held in the state is not kept.
void Editor::start() {
  placeCursor();
  drawEditorScreen();
  eraseMatrix();
  run();
}

// Derives the screen position from the cell, so it must follow each change of cursor_row or
// cursor_col; waitForAction draws the cursor from these values. For example, an origin of 10 and a
// step of 20 put column 3 at x = 70.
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

// In graphics mode x and y are the pixel centre of the dot; in text mode they are a column and a
// row, which is why locate takes them in the other order.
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
  look_stale_ = true;  // the blanked area may reach into the dock
  pc::Screen& s = screen();
  const MatrixArea& a = config_.area;
  // An area without width blanks nothing, and the marks are then drawn over what is there.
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
  // Redrawing the screen can wipe a docked look, so followLook must draw it again even when no dot
  // has changed.
  look_stale_ = true;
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

// On true the question and reply stay on the prompt line for the caller to clear or to write
// after. On false the line is already clear, but `reply` holds the cancel text.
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
  // Cleared before the reply is judged, so the line is blank after either answer.
  clearPromptLine();
  return textio::isYes(reply);
}

void Editor::eraseMatrix() {
  homeCursor();
  matrix_.clear(state_.last_row, state_.last_col);
  drawMatrix();
  clearPromptLine();
}

// Draws the panel and the set cells without the empty marks, waits for a key whose value is
// dropped, then puts the full matrix back. No dot changes, so this adds no drawing change to the
// undo history.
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

// With a dock the command switches the look on or off and returns at once; without one it covers
// the screen until a key or mouse press and then restores the saved copy. When describeLook fails,
// nothing changes, the docked state included.
void Editor::showLook() {
  PrintedLook look = designedLook(matrix_, bounds());
  if (!describeLook(look)) return;
  if (config_.look_dock.first_row > 0) {
    look_docked_ = !look_docked_;
    if (look_docked_) {
      drawDockedLook(screen(), look, config_.look_dock);
      // Remembering the dots just drawn keeps the followLook call at the end of this same round
      // from drawing them twice.
      look_shown_ = matrix_.snapshot();
      look_stale_ = false;
    } else {
      clearDock(screen(), config_.look_dock);
    }
    return;
  }
  // Taken only on request, so the editing keys never pay for it.
  const auto saved = std::make_unique<ScreenCopy>(screen());
  if (state_.graphics) {
    drawPixelLook(screen(), look);
  } else {
    drawTextLook(screen(), look);
  }
  for (;;) {
    const pc::Key key = dialog_.readKey();
    // Only a press is a key: the pointer's moves and releases are not.
    if (!(key.extended && key.code == pc::keys::kMouse && key.mouse.action != pc::Mouse::kPress)) {
      break;
    }
  }
  saved->restore(screen());
}

// Called by run after an action. It compares the dots with those last shown and redraws on a
// difference or when the dock's area may have been overwritten. If describeLook fails, the
// remembered state stays as it was, so the next round tries again.
void Editor::followLook() {
  if (!look_docked_) return;
  const Snapshot now = matrix_.snapshot();
  if (!look_stale_ && now == look_shown_) return;
  PrintedLook look = designedLook(matrix_, bounds());
  if (!describeLook(look)) return;
  drawDockedLook(screen(), look, config_.look_dock);
  look_shown_ = now;
  look_stale_ = false;
}

// The references change state_ directly, and placeCursor at the end brings the screen position
// into line. At an edge the cursor stays put unless wrap is on: Right from last_col then gives
// column 0 of the same row.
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
  drawChangedCell(state_.cursor_row, state_.cursor_col);
}

void Editor::deleteDot() {
  matrix_.set(state_.cursor_row, state_.cursor_col, false);
  placeCursor();
  drawChangedCell(state_.cursor_row, state_.cursor_col);
}

// Expects the cell's new value to be in matrix_ already. A text mark or a solid dot covers the old
// one, but a ring would leave the old dot's filling inside it, so a graphics cell turned off needs
// its interior blanked.
void Editor::drawChangedCell(int row, int col) {
  if (!state_.graphics || matrix_.on(row, col)) {
    drawCell(row, col);
    return;
  }
  // The cleared interior reaches into both horizontal neighbours' marks.
  const Geometry& g = state_.geometry;
  drawDotClear(screen(), g.origin_x + col * g.step_x, g.origin_y + row * g.step_y);
  if (col > 0) drawCell(row, col - 1);
  if (col < state_.last_col) drawCell(row, col + 1);
}

// `before` is the drawing still on the screen and matrix_ the new one; only cells that differ are
// drawn, which spares a full redraw after a transform or an undo.
void Editor::redrawChanged(const Snapshot& before) {
  // A cleared cell redraws its neighbours as they are now, so the order does not matter.
  for (int i = 0; i <= state_.last_row; ++i) {
    for (int j = 0; j <= state_.last_col; ++j) {
      if (matrix_.on(i, j) != snapshotOn(before, i, j)) drawChangedCell(i, j);
    }
  }
}

// Handles the keys that all editors share and passes the others to command(). F10 is the one key
// here that returns kQuit, which ends run.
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

// Returns the first input that actionFor accepts; other input is dropped and the wait goes on. The
// position can be copied once because nothing in the loop moves the cursor.
Action Editor::waitForAction() {
  pc::Screen& s = screen();
  const bool blink = state_.graphics;
  const int x = state_.cursor_x;
  const int y = state_.cursor_y;
  if (blink) {
    s.showPixelCursor(x, y);
    drawCursorMark(s, x, y, true);
  } else {
    s.showTextCursor(y, x);
  }
  bool cursor_on = true;
  machine_.console.idle();
  for (;;) {
    const std::optional<pc::Key> key = dialog_.readInput(blink ? kBlinkPhaseMs : -1);
    // No input within the blink phase turns the plus on or off.
    if (!key) {
      if (blink) {
        cursor_on = !cursor_on;
        drawCursorMark(s, x, y, cursor_on);
      }
      continue;
    }
    if (auto action = actionFor(*key)) {
      // Restore the cursor cell: a set cell's solid dot is whole again.
      if (blink) drawCursorMark(s, x, y, matrix_.on(state_.cursor_row, state_.cursor_col));
      return *action;
    }
  }
}

// Uses the same origin and steps as drawCell, so a mouse position is matched against the cells as
// drawn.
Layout Editor::layout() const {
  const Geometry& g = state_.geometry;
  return {state_.graphics, g.origin_x, g.origin_y, g.step_x, g.step_y, bounds()};
}

// Carries out one action and sees to its undo step. Keys are recorded through recordCommand, which
// covers the font too, and transforms by the comparison at the end. Undo, redo, look and mouse
// return early, as they record nothing here.
Next Editor::perform(const Action& action) {
  // An unfinished stroke is closed before the snapshot below, so its dots form their own step and
  // not part of this action's.
  if (action.kind != Action::kMouse) endStroke();
  // A note left by a command run outside the loop belongs to no step of it.
  history_.dropNote();
  const Snapshot before = matrix_.snapshot();
  Next next = Next::kContinue;
  switch (action.kind) {
    case Action::kKey:
      try {
        next = handleKey(action.code);
      } catch (...) {
        // A command that failed half way may still have changed the drawing or the font.
        recordCommand(before);
        // Passed on to run, which reports a pc::Error.
        throw;
      }
      recordCommand(before);
      return next;
    case Action::kUndo:
      travel(true);
      return Next::kContinue;
    case Action::kRedo:
      travel(false);
      return Next::kContinue;
    case Action::kLook:
      showLook();
      return Next::kContinue;
    case Action::kMouse:
      // A stroke is one step however many reports it takes; it is recorded when it ends.
      mouse(action.mouse);
      return Next::kContinue;
    default:
      transform(action);
      break;
  }
  // A turn that did not fit, or a shift of an empty matrix, leaves the dots equal and so adds no
  // step.
  if (matrix_.snapshot() != before) history_.record(before);
  return next;
}

// Must run before the font changes, since it hands over the font as it stands; runCommandKey calls
// it for keys marked changes_font.
void Editor::noteFont() {
  history_.noteFont(fontBytes(), fontValues());
}

void Editor::recordCommand(const Snapshot& before) {
  history_.recordCommand(before, matrix_.snapshot(), fontBytes(), fontValues());
}

void Editor::transform(const Action& action) {
  // This snapshot tells redrawChanged what is on the screen; perform keeps its own for the
  // history.
  const Snapshot before = matrix_.snapshot();
  const Bounds b = bounds();
  switch (action.kind) {
    case Action::kShift: {
      // An arrow moves the dots one cell along one axis: Up gives down = -1 and right = 0.
      const int down = action.code == pc::keys::kDown ? 1 : action.code == pc::keys::kUp ? -1 : 0;
      const int right = action.code == pc::keys::kRight  ? 1
                        : action.code == pc::keys::kLeft ? -1
                                                         : 0;
      shiftDots(matrix_, b, down, right);
      break;
    }
    case Action::kMirror:
      mirrorDots(matrix_, b);
      break;
    case Action::kFlip:
      flipDots(matrix_, b);
      break;
    case Action::kInvert:
      invertDots(matrix_, b);
      break;
    case Action::kRotate:
      // A turn that does not fit changes nothing but the bell.
      if (!rotateDots(matrix_, b)) machine_.console.bell();
      break;
    default:
      return;
  }
  redrawChanged(before);
}

// The history puts the earlier or later state into `drawing` and `values` through `live`, while
// `was` keeps the dots now on the screen for the redraw. With nothing to undo or redo, the screen
// and prompt line stay untouched.
void Editor::travel(bool back) {
  Snapshot drawing = matrix_.snapshot();
  const Snapshot was = drawing;
  FontValues values = fontValues();
  const UndoHistory::Live live{drawing, fontBytes(), values};
  const UndoHistory::Moved moved = back ? history_.undo(live) : history_.redo(live);
  if (moved == UndoHistory::Moved::kNothing) return;
  matrix_.restore(drawing);
  redrawChanged(was);
  if (moved == UndoHistory::Moved::kFont) {
    restoreFontValues(values);
    // What row 25 said of the command (a load's report) is no longer so.
    clearPromptLine();
    dialog_.say(back ? kFontUndone : kFontRedone);
  }
}

void Editor::mouse(const pc::Mouse& m) {
  switch (m.action) {
    case pc::Mouse::kPress: {
      // A press during an active stroke, such as a second button, ends that stroke as its own
      // step.
      endStroke();
      if (m.button != pc::Mouse::kLeft && m.button != pc::Mouse::kRight) return;
      const Layout l = layout();
      const std::optional<Cell> cell = cellAt(l, m);
      // A press outside the cells starts no stroke, so the drags that follow it paint nothing.
      if (!cell) return;
      stroke_.active = true;
      // Left sets dots and right erases them, for the whole stroke.
      stroke_.set = m.button == pc::Mouse::kLeft;
      stroke_.pixels = l.pixels && m.x0 >= 0;
      stroke_.col = stroke_.pixels ? m.x0 : m.col;
      stroke_.row = stroke_.pixels ? m.y0 : m.row;
      // The size of the pixel box in the report, both ends counted: x0 = 40 and x1 = 47 give 8.
      // Text positions count as one cell.
      stroke_.width = stroke_.pixels ? m.x1 - m.x0 + 1 : 1;
      stroke_.height = stroke_.pixels ? m.y1 - m.y0 + 1 : 1;
      // Taken before the first cell is painted, so undo removes that dot as well.
      stroke_.before = matrix_.snapshot();
      paint(*cell);
      return;
    }
    case pc::Mouse::kDrag:
      if (stroke_.active) strokeTo(m);
      return;
    case pc::Mouse::kRelease:
      if (stroke_.active) strokeTo(m);
      endStroke();
      return;
  }
}

void Editor::strokeTo(const pc::Mouse& m) {
  // A stroke keeps the kind of position it started with: a report of the other kind ends
  // where it is.
  const bool pixels = layout().pixels && m.x0 >= 0;
  if (pixels != stroke_.pixels) {
    // The stored position is left alone, because this report is in other units than the stroke.
    if (const std::optional<Cell> cell = cellAt(layout(), m)) paint(*cell);
    return;
  }
  strokeTo(pixels ? m.x0 : m.col, pixels ? m.y0 : m.row);
}

// Steps along the line with a running error term, in whole numbers. From (0,0) to (3,1), dc = 3,
// dr = -1 and err starts at 2; the steps are (1,0), (2,1) and (3,1). The starting point is not
// painted again, and a report at the same position does nothing.
void Editor::strokeTo(int col, int row) {
  // Reports come only now and then during a fast drag: the cells (or pixels) on the straight
  // line between two of them are crossed too.
  int c = stroke_.col;
  int r = stroke_.row;
  const int dc = std::abs(col - c);
  const int dr = -std::abs(row - r);
  const int sc = c < col ? 1 : -1;
  const int sr = r < row ? 1 : -1;
  int err = dc + dr;
  const Layout l = layout();
  while (c != col || r != row) {
    const int e2 = 2 * err;
    if (e2 >= dr) {
      err += dr;
      c += sc;
    }
    if (e2 <= dc) {
      err += dc;
      r += sr;
    }
    const std::optional<Cell> cell =
        stroke_.pixels ? dotAt(l, {c, r, c + stroke_.width - 1, r + stroke_.height - 1})
                       : cellAt(l, c, r);
    // Points that hit no cell are passed over, so a stroke may leave the matrix and come back.
    if (cell) paint(*cell);
  }
  // The next report continues from here, even when this point lies outside the matrix.
  stroke_.col = col;
  stroke_.row = row;
}

// The cursor follows the stroke even over cells that already have the wanted value; those are not
// redrawn.
void Editor::paint(Cell cell) {
  state_.cursor_row = cell.row;
  state_.cursor_col = cell.col;
  placeCursor();
  if (matrix_.on(cell.row, cell.col) == stroke_.set) return;
  matrix_.set(cell.row, cell.col, stroke_.set);
  drawChangedCell(cell.row, cell.col);
}

// Does nothing without an active stroke, so callers need not check. A stroke that left the dots as
// they were is not recorded.
void Editor::endStroke() {
  if (!stroke_.active) return;
  stroke_.active = false;
  if (matrix_.snapshot() != stroke_.before) history_.record(stroke_.before);
}

void Editor::reportError(int number) {
  // The handler writes at the cursor; a command that failed before it reached the prompt line
  // would leave the message inside the matrix or the panel, so it goes to the prompt line.
  if (screen().cursorRow() != textio::kPromptRow) clearPromptLine();
  // On the prompt row already, the message follows whatever question or reply stands there.
  dialog_.say(textio::handlerMessage(config_.handler, number));
}

// An exception other than pc::Error leaves the loop. After a failed action `next` is still
// kContinue, so an error does not end the session.
void Editor::run() {
  for (;;) {
    // Input left over from the last command is dropped here, so that it does not act on the
    // drawing.
    dialog_.discardPending();
    const Action action = waitForAction();
    Next next = Next::kContinue;
    try {
      next = perform(action);
    } catch (const pc::Error& e) {
      // A failed command leaves no file open and no half-written file behind.
      machine_.files.abandonAll();
      reportError(e.number());
    }
    // Finishing the printer can fail by itself, also after a command that went well, so it has its
    // own handler and its error is reported in the same way.
    try {
      machine_.printer.finish();
    } catch (const pc::Error& e) {
      reportError(e.number());
    }
    // Tested after the printer is finished, so quitting does not skip that, and before followLook,
    // which would draw a docked look on the screen F10 has cleared.
    if (next == Next::kQuit) return;
    followLook();
  }
}

}  // namespace matrix
