#pragma once
// Whether the terminal can show a screen at all, read from its description before anything
// is sent to it. Its own namespace: the terminfo header claims the name "term".
#include <string>

namespace terminal_type {

// Empty when the terminal on `fd` (of type $TERM) can show the PC screen; else one sentence
// saying what it lacks.
std::string screenProblem(int fd);

}  // namespace terminal_type
