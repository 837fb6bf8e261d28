#pragma once
// Everything an editor reaches of the PC, passed in rather than held globally.
#include "pc/console.h"
#include "pc/files.h"
#include "pc/printer.h"
#include "pc/screen.h"

namespace pc {

struct Machine {
  Screen& screen;
  Console& console;
  Printer& printer;
  Files& files;
};

}  // namespace pc
