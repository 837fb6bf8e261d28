/*
 * Runs the command line through runCommand on the standard streams and turns any escaping
 * exception into a message and exit status 1.
 */
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "printview/cli.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Descriptor 1 is standard output, so the flag is true only when that is a terminal.
    return printview::runCommand(args,
                                 {std::cin, std::cout, std::cerr, ::isatty(1) == 1, "/dev/stdin"});
  } catch (const std::exception& e) {
    std::cerr << "printview: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "printview: failed\n";
  }
  return 1;
}
