#pragma once
// Everything an editor reaches of the PC, passed in rather than held globally.
#include "pc/console.h"
#include "pc/files.h"
#include "pc/font_import.h"
#include "pc/printer.h"
#include "pc/screen.h"

namespace pc {

struct Machine {
  Screen& screen;
  Console& console;
  Printer& printer;
  Files& files;
  // Fonts of other formats that Load Font From Disk may read; null: none.
  FontImport* fonts = nullptr;
};

}  // namespace pc
