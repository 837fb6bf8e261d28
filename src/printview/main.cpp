#include <iostream>
#include <string>
#include <vector>

#include "printview/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return printview::runCommand(args, std::cout, std::cerr);
}
