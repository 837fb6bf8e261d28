#pragma once
// The signals a console handles and the terminal's restore on every way out: what the
// handlers share with the console is process-wide, because a handler can reach nothing else.
// One console at a time.
#include <string_view>

namespace term::signals {

// Saves the settings of the terminal on `fd` and opens the pipe on which the handlers wake
// waits. Throws std::runtime_error (with the error's text) when either fails.
void open(int fd);
// Closes the pipe; the handlers must be removed first.
void close() noexcept;
// Readable when a handler ran; drain() empties it.
int wakeFd();
void drain() noexcept;

// Installed before curses starts, so that curses leaves these signals to the console.
void install();
void remove() noexcept;

// The terminal is in the console's mode from now on: `mouse_off` and the terminal's own
// strings that undo its modes (from its description, without padding) are what a handler or
// the exit sends to give it back. Registers the exit and std::terminate hooks.
void arm(bool mouse, std::string_view mouse_off);
// The terminal was given back (restoreTerminal, a stop); the next display takes it again.
bool armed();
void setArmed();
bool mouseOn();
// Undoes arm()'s std::terminate hook.
void unhookTerminate() noexcept;

// An ending signal waiting to be thrown (0: none), and forgetting it.
int pending();
void clearPending();
// The window size changed since clearResized().
bool resized();
void clearResized();
// True once after the program was stopped and continued.
bool takeStopped();

}  // namespace term::signals
