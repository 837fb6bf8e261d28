// The CUPS backend program, installed in the scheduler's backend folder as "printview".
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "pc/host/file_io.h"
#include "printview/backend.h"

namespace {

// Set by SIGTERM, which is how the scheduler calls a job off.
std::atomic<bool> called_off{false};

extern "C" void callOff(int) {
  called_off.store(true);
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(std::atomic<bool>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = callOff;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // The scheduler's own umask keeps files to their owner; the pages are for the people who
  // printed them, who read them as other users.
  ::umask(022);
  try {
    const std::vector<std::string> args(argv, argv + argc);
    pc::ReadFile standard_input("/dev/stdin");
    return printview::runBackend(args, std::getenv("DEVICE_URI"), standard_input, std::cout,
                                 std::cerr, &called_off);
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << "\n";
  }
  return 1;
}
